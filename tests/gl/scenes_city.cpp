// City scene (program 15): traffic or crafts (AS), the mood uniform AT, the
// crystals (AQ), frozen sign patterns (AK = 0), and the sky.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/gl/scenes_checks.h"
#include "tests/gl/scenes_rig.h"

namespace scenes {
namespace {

constexpr float kFar = 400;

// Evaluates one of the scene's functions over a grid of points, one per pixel:
// point = Pq[0] + x Pq[1] + y Pq[2]. Pq[3].y picks the function (0 the whole
// field, 1 the emitters, 2 the traffic, 3 the crafts, 5 the sign pattern at
// p.xy) and the output is (distance or pattern, material id, record x,
// record x + y + z). Mode 4 shades a window
// wall facing -z through the scene's material, seen from Pq[3].x away, and
// outputs its emission. Mode 6 outputs the shading normal of a hit at p with
// the record the field gives there, and the material id.
const char* kGridProbe = R"(
uniform vec4 Pq[4];
void main(){
  vec3 p=Pq[0].xyz+Pq[1].xyz*floor(gl_FragCoord.x)+Pq[2].xyz*floor(gl_FragCoord.y);
  float k=Pq[3].y,d=0.;
  vec4 m=vec4(0);
  if(k==0.)d=Aw(p,m);
  else if(k==1.)d=Ay(p,m);
  else if(k==2.)d=B(p,m);
  else if(k==3.)d=Aq(p,m,0);
  else if(k==5.)d=I(p.xy);
  else if(k==6.){
    Aw(p,m);
    aE h=aE(0.,p,vec3(0),m);
    Z[0]=vec4(aD(h),m.w);
    return;
  }
  else{
    aE h=aE(Pq[3].x,p,vec3(0,0,-1),vec4(p.x,.37,p.z,1));
    Z[0]=vec4(Ad(h,aP(p-vec3(0,0,Pq[3].x),vec3(0,0,1))).b,0);
    return;
  }
  Z[0]=vec4(d,m.w,m.x,m.x+m.y+m.z);
})";

enum Mode { kField = 0, kEmitters = 1, kTraffic = 2, kCrafts = 3, kWindowWall = 4, kSignPattern = 5, kNormal = 6 };

struct Grid {
  std::array<float, 3> origin, dx, dy;
  int width, height;
};

class CityProbe {
 public:
  CityProbe() : rig_(Scene::City, kGridProbe) {}
  SceneRig& rig() { return rig_; }
  Image run(Mode mode, const Grid& g, float hitDistance = 10) {
    rig_.setVec4("Pq[0]", {g.origin[0], g.origin[1], g.origin[2], 0});
    rig_.setVec4("Pq[1]", {g.dx[0], g.dx[1], g.dx[2], 0});
    rig_.setVec4("Pq[2]", {g.dy[0], g.dy[1], g.dy[2], 0});
    rig_.setVec4("Pq[3]", {hitDistance, float(mode), 0, 0});
    Image im = rig_.render(Camera{}, g.width, g.height);
    EXPECT_TRUE(finite(im));
    return im;
  }

 private:
  SceneRig rig_;
};

// Inside points of the vehicles (id 4) on a grid.
int vehicles(const Image& im) {
  return count(im, [](const float* p, int, int) { return p[0] < 0 && p[1] == 4; });
}

// A slab along the +x lane, at lane height y: 512 x 7 points.
Grid laneGrid(float y) { return {{8, y, -1.5f}, {.25f, 0, 0}, {0, 0, .5f}, 512, 7}; }

// A cross-section behind the crafts' noses when they fly at AS.
Grid craftGrid(float as) { return {{-2, 0, as - 1}, {1 / 16.f, 0, 0}, {0, 1 / 16.f, 0}, 64, 64}; }

// Inside points that carry the crafts' record (1.5, 2.8, 3) times `glow`.
int craftPoints(const Image& im, float glow) {
  return count(im, [&](const float* p, int, int) {
    return p[0] < 0 && p[1] == -1 && std::fabs(p[2] - 1.5f * glow) < 1e-4f &&
           std::fabs(p[3] - 7.3f * glow) < 1e-3f;
  });
}

TEST(CityScene, TrafficOrCrafts) {
  CityProbe probe;
  probe.rig().set("AP", .25f);
  probe.rig().setTime(17.25f);
  struct Row {
    float as;
    bool traffic;
  };
  for (Row row : {Row{0, true}, Row{-50, false}, Row{-12.5f, false}}) {
    SCOPED_TRACE(row.as);
    probe.rig().set("AS", row.as);
    int cars = vehicles(probe.run(kField, laneGrid(4)));
    int craft = craftPoints(probe.run(kField, craftGrid(row.as == 0 ? -30 : row.as)), 1);
    if (row.traffic) {
      EXPECT_GT(cars, 20);
      EXPECT_EQ(craft, 0);
    } else {
      EXPECT_EQ(cars, 0);
      EXPECT_GT(craft, 20);
    }
  }
}

TEST(CityScene, Mood) {
  CityProbe probe;
  SceneRig& rig = probe.rig();
  rig.set("AP", .25f);
  rig.set("AS", -30);
  rig.set("AK", 1);
  rig.set("AQ", -1);  // no crystals: the emitter field is the signs alone
  const Grid signs{{20, 1, 37}, {.5f, 0, 0}, {0, .5f, 0}, 128, 24};
  const Grid wall{{.1f, .1f, 0}, {.25f, 0, 0}, {0, 1 / 12.f, 0}, 64, 48};
  // Reference: AT = 0 at the same times.
  auto at = [&](float mood, float time) {
    rig.set("AT", mood);
    rig.setTime(time);
  };
  at(0, .375f);
  Image signs0 = probe.run(kEmitters, signs), wall0 = probe.run(kWindowWall, wall);
  Image crafts0 = probe.run(kCrafts, craftGrid(-30));
  ASSERT_GT(count(wall0, [](const float* p, int, int) { return luminance(p) > .1f; }), 20);
  ASSERT_GT(craftPoints(crafts0, 1), 20);

  struct Row {
    float mood;
    float signs;    // sign brightness relative to AT = 0
    float lights;   // vehicle light strength
    float windows;  // window emission relative to AT = 0 (for AT = -1 at its pulse's low point)
    float crafts;   // craft glow
    float lane;     // height of the lowest traffic lane
  };
  const Row rows[] = {
      {0, 1, 25, 1, 1, 4},
      {.5f, .5f, 0, 0, 0, 4},
      {1, 0, 0, 0, 0, -28},
      {-1, 1, 25, 1, 1, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mood);
    at(row.mood, .375f);
    // Signs: every record scaled by the same factor.
    Image s = probe.run(kEmitters, signs);
    int lit = 0;
    for (size_t i = 0; i < s.rgba.size(); i += 4) {
      ASSERT_EQ(s.rgba[i], signs0.rgba[i]);
      ASSERT_NEAR(s.rgba[i + 3], signs0.rgba[i + 3] * row.signs, 1e-4f * (1 + signs0.rgba[i + 3]));
      lit += signs0.rgba[i + 3] > 0;
    }
    EXPECT_GT(lit, 50);
    // Windows: out at .5 and above. AT = 0 burns them at half of their full
    // strength, which is also where AT = -1 pulses low.
    Image w = probe.run(kWindowWall, wall);
    for (size_t i = 0; i < w.rgba.size(); i += 4)
      for (int k = 0; k < 3; ++k) ASSERT_NEAR(w.rgba[i + k], wall0.rgba[i + k] * row.windows, 1e-5f);
    // Crafts fade out by .45.
    EXPECT_GT(craftPoints(probe.run(kCrafts, craftGrid(-30)), row.crafts), 20);
    // Traffic: the lanes at the expected height, lights at the expected strength.
    rig.set("AS", 0);
    Image lane = probe.run(kTraffic, laneGrid(row.lane));
    Image above = probe.run(kTraffic, laneGrid(row.lane + 8));
    rig.set("AS", -30);
    EXPECT_GT(vehicles(lane), 20);
    EXPECT_GT(vehicles(above), 20);
    if (row.lane != 4) EXPECT_EQ(vehicles(probe.run(kTraffic, laneGrid(4))), 0);
    // Points nearest to a light sphere carry its record.
    int lights = count(lane, [&](const float* p, int, int) { return p[1] == -1; });
    int strength = count(lane, [&](const float* p, int, int) {
      return p[1] == -1 && std::fabs(p[2] - row.lights) < 1e-4f;
    });
    EXPECT_GT(lights, 0);
    EXPECT_EQ(strength, lights);
  }

  // AT = -1: at the pulse's high point the windows burn at full strength, twice
  // the steady level, away from the storey lines, which flicker at whole
  // units of height.
  at(-1, .125f);
  Image high = probe.run(kWindowWall, wall);
  at(0, .125f);
  Image steady = probe.run(kWindowWall, wall);
  int storey = 0;
  for (int y = 0; y < wall.height; ++y) {
    float py = wall.origin[1] + y * wall.dy[1];
    float f = py - std::floor(py);
    for (int x = 0; x < wall.width; ++x) {
      const float* a = high.at(x, y);
      const float* b = steady.at(x, y);
      if (f > .05f && f < .95f)
        for (int k = 0; k < 3; ++k) ASSERT_NEAR(a[k], 2 * b[k], 1e-5f);
      else
        storey += luminance(a) > 2 * luminance(b) + 1e-4f;
    }
  }
  EXPECT_GT(storey, 0);
}

// Windows farther than 400 (1 - 2 AT) are out.
TEST(CityScene, FarWindowsGoOutFirst) {
  CityProbe probe;
  probe.rig().set("AT", .25f);
  const Grid wall{{.1f, .1f, 0}, {.25f, 0, 0}, {0, 1 / 12.f, 0}, 64, 48};
  struct Row {
    float distance;
    bool on;
  };
  for (Row row : {Row{100, true}, Row{199, true}, Row{201, false}, Row{390, false}}) {
    SCOPED_TRACE(row.distance);
    int lit = count(probe.run(kWindowWall, wall, row.distance), [](const float* p, int, int) { return luminance(p) > 0; });
    if (row.on)
      EXPECT_GT(lit, 20);
    else
      EXPECT_EQ(lit, 0);
  }
}

// AT = -1 slides every one-unit slice of a building along its street by up to 1.
TEST(CityScene, GlitchSlidesBuildingSlices) {
  CityProbe probe;
  SceneRig& rig = probe.rig();
  rig.set("AS", -30);
  rig.set("AP", .25f);
  rig.setTime(2.6f);
  // A horizontal slab across the +x quarter's streets, below the signs' reach.
  const Grid slab{{30, .5f, -30}, {.5f, 0, 0}, {0, 0, .5f}, 128, 120};
  rig.set("AT", 0);
  Image still = probe.run(kField, slab);
  rig.set("AT", -1);
  Image slid = probe.run(kField, slab);
  int moved = 0, buildings = 0;
  for (size_t i = 0; i < still.rgba.size(); i += 4) {
    if (still.rgba[i + 1] != 1 || slid.rgba[i + 1] != 1) continue;
    ++buildings;
    float change = std::fabs(slid.rgba[i] - still.rgba[i]);
    ASSERT_LE(change, 1.0001f);
    moved += change > 1e-3f;
  }
  EXPECT_GT(buildings, 1000);
  EXPECT_GT(moved, buildings / 10);
}

TEST(CityScene, Crystals) {
  CityProbe probe;
  SceneRig& rig = probe.rig();
  // The crystal of the first sector stands 6 from the plate's centre towards +z.
  const Grid axis{{-20.25f, 0, -18}, {0, 0, 0}, {0, 1 / 64.f, 0}, 1, 128};
  struct Row {
    float aq;
    float size;  // 0: no crystal
  };
  for (Row row : {Row{-3, 0}, Row{-1, 0}, Row{-.5f, .25f}, Row{0, .5f}}) {
    SCOPED_TRACE(row.aq);
    rig.set("AQ", row.aq);
    Image im = probe.run(kEmitters, axis);
    // Deepest point along the vertical line through the crystal's centre.
    int deepest = 0;
    for (int y = 1; y < im.height; ++y)
      if (im.at(0, y)[0] < im.at(0, deepest)[0]) deepest = y;
    float depth = im.at(0, deepest)[0];
    if (row.size == 0) {
      EXPECT_GT(depth, .05f);
      continue;
    }
    // An octahedron of size l centred at height 1.5 l: depth l at the centre,
    // its top vertex at 1.5 l + l sqrt(3).
    EXPECT_NEAR(depth, -row.size, 1e-3f);
    EXPECT_NEAR(deepest / 64.f, 1.5f * row.size, 1 / 64.f);
    float top = 1.5f * row.size + row.size * std::sqrt(3.f);
    int crossing = 0;
    for (int y = deepest; y < im.height && im.at(0, y)[0] < 0; ++y) crossing = y;
    EXPECT_NEAR(crossing / 64.f, top, 1 / 32.f);
  }
}

TEST(CityScene, FrozenSignPatterns) {
  CityProbe probe;
  SceneRig& rig = probe.rig();
  rig.set("AQ", -1);
  const Grid signs{{20, 1, 37}, {.5f, 0, 0}, {0, .5f, 0}, 128, 24};
  struct Row {
    float ak;
    bool frozen;
  };
  for (Row row : {Row{0, true}, Row{1, false}}) {
    SCOPED_TRACE(row.ak);
    rig.set("AK", row.ak);
    rig.setTime(1.3f);
    Image a = probe.run(kEmitters, signs);
    rig.setTime(5.7f);
    Image b = probe.run(kEmitters, signs);
    EXPECT_EQ(a.rgba == b.rgba, row.frozen);
  }
}

// The sign pattern's block mask lights 24 of 25 quarter-unit cells, whatever
// the driver does with shift counts outside 0..31. Sampled on the crests of
// the stripes (sin = 1 with the clock at 0), the pattern is the mask itself.
TEST(CityScene, SignBlockMaskDensity) {
  CityProbe probe;
  probe.rig().set("AK", 0);
  const float crest = 3.1415927f / 60, step = 4 * 3.1415927f / 30;
  Image im = probe.run(kSignPattern, {{.1f, crest, 0}, {.26f, 0, 0}, {0, step, 0}, 256, 48});
  int on = 0;
  for (size_t i = 0; i < im.rgba.size(); i += 4) {
    float v = im.rgba[i];
    ASSERT_TRUE(v == 0 || std::fabs(v - 1) < 1e-4f) << v;
    on += v > .5f;
  }
  EXPECT_NEAR(on / float(256 * 48), 24 / 25.f, .015f);
}

// The cover plate with the generated maps: its design's grooves and bars tilt
// the normals of its top face, but nowhere so far that they point down.
// Sampled along two radii, 480 points each, with rain rings at their height.
TEST(CityScene, CoverPlateNormalsFaceUp) {
  CityProbe probe;
  probe.rig().useGeneratedMaps(1024);
  const float top = .03f, cx = -20.25f, cz = -24;
  struct Row {
    const char* name;
    Grid grid;
  };
  const Row rows[] = {
      {"along x", {{cx - .59f, top, cz}, {1.18f / 479, 0, 0}, {0, 0, 0}, 480, 1}},
      {"along z", {{cx, top, cz - .59f}, {0, 0, 1.18f / 479}, {0, 0, 0}, 480, 1}},
  };
  for (float time : {0.f, 1.5f, 3.f}) {
    probe.rig().setTime(time);
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.name) + " at " + std::to_string(time));
      Image n = probe.run(kNormal, row.grid);
      int down = 0;
      float lowest = 1;
      for (int x = 0; x < n.width; ++x) {
        const float* v = n.at(x, 0);
        ASSERT_EQ(v[3], 5) << x;  // the plate's material everywhere on the radii
        down += v[1] < 0;
        lowest = std::min(lowest, v[1]);
      }
      EXPECT_EQ(down, 0) << "lowest normal y " << lowest;
      EXPECT_GT(lowest, .1f);
    }
  }
}

// Full pictures: the crafts show only while AS is not 0, and the sky.
TEST(CityScene, Pictures) {
  SceneRig rig(Scene::City);
  const int w = 64, h = 40;
  // Behind the crafts' flight line, looking along it (-z).
  const Camera chase{{0, 2.5f, -24}, {0, 3.1415927f, 0}, .3f};
  const Camera up{{0, 20, 0}, {1.2f, 0, 0}, .3f};
  const Uniforms crafts{{"AS", -30}, {"AP", .25f}, {"AK", 1}};
  const Case cases[] = {
      {"crafts", crafts, 5, chase, {{"AS", 0}}, 5,
       [&](const Image& with, const Image& without) {
         EXPECT_TRUE(finite(with));
         EXPECT_TRUE(finite(without));
         EXPECT_GT(emitterPixels(with, chase, kFar, {1.5f, 2.8f, 3}), 3);
         EXPECT_EQ(emitterPixels(without, chase, kFar, {1.5f, 2.8f, 3}), 0);
       }},
      {"sky", crafts, 5, up, {}, 0,
       [&](const Image& im, const Image&) {
         int sky = 0;
         for (int y = 0; y < h; ++y)
           for (int x = 0; x < w; ++x) {
             const float* p = im.at(x, y);
             if (p[3] != kFar) continue;
             ++sky;
             auto b = skyColour(rayDirection(up, x, y, w, h));
             for (int k = 0; k < 3; ++k) ASSERT_NEAR(p[k], b[k], 1e-4f * (1 + b[k]));
           }
         EXPECT_GT(sky, w * h / 2);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    runCase(rig, c, w, h, "city");
  }
}

}  // namespace
}  // namespace scenes
