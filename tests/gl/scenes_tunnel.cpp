// Tunnel scene (program 13): craft formations off and on the axis, lamps
// switched off, steady lamps, straight pipes, and the black fog.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "tests/gl/scenes_checks.h"
#include "tests/gl/scenes_rig.h"

namespace scenes {
namespace {

constexpr float kFar = 80;

// Looking back along the axis at a craft whose nose is at z = 5 (AS = 20 craft units).
const Camera kFacingCraft{{0, 0, 15}, {0, 3.1415927f, 0}, .21875f};
// Looking up at the lamp hanging at z = 0.
const Camera kLamp{{0, 2.5f, -2.5f}, {.54f, 0, 0}, .3f};
// Down the axis: the far end is open.
const Camera kDownAxis{{0, 0, 0}, {0, 0, 0}, .21875f};

bool sameImage(const Image& a, const Image& b) { return a.rgba == b.rgba; }

// Pixels whose distance is shorter than in the reference: something stands in front.
int nearer(const Image& im, const Image& ref, float by) {
  int n = 0;
  for (size_t i = 3; i < im.rgba.size(); i += 4) n += im.rgba[i] < ref.rgba[i] - by;
  return n;
}

TEST(TunnelScene, WhatItShows) {
  SceneRig rig(Scene::Tunnel);
  const int w = 64, h = 48;
  const Uniforms calm{{"AR", 0}, {"AS", 20}, {"AH", 0}, {"AM", 0}, {"AK", 1}};
  auto with = [&](Uniforms u, const Uniforms& changes) {
    for (const auto& [k, v] : changes) u[k] = v;
    return u;
  };
  const Case cases[] = {
      {"no_craft", calm, 0, kFacingCraft, with(calm, {{"AR", -2}}), 0,
       [&](const Image& none, const Image& one) {
         EXPECT_TRUE(finite(none));
         // Nothing stands on the axis without a craft: the middle looks far away.
         EXPECT_GT(none.at(w / 2, h / 2)[3], 30.f);
         // AR = -2: one craft on the axis, black except its glowing fin and lamps.
         int black = 0, glow = 0, craft = 0;
         double cx = 0, cy = 0;
         for (int y = 0; y < h; ++y)
           for (int x = 0; x < w; ++x) {
             const float* p = one.at(x, y);
             if (p[3] > none.at(x, y)[3] - 1) continue;
             ++craft;
             cx += x;
             cy += y;
             if (p[0] == 0 && p[1] == 0 && p[2] == 0) ++black;
             else if (std::fabs(p[1] / p[0] - 2.f / 3) < 1e-3f && std::fabs(p[2] / p[0] - 1.f / 3) < 1e-3f) ++glow;
           }
         ASSERT_GT(craft, 10);
         EXPECT_EQ(black + glow, craft);
         EXPECT_GT(black, craft / 2);
         EXPECT_NEAR(cx / craft, (w - 1) / 2.0, 2.0);
         EXPECT_NEAR(cy / craft, (h - 1) / 2.0, 2.0);
       }},
      {"lamps_off", with(calm, {{"AK", 0}}), 0, kLamp, calm, 0,
       [&](const Image& off, const Image& on) {
         int lamp = 0, litByLamp = 0, axisLit = 0;
         for (int y = 0; y < h; ++y)
           for (int x = 0; x < w; ++x) {
             const float* a = off.at(x, y);
             const float* b = on.at(x, y);
             // A lamp pixel (grey emission, r = g = b) is black when AK = 0.
             if (b[0] > .05f && b[0] == b[1] && b[1] == b[2]) {
               ++lamp;
               EXPECT_EQ(luminance(a), 0.f) << x << "," << y;
             }
             for (int k = 0; k < 3; ++k) ASSERT_LE(a[k], b[k] + 1e-6f);
             litByLamp += luminance(b) > luminance(a) * 1.5f + 1e-4f;
             axisLit += luminance(a) > 1e-4f;
           }
         EXPECT_GT(lamp, 3);
         EXPECT_GT(litByLamp, w * h / 20);
         // The axis light still shows the walls.
         EXPECT_GT(axisLit, w * h / 2);
       }},
      // With the neutral maps nothing else moves, so the whole picture is
      // steady exactly when the lamps and the pipes are.
      {"steady_lamps", calm, 3.3f, kLamp, calm, 11.7f,
       [&](const Image& a, const Image& b) { EXPECT_TRUE(sameImage(a, b)); }},
      {"flickering_lamps", with(calm, {{"AM", 1}}), 3.3f, kLamp, with(calm, {{"AM", 1}}), 11.7f,
       [&](const Image& a, const Image& b) { EXPECT_FALSE(sameImage(a, b)); }},
      {"waving_pipes", with(calm, {{"AH", 1}}), 3.3f, kLamp, with(calm, {{"AH", 1}}), 3.55f,
       [&](const Image& a, const Image& b) { EXPECT_FALSE(sameImage(a, b)); }},
      {"black_far", calm, 0, kDownAxis, {}, 0,
       [&](const Image& im, const Image&) {
         // The open far end carries exactly black and the far distance.
         const float* mid = im.at(w / 2, h / 2);
         EXPECT_EQ(mid[3], kFar);
         int far = 0;
         for (int y = 0; y < h; ++y)
           for (int x = 0; x < w; ++x) {
             const float* p = im.at(x, y);
             ASSERT_LE(p[3], kFar);
             if (p[3] < kFar) continue;
             ++far;
             EXPECT_EQ(p[0] + p[1] + p[2], 0.f);
           }
         EXPECT_GT(far, 0);
         EXPECT_GT(count(im, [](const float* p, int, int) { return luminance(p) > 1e-3f; }), w * h / 4);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    runCase(rig, c, w, h, "tunnel");
  }
}

// Field and light probes at given points: the pipe axis and the crafts' light.
const char* kProbe = R"(
uniform vec4 Pq[64];
uniform float Pm;
void main(){
  int i=int(gl_FragCoord.x);
  vec3 p=Pq[i].xyz;
  vec4 m;
  float d=Aw(p,m);
  if(Pm==0.){Z[0]=vec4(d,m.w,0,0);return;}
  // A white diffuse wall facing the axis, seen from the axis.
  vec3 n=normalize(vec3(-p.xy,0));
  aP r=aP(vec3(0,0,p.z-2.),normalize(p-vec3(0,0,p.z-2.)));
  aE h=aE(length(p-r.a),p,n,vec4(p,1));
  Ax c=Ax(r,h,AA(vec3(1),vec3(0),0.,0.,0.));
  vec3 b=vec3(0);
  if(Pm==2.){aq(b,c,Ay);}else b=aQ(c);
  Z[0]=vec4(b,0);
})";

TEST(TunnelScene, PipesAreStraightWithoutWave) {
  SceneRig rig(Scene::Tunnel, kProbe);
  // Points on the axis of the pipe at height .4 on the +x wall.
  for (int i = 0; i < 64; ++i) rig.setVec4("Pq[" + std::to_string(i) + "]", {3.4f, .4f, i * .37f, 0});
  rig.set("Pm", 0);
  struct Row {
    float ah;
    bool straight;
  };
  for (Row row : {Row{0, true}, Row{1, false}}) {
    SCOPED_TRACE(row.ah);
    rig.set("AH", row.ah);
    rig.setTime(1.3f);
    Image im = rig.render(Camera{}, 64, 1);
    int onPipe = 0, centred = 0;
    for (int i = 0; i < 64; ++i) {
      const float* p = im.at(i, 0);
      if (p[1] != 4) continue;  // a clamp is nearer here
      ++onPipe;
      centred += std::fabs(p[0] + .09f) < 1e-4f;
    }
    EXPECT_GT(onPipe, 20);
    if (row.straight)
      EXPECT_EQ(centred, onPipe);
    else
      EXPECT_LT(centred, onPipe / 2);
  }
}

TEST(TunnelScene, CraftLight) {
  SceneRig rig(Scene::Tunnel, kProbe);
  // Wall points along the craft (which sits on the axis around z = 5).
  for (int i = 0; i < 64; ++i) {
    float a = i * .7f;
    rig.setVec4("Pq[" + std::to_string(i) + "]", {3.9f * std::sin(a), 3.9f * std::cos(a), -2 + i * .15f, 0});
  }
  rig.set("Pm", 1);
  rig.set("AS", 20);
  rig.set("AK", 1);
  auto light = [&](float ar) {
    rig.set("AR", ar);
    return rig.render(Camera{}, 64, 1);
  };
  Image none = light(0), one = light(-2);
  ASSERT_TRUE(finite(none));
  ASSERT_TRUE(finite(one));
  // Without a craft its emitter field is a constant: its light is exactly 0.
  rig.set("Pm", 2);
  Image field = light(0);
  for (float v : field.rgba) ASSERT_EQ(v, 0.f);
  // The craft's light is (.14, .18, .22) times the diffuse response, boosted
  // by 100 and squared; without a craft there is none, and the other lights
  // do not depend on AR.
  int lit = 0;
  for (int i = 0; i < 64; ++i) {
    const float* a = none.at(i, 0);
    const float* b = one.at(i, 0);
    float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    ASSERT_GE(d[0], -1e-5f * (1 + a[0]));
    if (d[2] < 1e-3f) continue;
    ++lit;
    EXPECT_NEAR(d[0] / d[2], (.14 * .14) / (.22 * .22), 2e-3);
    EXPECT_NEAR(d[1] / d[2], (.18 * .18) / (.22 * .22), 2e-3);
  }
  EXPECT_GT(lit, 10);
}

// AK = 0: crafts of the glowing modes (AR above 2) go dark and cast no light,
// since their colour carries the lamp brightness; the crafts of modes up to 2
// still cast theirs. Craft points come from a slab through the formation,
// their light from wall points around it.
TEST(TunnelScene, GlowingCraftsFollowTheLampBrightness) {
  SceneRig craft(Scene::Tunnel, R"(
uniform vec4 Pq[3];
void main(){
  vec3 p=Pq[0].xyz+Pq[1].xyz*floor(gl_FragCoord.x)+Pq[2].xyz*floor(gl_FragCoord.y);
  vec4 m;
  float d=Aq(4.*p,m,0)*.25;
  Z[0]=vec4(d,m.w,m.x+m.y+m.z,0);
})");
  SceneRig light(Scene::Tunnel, kProbe);
  for (int i = 0; i < 64; ++i) {
    float a = i * .7f;
    light.setVec4("Pq[" + std::to_string(i) + "]", {3.9f * std::sin(a), 3.9f * std::cos(a), 2 + i * .05f, 0});
  }
  light.set("Pm", 2);  // the crafts' light alone
  struct Row {
    float ar, ak;
    bool glowing, lighting;
  };
  const Row rows[] = {
      {3, 1, true, true},
      {3, 0, false, false},
      {4, 0, false, false},
      {5, 0, false, false},
      {2, 0, false, true},
      {-2, 0, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("AR " + std::to_string(row.ar) + " AK " + std::to_string(row.ak));
    for (SceneRig* rig : {&craft, &light}) {
      rig->set("AR", row.ar);
      rig->set("AS", 20);
      rig->set("AK", row.ak);
      rig->setTime(1.7f);
    }
    // Cross-sections 4.5 and 4.75 along the tunnel, 12 x 12 units around the axis.
    int inside = 0, glow = 0;
    for (float z : {4.5f, 4.75f}) {
      craft.setVec4("Pq[0]", {-6, -6, z, 0});
      craft.setVec4("Pq[1]", {.09375f, 0, 0, 0});
      craft.setVec4("Pq[2]", {0, .09375f, 0, 0});
      Image im = craft.render(Camera{}, 128, 128);
      for (size_t i = 0; i < im.rgba.size(); i += 4) {
        if (im.rgba[i] >= 0) continue;
        ++inside;
        glow += im.rgba[i + 2] > 0;
      }
    }
    ASSERT_GT(inside, 20);
    if (row.glowing)
      EXPECT_EQ(glow, inside);
    else
      EXPECT_EQ(glow, 0);
    Image lit = light.render(Camera{}, 64, 1);
    float total = 0;
    for (float v : lit.rgba) total += v;
    if (row.lighting)
      EXPECT_GT(total, 1e-4f);
    else
      EXPECT_EQ(total, 0.f);
  }
}

// The brick lining with the generated maps, on the main tube's wall between
// a cross tube and a lamp: red-brown bricks, darker and glossier near the
// crown and the floor than at mid-height, with a relief that tilts the
// normals away from the tube's axis.
TEST(TunnelScene, GeneratedBricks) {
  SceneRig rig(Scene::Tunnel, R"(
uniform vec4 Pq[2];
void main(){
  float a=Pq[0].x+Pq[0].y*floor(gl_FragCoord.y),z=Pq[0].z+Pq[0].w*floor(gl_FragCoord.x);
  vec3 p=vec3(4.*sin(a),4.*cos(a),z),n=-normalize(vec3(p.xy,0));
  aE h=aE(1.,p,n,vec4(p,1));
  if(Pq[1].x==1.){Z[0]=vec4(aD(h),0);return;}
  AA s=Ad(h,aP(p-n,n));
  Z[0]=vec4(s.a,s.c);
})");
  rig.useGeneratedMaps(1024);
  struct Band {
    const char* name;
    float angle;  // from +y towards +x
    std::array<float, 4> mean{};  // albedo rgb, specular weight
    float tilted = 0;             // fraction of normals off the radial direction
  };
  Band bands[] = {{"crown", .35f}, {"mid-height", 1.445f}, {"floor", 2.25f}};
  for (Band& b : bands) {
    SCOPED_TRACE(b.name);
    rig.setVec4("Pq[0]", {b.angle - .1f, .2f / 16, 5, 9.f / 64});
    rig.setVec4("Pq[1]", {0, 0, 0, 0});
    Image im = rig.render(Camera{}, 64, 16);
    for (size_t i = 0; i < im.rgba.size(); i += 4)
      for (int k = 0; k < 4; ++k) b.mean[size_t(k)] += im.rgba[i + k] / (64 * 16);
    rig.setVec4("Pq[1]", {1, 0, 0, 0});
    Image normals = rig.render(Camera{}, 64, 16);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 64; ++x) {
        const float a = b.angle - .1f + .2f / 16 * y;
        const float* n = normals.at(x, y);
        const float along = -(n[0] * std::sin(a) + n[1] * std::cos(a));  // against the radius
        b.tilted += along < .99999f ? 1.f / (64 * 16) : 0;
        ASSERT_GT(along, .5f) << x << "," << y;
      }
    EXPECT_GT(b.mean[0], b.mean[1]);
    EXPECT_GT(b.mean[1], b.mean[2]);
    EXPECT_GT(b.tilted, .5f);
  }
  const Band &crown = bands[0], &mid = bands[1], &floor = bands[2];
  EXPECT_GT(mid.mean[0], 1.1f * crown.mean[0]);
  EXPECT_GT(mid.mean[0], 1.1f * floor.mean[0]);
  EXPECT_GT(crown.mean[3], mid.mean[3]);
  EXPECT_GT(floor.mean[3], mid.mean[3]);
}

}  // namespace
}  // namespace scenes
