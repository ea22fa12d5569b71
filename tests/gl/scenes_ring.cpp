// Ring scene (program 3): sky, crafts switched off by AP = 0, windows switched
// off by AT = 0 while the roof lights and the axis line keep glowing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/gl/scenes_checks.h"
#include "tests/gl/scenes_rig.h"

namespace scenes {
namespace {

constexpr float kFar = 400;

// Pixels showing a craft: their unfogged colour is the craft's emission.
int craftPixels(const Image& image, const Camera& cam) { return emitterPixels(image, cam, kFar, {15, 28, 30}); }

const Camera kOpening{{0, 1.796875f, -80}, {.6875f, 0, 0}, .2578125f};   // looks up into the sky
const Camera kTowers{{0, 1.796875f, -80}, {.150390625f, 0, 0}, .2578125f};  // the rings from outside
const Camera kAxis{{0, 25, -60}, {0, 0, 0}, .25f};                           // above the inner towers

TEST(RingScene, WhatItShows) {
  SceneRig rig(Scene::Ring);
  const int w = 96, h = 54;
  const Case cases[] = {
      {"sky", {{"AP", 0}, {"AT", 1}}, 3, kOpening, {}, 0,
       [&](const Image& im, const Image&) {
         // Every miss carries exactly the far distance and the background of its ray.
         int sky = 0;
         for (int y = 0; y < im.height; ++y)
           for (int x = 0; x < im.width; ++x) {
             const float* p = im.at(x, y);
             if (p[3] != kFar) continue;
             ++sky;
             auto b = skyColour(rayDirection(kOpening, x, y, im.width, im.height));
             for (int k = 0; k < 3; ++k) ASSERT_NEAR(p[k], b[k], 1e-4f * (1 + b[k])) << x << "," << y;
           }
         EXPECT_GT(sky, im.width * im.height / 2);
       }},
      {"no_crafts", {{"AP", 0}, {"AT", 1}}, 3, kAxis, {{"AP", 30}}, 3,
       [&](const Image& im, const Image& withCrafts) {
         EXPECT_TRUE(finite(im));
         EXPECT_EQ(craftPixels(im, kAxis), 0);
         EXPECT_GT(craftPixels(withCrafts, kAxis), 10);
       }},
      {"windows_out", {{"AP", 0}, {"AT", 0}}, 3, kTowers, {{"AT", 1}}, 3,
       [&](const Image& dark, const Image& lit) {
         // Windows only add light: nothing is brighter with AT = 0, and many
         // tower pixels lose their window glow.
         int windows = 0;
         for (size_t i = 0; i < dark.rgba.size(); i += 4) {
           for (int k = 0; k < 3; ++k) ASSERT_LE(dark.rgba[i + k], lit.rgba[i + k] + 1e-5f);
           windows += luminance(&lit.rgba[i]) > luminance(&dark.rgba[i]) + .05f;
         }
         EXPECT_GT(windows, 50);
         // Roof lights glow at 30 whatever AT is.
         int roof = count(dark, [](const float* p, int, int) { return p[3] < kFar && std::max({p[0], p[1], p[2]}) > 5; });
         EXPECT_GT(roof, 3);
         // The axis line (x = 0, the middle columns) still glows above the towers.
         int axis = 0;
         for (int y = 0; y < dark.height; ++y)
           for (int x = dark.width / 2 - 1; x <= dark.width / 2; ++x) axis += dark.at(x, y)[2] > 5;
         EXPECT_GT(axis, 3);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    runCase(rig, c, w, h, "ring");
  }
}

// The crafts' light reaching the ground: exactly nothing while AP = 0 (and
// the emitter field is the far distance with a black record), some with AP > 0.
TEST(RingScene, CraftLightOnlyWithCrafts) {
  SceneRig rig(Scene::Ring, R"(
uniform vec4 Pq[16];
void main(){
  vec3 p=Pq[int(gl_FragCoord.x)].xyz;
  aP r=aP(p+vec3(0,5,-5),normalize(vec3(0,-5,5)));
  aE h=aE(length(vec3(0,5,-5)),p,vec3(0,1,0),vec4(p,2));
  Ax c=Ax(r,h,Ad(h,r));
  vec3 b=vec3(0);
  aq(b,c,Ay);
  vec4 m;
  float d=Ay(p,m);
  Z[0]=vec4(b.x+b.y+b.z,d,m.w,m.x+m.y+m.z);
})");
  // Ground points on a circle of radius 11.5, where the crafts' tails pass
  // through the ground near radius 10.
  for (int i = 0; i < 16; ++i) {
    float a = i * 6.2831853f / 16;
    rig.setVec4("Pq[" + std::to_string(i) + "]", {11.5f * std::sin(a), 0, 11.5f * std::cos(a), 0});
  }
  struct Row {
    float ap;
    bool lit;
  };
  for (Row row : {Row{0, false}, Row{30, true}}) {
    SCOPED_TRACE(row.ap);
    rig.set("AP", row.ap);
    Image im = rig.render(Camera{}, 16, 1);
    float total = 0;
    for (int i = 0; i < 16; ++i) {
      const float* p = im.at(i, 0);
      ASSERT_TRUE(std::isfinite(p[0]));
      total += p[0];
      if (!row.lit) {
        EXPECT_EQ(p[0], 0.f);
        EXPECT_EQ(p[1], kFar);
        EXPECT_EQ(p[2], -1.f);
        EXPECT_EQ(p[3], 0.f);
      }
    }
    if (row.lit) EXPECT_GT(total, .01f);
  }
}

// Tower emission over a square around the axis: windows depend on the tower's
// record, roof lights and the axis line only on the position. So with the
// windows out the emission must not change with the record.
TEST(RingScene, WindowsFollowAT) {
  SceneRig rig(Scene::Ring, R"(
uniform vec4 Pq[4];
void main(){
  vec3 p=Pq[0].xyz+Pq[1].xyz*floor(gl_FragCoord.x)+Pq[2].xyz*floor(gl_FragCoord.y);
  aE h=aE(10.,p,vec3(0,0,-1),vec4(p.x+Pq[3].y,Pq[3].x,p.z,1));
  Z[0]=vec4(Ad(h,aP(p-vec3(0,0,10),vec3(0,0,1))).b,length(p.xz));
})");
  rig.setVec4("Pq[0]", {-4, 5.1f, -4, 0});
  rig.setVec4("Pq[1]", {1 / 16.f, 0, 0, 0});
  rig.setVec4("Pq[2]", {0, 0, 1 / 16.f, 0});
  auto emission = [&](float seed, float shift) {
    rig.setVec4("Pq[3]", {seed, shift, 0, 0});
    return rig.render(Camera{}, 128, 128);
  };
  struct Row {
    float at;
    bool windows;
  };
  for (Row row : {Row{0, false}, Row{-1, false}, Row{.5f, true}, Row{1, true}}) {
    SCOPED_TRACE(row.at);
    rig.set("AT", row.at);
    Image a = emission(.25f, 0), b = emission(.75f, .5f);
    int differ = 0, roof = 0, axis = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
      const float* p = &a.rgba[i];
      differ += p[0] != b.rgba[i] || p[1] != b.rgba[i + 1] || p[2] != b.rgba[i + 2];
      if (p[3] <= .5f) {
        ++axis;
        EXPECT_GE(p[2], 30.f);
      } else {
        roof += p[2] > 0;
      }
    }
    EXPECT_GT(axis, 100);
    EXPECT_GT(roof, 10);
    if (row.windows)
      EXPECT_GT(differ, 500);
    else
      EXPECT_EQ(differ, 0);
  }
}

// The scene field at points given in polar form: angle from +z towards +x
// (Pq[0].x + column * Pq[0].y), radius Pq[0].z + row * Pq[1].x, height
// Pq[0].w; output (distance, material id, record y, h1(Pq[1].y)).
const char* kPolarProbe = R"(
uniform vec4 Pq[2];
void main(){
  float a=Pq[0].x+Pq[0].y*floor(gl_FragCoord.x),r=Pq[0].z+Pq[1].x*floor(gl_FragCoord.y);
  vec3 p=vec3(r*sin(a),Pq[0].w,r*cos(a));
  vec4 m;
  float d=Aw(p,m);
  Z[0]=vec4(d,m.w,m.y,h1(Pq[1].y));
})";

// Beyond radius 33 the towers are not evaluated: the field is the radius-32
// bound (record (p, 1)) or the ground, whichever is nearer.
TEST(RingScene, BeyondRadius33OnlyTheBoundAndTheGround) {
  SceneRig rig(Scene::Ring, kPolarProbe);
  const int columns = 64, rows = 32;
  for (float height : {.5f, 3.f, 20.f}) {
    SCOPED_TRACE(height);
    rig.setVec4("Pq[0]", {0, 6.2831853f / columns, 33.05f, height});
    rig.setVec4("Pq[1]", {1.f, 0, 0, 0});
    Image im = rig.render(Camera{}, columns, rows);
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < columns; ++x) {
        const float* p = im.at(x, y);
        const float radius = 33.05f + y, bound = radius - 32;
        ASSERT_NEAR(p[0], std::min(bound, height), 1e-4f) << x << "," << y;
        ASSERT_EQ(p[1], bound < height ? 1.f : 2.f) << x << "," << y;
      }
  }
}

// The innermost ring (radius 4) has 9.2 sectors: nine full ones and, around
// -z, a sliver a fifth of a sector wide whose halves carry the sector values
// 5 and 4.2. A tower's random value is h1(sector + 100 x ring index).
TEST(RingScene, InnerRingSectorsAndTheSliver) {
  SceneRig rig(Scene::Ring, kPolarProbe);
  const float pi = 3.1415927f, sector = 2 * pi / 9.2f;
  struct Row {
    const char* name;
    float angle;   // from +z towards +x
    float value;   // sector value
  };
  const Row rows[] = {
      {"sector 0 at +z", 0, 0},
      {"sector 4", 4 * sector, 4},
      {"the sliver's half before -z", pi - .04f * sector, 5},
      {"the sliver's half after -z", -pi + .04f * sector, 4.2f},
      {"sector -4 after the sliver", -pi + .2f * sector, 5.2f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Inside the tower zone at radius 4, above the ground: the tower record.
    rig.setVec4("Pq[0]", {row.angle, 0, 4, 5});
    rig.setVec4("Pq[1]", {0, row.value + 100, 0, 0});
    Image im = rig.render(Camera{}, 1, 1);
    const float* p = im.at(0, 0);
    ASSERT_EQ(p[1], 1.f);
    EXPECT_EQ(p[2], p[3]) << "tower random value";
  }
  // The two halves of the sliver differ.
  rig.setVec4("Pq[1]", {0, 105, 0, 0});
  const float five = rig.render(Camera{}, 1, 1).at(0, 0)[3];
  rig.setVec4("Pq[1]", {0, 104.2f, 0, 0});
  EXPECT_NE(rig.render(Camera{}, 1, 1).at(0, 0)[3], five);
}

// With the generated maps the rain rings run over the ground in every ripple
// cell (threshold 0): over one 8-beat cycle a ring passes every point within
// reach of its cell's centre, about a quarter of the ground (three cells in
// ten would give a third of that), and no normal turns downwards.
TEST(RingScene, GeneratedRipplesCoverTheGround) {
  SceneRig rig(Scene::Ring, R"(
uniform vec4 Pq[3];
void main(){
  vec3 p=Pq[0].xyz+Pq[1].xyz*floor(gl_FragCoord.x)+Pq[2].xyz*floor(gl_FragCoord.y);
  vec4 m;
  Aw(p,m);
  aE h=aE(0.,p,vec3(0,1,0),m);
  Z[0]=vec4(aD(h),m.w);
})");
  // Open ground beyond the towers: 10 x 10 units, one ripple texture repeat.
  rig.setVec4("Pq[0]", {36, 0, -5, 0});
  rig.setVec4("Pq[1]", {10 / 64.f, 0, 0, 0});
  rig.setVec4("Pq[2]", {0, 0, 10 / 64.f, 0});
  struct Row {
    bool generated;
    float least, most;  // bounds of the fraction of points that ever tilt
  };
  for (Row row : {Row{false, 0, 0}, Row{true, .15f, .5f}}) {
    SCOPED_TRACE(row.generated ? "generated maps" : "neutral maps");
    if (row.generated) rig.useGeneratedMaps(1024);
    std::vector<bool> tilted(64 * 64);
    float lowest = 1;
    for (int step = 0; step < 16; ++step) {
      rig.setTime(step * .5f);
      Image im = rig.render(Camera{}, 64, 64);
      for (int i = 0; i < 64 * 64; ++i) {
        const float* n = &im.rgba[size_t(i) * 4];
        ASSERT_EQ(n[3], 2.f);  // ground
        tilted[size_t(i)] = tilted[size_t(i)] || n[1] < 1 - 1e-4f;
        lowest = std::min(lowest, n[1]);
      }
    }
    const float fraction = float(std::count(tilted.begin(), tilted.end(), true)) / (64 * 64);
    EXPECT_GE(fraction, row.least);
    EXPECT_LE(fraction, row.most);
    EXPECT_GT(lowest, 0.f);
  }
}

}  // namespace
}  // namespace scenes
