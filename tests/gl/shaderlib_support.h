// shaderlib_support.h: shared pieces of the common-library GLSL tests.
//
// `Row` is one table case: a GLSL case for the expression harness (statements,
// then an expression) with the expected components and a tolerance. `runRows`
// evaluates a whole table in one program and checks every row. `kTestScene` is
// a tiny scene fragment that satisfies the marcher's contract, steered by the
// header's uniforms so that each test can place what it needs.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "content/graph.h"
#include "tests/gl/gl_env.h"
#include "tools/glsl_eval.h"

namespace shaderlib_test {

struct Row {
  const char* glsl;
  std::vector<float> want;  // one value per component of the result
  float tolerance;          // absolute; 0 asks for the exact float
};

// Evaluates `cases` with the given fragments after the header; fails the test
// (and returns empty values) if the program does not build.
inline std::vector<glsleval::Value> evaluateAll(const std::vector<std::string>& cases,
                                                const glsleval::Setup& setup = {}) {
  testgl::ensureContext();
  std::vector<glsleval::Value> values;
  std::string error;
  EXPECT_TRUE(glsleval::evaluate(cases, glsleval::Type::Auto, setup, &values, &error)) << error;
  values.resize(cases.size());
  return values;
}

inline void runRows(const std::vector<Row>& rows, const glsleval::Setup& setup = {}) {
  std::vector<std::string> cases;
  for (const auto& r : rows) cases.push_back(r.glsl);
  const auto values = evaluateAll(cases, setup);
  for (size_t k = 0; k < rows.size(); ++k) {
    const Row& r = rows[k];
    ASSERT_EQ(values[k].count, int(r.want.size())) << r.glsl;
    for (size_t c = 0; c < r.want.size(); ++c) {
      if (r.tolerance == 0)
        EXPECT_EQ(values[k].v[c], r.want[c]) << r.glsl << " component " << c;
      else
        EXPECT_NEAR(values[k].v[c], r.want[c], r.tolerance) << r.glsl << " component " << c;
    }
  }
}

// The test scene, in the same world units as the real ones:
//   a unit sphere at (0, 0, AP), material id 1, record xyz = the point;
//   if AT > 0 a wall z = AT (solid beyond), a pure emitter of colour (1, 0, 0);
//   if AH > 0 a floor y = -AH, material id 1;
//   emitter field Ay: if AK > 0 a sphere of radius AM at (0, AS, AP) with colour
//   (AK, AK, AK), else the constant 1000 with a black record (no emitter);
//   background (.125, .25, .5) for every ray, lights: aq over Ay only.
inline const char kTestScene[] = R"GLSL(
float Aw(vec3 p,out vec4 m){
  float d=length(p-vec3(0,0,AP))-1.;
  m=vec4(p,1);
  if(AT>0.&&AT-p.z<d){d=AT-p.z;m=vec4(1,0,0,-1);}
  if(AH>0.&&p.y+AH<d){d=p.y+AH;m=vec4(p,1);}
  return d;
}
// The displaced field: the plain one, plus a term that vanishes only while the
// record (whose xyz is the point itself on the sphere) moves along with p, as At
// must move it.
float Ae(vec3 p,vec4 m){return Aw(p)+(m.w>0.?dot(m.xyz-p,vec3(1)):0.);}
vec3 aT(aP r,float f){return vec3(.125,.25,.5);}
vec3 aD(inout aE K){
  vec3 U=K.b;
  return normalize(vec3(At(e.xyy)-At(-e.xyy),At(e.yxy)-At(-e.yxy),At(e.yyx)-At(-e.yyx)));
}
AA Ad(aE h,aP r){
  if(h.d.w<0.)return AA(vec3(0),h.d.xyz,0.,0.,0.);
  return AA(vec3(.5),vec3(0),.5,.3,.2);
}
float Ay(vec3 p,out vec4 m){
  if(AK>0.){m=vec4(vec3(AK),-1);return length(p-vec3(0,AS,AP))-AM;}
  m=vec4(0);
  return 1000.;
}
float Ay(vec3 p){vec4 m;return Ay(p,m);}
vec3 aQ(Ax x){vec3 r=vec3(0);aq(r,x,Ay);return r;}
)GLSL";

// Fragments of a scene program between the header and the scene: far distance,
// lighting library, fog curve (StringTable entries 4 or 29, 5, 6 or 30).
inline std::vector<std::string> sceneFragments(bool tunnel, bool withMain) {
  std::vector<std::string> f{StringTable[tunnel ? 29 : 4], StringTable[5], StringTable[tunnel ? 30 : 6],
                             kTestScene};
  if (withMain) f.push_back(StringTable[8]);
  return f;
}

inline glsleval::Uniform uniform(const char* name, std::vector<float> values) { return {name, std::move(values), {}}; }

}  // namespace shaderlib_test
