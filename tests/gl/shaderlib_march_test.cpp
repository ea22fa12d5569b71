// The ray marcher, the lighting library and the frame output, on the small
// test scene of shaderlib_support.h, in real GLSL on Mesa.
#include <algorithm>
#include <cmath>

#include "tests/gl/shaderlib_support.h"

namespace shaderlib_test {
namespace {

glsleval::Setup sceneSetup(std::vector<glsleval::Uniform> uniforms, bool tunnel = false) {
  glsleval::Setup setup;
  setup.fragments = sceneFragments(tunnel, true);  // F and C; the harness renames main
  setup.uniforms = std::move(uniforms);
  return setup;
}

const char kRay[] = "aP(vec3(0),vec3(0,0,1))";

// Sphere at z = 50, surface at 49 on the axis; no pixel cone (aZ = 0). The
// first step is relaxed (1.6 x 49); the second finds the overshoot and steps
// back by .6 of it; from there the march is unrelaxed and lands on 49.
TEST(ShaderLibMarch, RelaxedStepsAndStepBack) {
  const std::string f = std::string("F(") + kRay + ",0.,400.,";
  runRows({
      {(f + "1).a").c_str(), {78.4f}, 1e-4f},
      {(f + "2).a").c_str(), {31.36f}, 1e-4f},
      {(f + "3).a").c_str(), {49}, 1e-4f},
      {(f + "400).a").c_str(), {49}, 1e-4f},
      // A ray that runs out of steps within tMax is a hit at its last t, with the last record.
      {("aE h=" + f + "1);vec4(h.b,h.d.w)").c_str(), {0, 0, 78.4f, 1}, 1e-4f},
      {("aE h=" + f + "400);vec4(h.d)").c_str(), {0, 0, 49, 1}, 1e-4f},
  }, sceneSetup({uniform("AP", {50})}));
}

// With a pixel cone the march ends as soon as the field lies strictly between
// 0 and 2 t cone; cone = aZ.y / Y.y * .5 = .005 here (Y.y is 2 in the harness).
TEST(ShaderLibMarch, ConeTermination) {
  runRows({{"aE h=F(aP(vec3(0),vec3(0,0,1)),0.,400.,400);float d=Aw(h.b);"
            "vec3(step(48.5,h.a)*step(h.a,49.),step(1e-30,d),step(d,2.*h.a*.005))",
            {1, 1, 1},
            0},
           // The normal by central differences through At: the sphere's front faces -z.
           {"aE h=F(aP(vec3(0),vec3(0,0,1)),0.,400.,400);aD(h)", {0, 0, -1}, 1e-3f}},
          sceneSetup({uniform("AP", {50}), uniform("aZ", {.02f, .02f})}));
}

TEST(ShaderLibMarch, MissReturnsFarAndEmptyRecords) {
  runRows({
      {"aE h=F(aP(vec3(0),vec3(0,0,1)),0.,400.,400);vec4(h.a,length(h.b),length(h.c),length(h.d))",
       {400, 0, 0, 0},
       0},
      {"aE h=F(aP(vec3(0),vec3(0,0,1)),0.,80.,400);h.a", {80}, 0},
  }, sceneSetup({uniform("AP", {-10})}));
}

// Occlusion: product over samples at .05, .2, .5, 1.5, 3 of mix(1, clamp(d/s), w).
TEST(ShaderLibMarch, AmbientOcclusion) {
  // 2 units in front of the sphere, facing it: the samples at 1.5 and 3 see
  // distances .5 and -1, so (1 - .2 (1 - 1/3)) (1 - .1).
  const float facing = (1 - .2f * (1 - 1.f / 3)) * .9f;
  runRows({
      {"C(aE(0.,vec3(0,0,47),vec3(0,0,1),vec4(0)))", {facing}, 1e-6f},
      {"C(aE(0.,vec3(0,5,0),vec3(0,1,0),vec4(0)))", {1}, 0},  // open space above
      {"C(aE(0.,vec3(3,-1,0),vec3(0,1,0),vec4(0)))", {1}, 1e-6f},  // on the open floor
  }, sceneSetup({uniform("AP", {50}), uniform("AH", {1})}));
}

// The soft shadow after 32 steps along a floor .001 below the ray: the running
// minimum of 128 h / t, as the loop sees it in float.
float shadowAlongFloor() {
  const float h = -.999f + 1.f;
  float t = .1f, s = 1;
  for (int i = 0; i < 32; ++i) {
    s = std::min(s, 128 * h / t);
    t += h;
  }
  return s;
}

TEST(ShaderLibShadow, Ends) {
  runRows({
      {"L(aP(vec3(0,0,50),vec3(0,1,0)),aM())", {0}, 0},  // starts inside the sphere
      {"L(aP(vec3(0),vec3(0,0,-1)),aM())", {1}, 0},      // empty space
      {"L(aP(vec3(0),vec3(0,1,0)),aM())", {1}, 0},
      {"L(aP(vec3(0,-.999,0),vec3(1,0,0)),aM())", {shadowAlongFloor()}, 1e-5f},
      {"L(aP(vec3(0,-2,0),vec3(1,0,0)),aM())", {0}, 0},  // starts below the floor
  }, sceneSetup({uniform("AP", {50}), uniform("AH", {1})}));
  // A ray that grazes the sphere at height .05 at t = 10 and then leaves: the
  // first sample beyond 100 ends it with the running minimum, 128 x .05 / 10.
  runRows({{"L(aP(vec3(0,1.05,40),vec3(0,0,1)),aM())", {.64f}, .01f}}, sceneSetup({uniform("AP", {50})}));
}

// The specular term as written, in double: the reference for D.
double specularReference(double nv, double nl, double nh, double lh, double roughness) {
  const double pi = 3.142, f = .5 + .5 * std::pow(1 - lh, 4), a = roughness * roughness, k = a / 2;
  const double d = a / (pi * std::pow(nh * nh * (a - 1) + 1, 2));
  return nl * d * f / ((nl * (1 - k) + k) * (nv * (1 - k) + k));
}

// Surface response. Eye ray along +z onto a surface with normal -z at the hit,
// albedo (.5, .25, 1). Cases: (specular weight, roughness, tint, light
// direction, colour, intensity) -> vec3.
TEST(ShaderLibLighting, SurfaceResponse) {
  auto context = [](const char* weight, const char* roughness, const char* tint) {
    return std::string("Ax x=Ax(aP(vec3(0),vec3(0,0,1)),aE(1.,vec3(0,0,1),vec3(0,0,-1),vec4(0)),AA(vec3(.5,.25,1),"
                       "vec3(0),") +
           weight + "," + roughness + "," + tint + "));";
  };
  const float r2 = std::sqrt(.5f);
  // Light from 45 degrees above: n.l = .7071, n.h = l.h = cos 22.5 degrees.
  const double c = std::cos(M_PI / 8);
  const float specular = float(specularReference(1, std::sqrt(.5), c, c, .5));
  const std::string light45 = "D(x,vec3(0,1,-1),vec3(1),";
  const std::vector<std::string> glsl = {
      // Light behind the surface: both terms vanish.
      context(".5", ".3", ".5") + "D(x,vec3(0,0,1),vec3(1),1.)",
      context("1.", "0.", "0.") + "D(x,vec3(0,1,1),vec3(1),1.)",
      // Specular weight 0 is pure diffuse, deaf to roughness and tint.
      context("0.", ".3", "0.") + "D(x,vec3(0,1,-1),vec3(2,1,1),.5)",
      context("0.", ".9", "1.") + "D(x,vec3(0,1,-1),vec3(2,1,1),.5)",
      // Specular weight 1: white, tinted, and the intensity blended towards 1 by the roughness.
      context("1.", ".5", "0.") + light45 + "1.)",
      context("1.", ".5", "1.") + light45 + "1.)",
      context("1.", ".5", "0.") + light45 + "0.)",
      // Roughness 0: no specular at all at intensity 0 (the blend uses 0) ...
      context("1.", "0.", "0.") + "D(x,vec3(0,0,-1),vec3(1),0.)",
      // ... while the specular term itself is evaluated at roughness .001 (at 0 it would be 0/0).
      context("1.", "0.", "0.") +
          "vec3 d=D(x,vec3(0,0,-1),vec3(1),1.);vec2(d.x/aw(1.,1.,vec3(0,0,-1),vec3(0,0,-1),vec3(0,0,-1),.001),"
          "isnan(d.x))",
  };
  std::vector<Row> rows = {
      {nullptr, {0, 0, 0}, 0},
      {nullptr, {0, 0, 0}, 0},
      {nullptr, {2 * .5f * .5f * r2, .5f * .25f * r2, .5f * r2}, 1e-6f},
      {nullptr, {2 * .5f * .5f * r2, .5f * .25f * r2, .5f * r2}, 1e-6f},
      {nullptr, {specular, specular, specular}, 1e-5f},
      {nullptr, {specular * .5f, specular * .25f, specular}, 1e-5f},
      {nullptr, {specular * .5f, specular * .5f, specular * .5f}, 1e-5f},
      {nullptr, {0, 0, 0}, 0},
      {nullptr, {1, 0}, 1e-6f},
  };
  for (size_t k = 0; k < rows.size(); ++k) rows[k].glsl = glsl[k].c_str();
  runRows(rows, sceneSetup({uniform("AP", {50})}));
}

TEST(ShaderLibLighting, PointLights) {
  // Pure diffuse, albedo 1, normal +y at the origin, light 2 above: n.l = 1.
  const std::string x =
      "Ax x=Ax(aP(vec3(0,1,-1),normalize(vec3(0,-1,1))),aE(1.,vec3(0),vec3(0,1,0),vec4(0)),AA(vec3(1),vec3(0),0.,"
      ".5,0.));";
  runRows({
      {(x + "aO(x,vec3(0,2,0),vec3(1))").c_str(), {.25f, .25f, .25f}, 1e-6f},              // 1 / d^2
      {(x + "av(x,vec3(0,2,0),vec3(1),2.,3.)").c_str(), {.75f, .75f, .75f}, 1e-6f},        // 3 / (1 + 2/2)^2
      {(x + "av(x,vec3(0,2,0),vec3(1,0,2),0.,8.)").c_str(), {2, 0, 4}, 1e-6f},             // 8 / 4
      {(x + "DL(x,vec3(0,1,0),vec3(1),aM())").c_str(), {1, 1, 1}, 0},                     // unshadowed
      {(x + "DL(x,vec3(0,0,1),vec3(1),aM())").c_str(), {0, 0, 0}, 0},                     // grazing: n.l = 0
  }, sceneSetup({uniform("AP", {-50})}));
}

// Emissive geometry through aq: an emitter sphere of radius 1 at (0, 3, 0),
// colour (2, 2, 2); a pure diffuse surface of albedo .5 facing it. The light
// falls off as 1 / max(1, 1 + d^3) with d the distance to the emitter.
TEST(ShaderLibLighting, EmitterField) {
  auto at = [](const char* position) {
    return std::string("Ax x=Ax(aP(vec3(0,5,-5),vec3(0,0,1)),aE(1.,") + position +
           ",vec3(0,1,0),vec4(0)),AA(vec3(.5),vec3(0),0.,.3,0.));vec3 r=vec3(0);aq(r,x,Ay);r";
  };
  const std::string far = at("vec3(0)"), near = at("vec3(0,1,0)"), inside = at("vec3(0,2.5,0)");
  runRows({
              {far.c_str(), {1.f / 9, 1.f / 9, 1.f / 9}, 1e-4f},
              {near.c_str(), {.5f, .5f, .5f}, 1e-4f},
              {inside.c_str(), {1, 1, 1}, 1e-4f},
          },
          sceneSetup({uniform("AP", {0}), uniform("AK", {2}), uniform("AS", {3}), uniform("AM", {1})}));
  // No emitter: a constant field with a black record adds exactly nothing (no NaN).
  const std::string none = far + ";vec4(r,any(isnan(r)))";
  runRows({{none.c_str(), {0, 0, 0, 0}, 0}, {(near + ";vec4(r,any(isnan(r)))").c_str(), {0, 0, 0, 0}, 0}},
          sceneSetup({uniform("AP", {0}), uniform("AK", {0})}));
}

// Whole scene programs: header, far distance, lighting, fog curve, test scene, march main.
struct Frame {
  int width, height;
  std::vector<float> rgba;
  const float* at(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

Frame renderScene(bool tunnel, int width, int height, std::vector<glsleval::Uniform> uniforms) {
  testgl::ensureContext();
  std::vector<std::string> fragments{StringTable[0]};
  for (auto& f : sceneFragments(tunnel, true)) fragments.push_back(f);
  glsleval::Setup setup;
  setup.uniforms = std::move(uniforms);
  // Identity camera at the origin, looking along +z.
  setup.uniforms.push_back(uniform("uV", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
  Frame frame{width, height, {}};
  std::string error;
  EXPECT_TRUE(glsleval::renderProgram(fragments, width, height, setup, &frame.rgba, &error)) << error;
  frame.rgba.resize(size_t(width) * size_t(height) * 4);
  return frame;
}

TEST(ShaderLibFrame, MissIsBackgroundAndFarDistance) {
  for (bool tunnel : {false, true}) {
    SCOPED_TRACE(tunnel ? "far 80" : "far 400");
    const Frame frame = renderScene(tunnel, 8, 8, {uniform("AP", {-10}), uniform("aZ", {.5f, .5f})});
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const float* p = frame.at(x, y);
        ASSERT_EQ(p[0], .125f);
        ASSERT_EQ(p[1], .25f);
        ASSERT_EQ(p[2], .5f);
        ASSERT_EQ(p[3], tunnel ? 80.f : 400.f);
      }
  }
}

// A red emitter wall at distance AT straight ahead over the blue-ish background:
// the pixel is mix(red, background, fog), so fog = green / .25.
TEST(ShaderLibFrame, FogFactor) {
  struct Case {
    bool tunnel;
    float wall, fog;
  };
  for (const Case& c : {Case{false, 200, .5f}, Case{true, 20, .5f}, Case{true, 5, .25f}, Case{false, 40, .1f}}) {
    SCOPED_TRACE(testing::Message() << "wall at " << c.wall << (c.tunnel ? ", far 80, square root" : ", far 400"));
    const Frame frame =
        renderScene(c.tunnel, 1, 1, {uniform("AP", {-10}), uniform("AT", {c.wall}), uniform("aZ", {1e-4f, 1e-4f})});
    const float* p = frame.at(0, 0);
    EXPECT_NEAR(p[3], c.wall, c.wall * 2e-4f);  // the hit distance survives the mix
    const float fog = p[1] / .25f;
    EXPECT_NEAR(fog, c.fog, 1e-4f);
    EXPECT_NEAR(p[0], 1 + (.125f - 1) * fog, 1e-6f);
    const float far = c.tunnel ? 80.f : 400.f, linear = std::clamp(p[3] / far, 0.f, 1.f);
    EXPECT_NEAR(fog, c.tunnel ? std::sqrt(linear) : linear, 1e-6f);
  }
}

// A lit sphere 4 units ahead with an emitter above it: hits carry their
// distance, misses the far distance, nothing is invalid, lit pixels differ
// from the background.
TEST(ShaderLibFrame, LitSphere) {
  const int n = 16;
  const Frame frame = renderScene(false, n, n,
                                  {uniform("AP", {5}), uniform("aZ", {.3f, .3f}), uniform("AK", {4}),
                                   uniform("AS", {3}), uniform("AM", {.5f})});
  int hits = 0;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float* p = frame.at(x, y);
      for (int c = 0; c < 4; ++c) ASSERT_TRUE(std::isfinite(p[c])) << x << "," << y;
      ASSERT_GE(p[3], 0.f);
      ASSERT_LE(p[3], 400.f);
      if (p[3] < 400) {
        ++hits;
        EXPECT_LT(p[3], 5.f);
      } else {
        EXPECT_EQ(p[0], .125f);
      }
    }
  EXPECT_GT(hits, n * n / 8);
  EXPECT_LT(hits, n * n);
  // The centre pixel looks at the sphere's front at t = 4; its upper half faces the emitter.
  EXPECT_NEAR(frame.at(n / 2, n / 2)[3], 4.f, .05f);
  const float* top = frame.at(n / 2, n / 2 + 2);
  EXPECT_GT(top[0] + top[1] + top[2], frame.at(n / 2, n / 2 - 3)[0] + frame.at(n / 2, n / 2 - 3)[1] +
                                          frame.at(n / 2, n / 2 - 3)[2]);
}

}  // namespace
}  // namespace shaderlib_test
