// The distance-field toolkit and the craft, evaluated in real GLSL on Mesa.
#include "tests/gl/shaderlib_support.h"

namespace shaderlib_test {
namespace {

TEST(ShaderLibToolkit, DomainOperators) {
  runRows({
      {"vec2 p=vec2(1,0);pR(p,PI/2);p", {0, -1}, 5e-4f},  // clockwise; PI is 3.142
      {"vec2 p=vec2(.3,-.7);pR(p,0.);p", {.3f, -.7f}, 0},
      {"vec2 p=vec2(0,2);pR(p,PI);p", {0, -2}, 1e-3f},
      // Centred repetition: (offset, index); half-way points go to the upper cell.
      {"float p=.74;float i=Ai(p,1.5);vec2(p,i)", {.74f, 0}, 1e-6f},
      {"float p=.75;float i=Ai(p,1.5);vec2(p,i)", {-.75f, 1}, 1e-6f},
      {"float p=-.75;float i=Ai(p,1.5);vec2(p,i)", {-.75f, 0}, 1e-6f},
      {"vec2 p=vec2(.74,-2.);vec2 i=Ai(p,1.5);vec4(p,i)", {.74f, -.5f, 0, -1}, 1e-6f},
      // Limited repetition: beyond the range the end cell's copy continues.
      {"float p=0.;float i=aV(p,4.,1.,8.);vec2(p,i)", {-4, 1}, 0},
      {"float p=40.;float i=aV(p,4.,1.,8.);vec2(p,i)", {8, 8}, 0},
      {"float p=-9.;float i=aV(p,4.,1.,8.);vec2(p,i)", {-13, 1}, 0},
      {"float p=21.;float i=aV(p,4.,1.,8.);vec2(p,i)", {1, 5}, 0},
      // Polar repetition, n = 4: (p, index) for the four axis points.
      {"vec2 p=vec2(0,1);float i=An(p,4.);vec3(p,i)", {1, 0, 0}, 1e-3f},
      {"vec2 p=vec2(1,0);float i=An(p,4.);vec3(p,i)", {1, 0, 1}, 1e-3f},
      {"vec2 p=vec2(0,-1);float i=An(p,4.);vec3(p,i)", {1, 0, 2}, 1e-3f},
      {"vec2 p=vec2(-1,0);float i=An(p,4.);vec3(p,i)", {1, 0, 3}, 1e-3f},
      // Within the central sector the output is the input with x and y exchanged.
      {"vec2 p=vec2(.3,2.);float i=An(p,4.);vec3(p,i)", {2, .3f, 0}, 1e-3f},
  });
}

TEST(ShaderLibToolkit, Combiners) {
  runRows({
      // (distance, record.x) after the operator; equal distances keep the record held.
      {"float d=1.;vec4 m=vec4(7);Az(d,1.,m,vec4(2));vec2(d,m.x)", {1, 7}, 0},
      {"float d=1.;vec4 m=vec4(7);Az(d,.5,m,vec4(2));vec2(d,m.x)", {.5f, 2}, 0},
      {"float d=1.;vec4 m=vec4(7);Az(d,1.5,m,vec4(2));vec2(d,m.x)", {1, 7}, 0},
      {"float d=1.;vec4 m=vec4(7);aG(d,1.,m,vec4(2));vec2(d,m.x)", {1, 7}, 0},
      {"float d=1.;vec4 m=vec4(7);aG(d,1.5,m,vec4(2));vec2(d,m.x)", {1.5f, 2}, 0},
      {"float d=1.;vec4 m=vec4(7);aG(d,.5,m,vec4(2));vec2(d,m.x)", {1, 7}, 0},
      // Rounded union is the plain union where both are at least r; it fillets below.
      {"aC(.5,.7,.2)", {.5f}, 1e-7f},
      {"aC(.2,.2,.2)", {.2f}, 1e-7f},
      {"aC(0.,0.,.1)", {.1f - std::sqrt(.02f)}, 1e-6f},
      // Rounded intersection is the plain one where both are at most -r.
      {"Ar(-.5,-.7,.2)", {-.5f}, 1e-7f},
      {"Ar(0.,0.,.1)", {-.1f + std::sqrt(.02f)}, 1e-6f},
      // Smooth minimum: plain min once the gap reaches k; a - k/4 at a tie.
      {"aA(.3,.8,.5)", {.3f}, 1e-7f},
      {"aA(-2.,1.,1.)", {-2}, 0},
      {"aA(.4,.4,.2)", {.35f}, 1e-7f},
  });
}

TEST(ShaderLibToolkit, Primitives) {
  runRows({
      // Exact and cheap box agree inside; outside the exact one is Euclidean.
      {"vec2(As(vec3(.1,.2,.3),vec3(1)),az(vec3(.1,.2,.3),vec3(1)))", {-.7f, -.7f}, 1e-6f},
      {"vec2(As(vec3(2),vec3(1)),az(vec3(2),vec3(1)))", {std::sqrt(3.f), 1}, 1e-6f},
      {"vec2(As(vec3(3,.5,0),vec3(1)),az(vec2(3,.5),vec2(1)))", {2, 2}, 1e-6f},
      // The rectangle form never goes below -1.
      {"As(vec2(0),vec2(5))", {-1}, 0},
      {"As(vec2(3,0),vec2(2,7))", {1}, 1e-6f},
      // Capsule zeros: top of the cap and the side at mid-height.
      {"O(vec3(0,.7,0),.2,.5)", {0}, 1e-6f},
      {"O(vec3(.2,0,0),.2,.5)", {0}, 1e-6f},
      {"O(vec3(0,-1.7,0),.2,.5)", {1}, 1e-6f},
      // Tube: side, cap, and the tail closed at y = -250 r.
      {"Ag(vec3(.8,5,0),.8,10.)", {0}, 1e-6f},
      {"Ag(vec3(0,10.8,0),.8,10.)", {0}, 1e-6f},
      {"Ag(vec3(.5,-125,0),.5,10.)", {.5f}, 1e-5f},
      {"Ag(vec3(.5,-50,0),.5,10.)", {.2f}, 1e-5f},
      // Other primitives at known points.
      {"vec4(aF(vec2(3,4),1.),ay(vec3(0,3,4),2.),E(-3.,1.),X(vec3(1,1,1),0.))", {4, 3, 2, std::sqrt(3.f)}, 1e-6f},
      {"vec2(aH(vec3(0,2,0),1.,1.),aH(vec3(3,0,0),1.,1.))", {1, 2}, 1e-6f},
      {"au(vec3(2,2,0),vec3(1))", {std::sqrt(2.f)}, 1e-6f},  // chamfered edge: (1+1)*sqrt(.5)
      // Triangle: flat side at y = .289 s, vertex at -.577 s; hexagon flat sides at x = +-.289 s sqrt(2).
      {"vec2(aJ(vec2(0,.289),1.),aJ(vec2(0,-.577),1.))", {0, 0}, 1e-3f},
      {"vec2(W(vec2(.40871,0),1.),W(vec2(-.40871,0),1.))", {0, 0}, 1e-3f},
  });
}

// Craft records: m starts as (7, 7, 7, 7); the result is (distance, m.w, m.x).
TEST(ShaderLibCraft, ShapeAndRecords) {
  runRows({
      // Lamps and fin crest take the emitter record (3, 2, 1, -1) in variant 0.
      {"vec4 m=vec4(7);float d=Ac(vec3(.32,.2,.5),m,0);vec3(d,m.w,m.x)", {-.1f, -1, 3}, 1e-5f},
      {"vec4 m=vec4(7);float d=Ac(vec3(-.32,.2,.5),m,0);vec3(d,m.w,m.x)", {-.1f, -1, 3}, 1e-5f},
      {"vec4 m=vec4(7);float d=Ac(vec3(0,.85,-4.5),m,0);vec3(step(d,0.),m.w,m.x)", {1, -1, 3}, 0},
      {"vec4 m=vec4(7);float d=Ac(vec3(0,-.85,-4.5),m,0);vec3(step(d,0.),m.w,m.x)", {1, -1, 3}, 0},
      // Hull side and nose keep the caller's record.
      {"vec4 m=vec4(7);float d=Ac(vec3(1.3,0,-5),m,0);vec3(d,m.w,m.x)", {.5f, 7, 7}, 1e-5f},
      {"vec4 m=vec4(7);float d=Ac(vec3(0,.1,1.33),m,0);vec3(d,m.w,m.x)", {0, 7, 7}, 1e-3f},
      // Variant 1 is the body alone and never touches m, not even on a lamp.
      {"vec4 m=vec4(7);float d=Ac(vec3(.32,.2,.5),m,1);vec2(m.w,m.x)", {7, 7}, 0},
      {"vec4 m=vec4(7);float d=Ac(vec3(0,.85,-4.5),m,1);vec3(d,m.w,m.x)", {.05f, 7, 7}, 1e-5f},
      {"vec4 m=vec4(7);float d=Ac(vec3(1.3,0,-5),m,1);vec3(d,m.w,m.x)", {.5f, 7, 7}, 1e-5f},
      // Body cap at z = .3 on the axis, tail closed at z = -210.5.
      {"vec4 m=vec4(7);Ac(vec3(0,0,.3),m,1)", {0}, 1e-5f},
      {"vec4 m=vec4(7);Ac(vec3(0,0,-210.5),m,1)", {0}, 1e-4f},
      // The canopy tip at z = 1.33; the cut at z = 1.5 removes nothing of the nose.
      {"vec4 m=vec4(7);Ac(vec3(0,.1,1.55),m,0)", {.22f}, 1e-3f},
  });
}

// Above y = 1 the body is the infinite cylinder length(p.xy) - .8, at least .2,
// and neither variant produces an invalid number there.
TEST(ShaderLibCraft, FieldAboveOneIsFinite) {
  runRows({{"float lo=1e9;bool bad=false;vec4 m=vec4(7);"
            "for(int i=0;i<900;i++){vec3 p=vec3(float(i%30)*.1-1.5,1.2+float(i/30)*.2,float(i%7)*3.-15.);"
            "float b=Ac(p,m,1),c=Ac(p,m,0);"
            "bad=bad||isnan(b)||isinf(b)||isnan(c)||isinf(c)||abs(b-(length(p.xy)-.8))>1e-5;lo=min(lo,b);}"
            "vec2(step(.2-1e-6,lo),bad)",
            {1, 0},
            0},
           {"vec4 m=vec4(7);Ac(vec3(0,3,-5),m,1)", {2.2f}, 1e-6f}});
}

}  // namespace
}  // namespace shaderlib_test
