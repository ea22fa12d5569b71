// The lens pass (program 4: drops, text screen, haze) and the copy pass
// (program 14) that the tunnel scenes use instead.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/gl/chain_rig.h"

namespace {

using chain::Image;

constexpr int kLensProgram = 4;
constexpr int kCopyProgram = 14;

// The copy writes exactly what it reads, the distance channel included.
TEST(ChainLens, CopyPassIsExact) {
  const unsigned program = chain::buildProgram(kCopyProgram);
  const int w = 20, h = 14;
  Image scene(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int ch = 0; ch < 4; ++ch) scene.at(x, y)[ch] = std::sin(float(x * 3 + y * 5 + ch)) * 70.f + (ch == 3) * 400.f;
  const unsigned in = chain::makeTexture(scene);
  const unsigned busy = chain::makeTexture(Image(3, 3, {.7f, .5f, .9f, 1}), chain::Wrap::Repeat);
  const Image out = chain::draw(program, w, h, {in, busy, busy},
                                {{"AQ", 2}, {"AJ", 0}, {"AG", 1}, {"AN", 1}, {"AI", 1}}, 13.5f);
  EXPECT_EQ(chain::maxDifference(out, scene), 0.f);
  chain::deleteTexture(in);
  chain::deleteTexture(busy);
  chain::deleteProgram(program);
}

// A fixture for program 4: a camera at z = -30 looking along +z at the
// screen window (plane z = -24, centred on x = -20.25, AJ = -1: heights -1 to
// 1, one unit wide), a flat scene colour, a drop/haze map of zeros (no drops,
// no haze) and a text texture whose pages are chosen per case.
class ChainLensScreen : public ::testing::Test {
 protected:
  static constexpr int kSize = 32;
  void SetUp() override {
    program_ = chain::buildProgram(kLensProgram);
    camera_.matrix[12] = -20.25f;
    camera_.matrix[13] = 0;
    camera_.matrix[14] = -30;
    camera_.aperture = {.25f, .25f};
  }
  void TearDown() override { chain::deleteProgram(program_); }

  // Renders with the scene at `distance` and page `page` of the text lit
  // everywhere (the other pages dark).
  Image render(float AQ, int page, float distance, const std::array<float, 4>& lensMap = {0, 0, 0, 0}) {
    const unsigned scene = chain::makeTexture(Image(kSize, kSize, {kScene[0], kScene[1], kScene[2], distance}));
    const unsigned map = chain::makeTexture(Image(4, 4, lensMap), chain::Wrap::Repeat);
    std::array<float, 4> text{0, 0, 0, 0};
    text[page] = 1;
    const unsigned pages = chain::makeTexture(Image(40, 40, text), chain::Wrap::Repeat);
    Image out = chain::draw(program_, kSize, kSize, {scene, map, pages},
                            {{"AQ", AQ}, {"AJ", -1}, {"AG", 0}, {"AN", 0}, {"AI", 0}}, 0, camera_);
    chain::deleteTexture(scene);
    chain::deleteTexture(map);
    chain::deleteTexture(pages);
    return out;
  }

  static constexpr float kScene[3] = {.1f, .2f, .3f};
  unsigned program_ = 0;
  chain::Camera camera_;
};

struct ScreenCase {
  const char* name;
  float AQ;
  int page;        // the page that holds text
  float distance;  // of the scene surface along the ray (the plane is 6 away)
  bool shown;
};

const ScreenCase kScreenCases[] = {
    {"AQ in (0, 1) shows page 0", .5f, 0, 400, true},
    {"AQ in (0, 1) does not show page 1", .5f, 1, 400, false},
    {"AQ 1.5 shows page 1", 1.5f, 1, 400, true},
    {"AQ 3 shows page 3", 3, 3, 400, true},
    {"AQ 3 does not show page 0", 3, 0, 400, false},
    {"AQ 0 shows nothing", 0, 0, 400, false},
    {"negative AQ shows nothing", -1, 0, 400, false},
    {"a surface nearer than the plane hides the text", .5f, 0, 5, false},
    {"a surface beyond the plane does not", .5f, 0, 7, true},
};

// The screen adds (1, 2, 1.5) times the page (no flicker at AN = 0) inside
// the window; outside it the scene is untouched.
TEST_F(ChainLensScreen, PageSelectionAndOcclusion) {
  for (const ScreenCase& c : kScreenCases) {
    SCOPED_TRACE(c.name);
    const Image out = render(c.AQ, c.page, c.distance);
    const float add[3] = {1, 2, 1.5f};
    const float* centre = out.at(kSize / 2, kSize / 2);
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(centre[ch], kScene[ch] + (c.shown ? add[ch] : 0), 2e-3f);
    EXPECT_EQ(centre[3], c.distance);
    // The window is one unit wide: at the plane the view is three units wide,
    // so the left and right columns of the picture lie outside it.
    for (int y = 0; y < kSize; ++y)
      for (int x : {0, kSize - 1})
        for (int ch = 0; ch < 3; ++ch) ASSERT_NEAR(out.at(x, y)[ch], kScene[ch], 2e-3f) << x << "," << y;
  }
}

struct WindowCase {
  float AJ;
  float left, right, bottom, top;  // world extents of the window in the plane z = -24
};

// The window's extents follow AJ: at -2 it spans heights -2 to 0 and is one
// unit wide; at 0 it spans 0 to 2 and is three units wide (scale .333).
const WindowCase kWindows[] = {
    {-2, -20.75f, -19.75f, -2, 0},
    {0, -20.25f - .5f / .333f, -20.25f + .5f / .333f, 0, 2},
};

TEST_F(ChainLensScreen, WindowExtentsFollowAJ) {
  // A wider view: six units across at the plane, 1/16 unit per pixel.
  const int size = 96;
  chain::Camera wide = camera_;
  wide.aperture = {.5f, .5f};
  const unsigned scene = chain::makeTexture(Image(size, size, {0, 0, 0, 400}));
  const unsigned map = chain::makeTexture(Image(4, 4), chain::Wrap::Repeat);
  const unsigned pages = chain::makeTexture(Image(40, 40, {1, 0, 0, 0}), chain::Wrap::Repeat);
  for (const WindowCase& c : kWindows) {
    SCOPED_TRACE("AJ " + std::to_string(c.AJ));
    wide.matrix[13] = c.bottom + 1;  // the window's middle height in the middle of the view
    const Image out = chain::draw(program_, size, size, {scene, map, pages},
                                  {{"AQ", .5f}, {"AJ", c.AJ}, {"AG", 0}, {"AN", 0}, {"AI", 0}}, 0, wide);
    // World position at the plane of a pixel centre (the rays spread 6 * .5 units per half view).
    auto world = [&](int i, float centre) { return centre + 6 * .5f * (2 * (i + .5f) / size - 1); };
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        if (out.at(x, y)[1] < 1) continue;  // the screen adds 2 to green
        left = std::fmin(left, world(x, -20.25f));
        right = std::fmax(right, world(x, -20.25f));
        bottom = std::fmin(bottom, world(y, wide.matrix[13]));
        top = std::fmax(top, world(y, wide.matrix[13]));
      }
    const float pixel = 6.f / size;
    EXPECT_NEAR(left, c.left, pixel);
    EXPECT_NEAR(right, c.right, pixel);
    EXPECT_NEAR(bottom, c.bottom, pixel);
    EXPECT_NEAR(top, c.top, pixel);
  }
  chain::deleteTexture(scene);
  chain::deleteTexture(map);
  chain::deleteTexture(pages);
}

// The flicker AN dims blocks of the screen by noise; above 4 the whole screen
// fades too, to nothing at 5.
TEST_F(ChainLensScreen, FlickerFadesTheScreenOutAtFive) {
  struct Row {
    float AN;
    float least, most;  // bounds of the tint's green over the window (full: 2)
  };
  for (Row row : {Row{0, 2, 2}, Row{4.5f, 0, 1}, Row{5, 0, 0}, Row{6, 0, 0}}) {
    SCOPED_TRACE("AN " + std::to_string(row.AN));
    const unsigned scene = chain::makeTexture(Image(kSize, kSize, {kScene[0], kScene[1], kScene[2], 400}));
    const unsigned map = chain::makeTexture(Image(4, 4), chain::Wrap::Repeat);
    const unsigned pages = chain::makeTexture(Image(40, 40, {1, 0, 0, 0}), chain::Wrap::Repeat);
    const Image out = chain::draw(program_, kSize, kSize, {scene, map, pages},
                                  {{"AQ", .5f}, {"AJ", -1}, {"AG", 0}, {"AN", row.AN}, {"AI", 0}}, 7.25f, camera_);
    float least = 1e9f, most = -1e9f;
    // Inside the window: one unit wide and two high in a view three units across.
    for (int y = kSize / 6 + 1; y < kSize * 5 / 6 - 1; ++y)
      for (int x = kSize / 3 + 1; x < kSize * 2 / 3 - 1; ++x) {
        const float g = out.at(x, y)[1] - kScene[1];
        least = std::fmin(least, g);
        most = std::fmax(most, g);
      }
    EXPECT_GE(least, row.least - 2e-3f);
    EXPECT_LE(most, row.most + 2e-3f);
    if (row.most > 0) {
      EXPECT_GT(most, row.most / 4);
    }
    chain::deleteTexture(scene);
    chain::deleteTexture(map);
    chain::deleteTexture(pages);
  }
}

struct HazeCase {
  float distance;
  float value;  // HSV value of the grey .2 after the haze
};

// With the haze noise at 1 everywhere and a level view, each layer applies by
// its distance band: beyond 100 all three (e = .8275), at 30 layer 2 half and
// layer 3 fully (e = .7525), at 5 only half of layer 3 (e = .35). The value v
// becomes mix(v, 1 - v, .25 e).
const HazeCase kHaze[] = {
    {400, .2f + .6f * .25f * .8275f},
    {30, .2f + .6f * .25f * .7525f},
    {5, .2f + .6f * .25f * .35f},
};

TEST_F(ChainLensScreen, HazeLayersByDistance) {
  for (const HazeCase& c : kHaze) {
    SCOPED_TRACE("distance " + std::to_string(c.distance));
    const unsigned scene = chain::makeTexture(Image(kSize, kSize, {.2f, .2f, .2f, c.distance}));
    const unsigned map = chain::makeTexture(Image(4, 4, {0, 0, 0, 1}), chain::Wrap::Repeat);
    const unsigned pages = chain::makeTexture(Image(4, 4), chain::Wrap::Repeat);
    const Image out = chain::draw(program_, kSize, kSize, {scene, map, pages}, {{"AQ", 0}}, 2.5f, camera_);
    for (int y = 0; y < kSize; y += 5)
      for (int x = 0; x < kSize; x += 5)
        for (int ch = 0; ch < 3; ++ch) ASSERT_NEAR(out.at(x, y)[ch], c.value, 1e-3f) << x << "," << y;
    chain::deleteTexture(scene);
    chain::deleteTexture(map);
    chain::deleteTexture(pages);
  }
}

// Where the drop map has no trail (x or z is 0) the scene is read exactly at
// the pixel: a detailed picture comes through unshifted.
TEST_F(ChainLensScreen, NoDropNoDisplacement) {
  Image detail(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      float* p = detail.at(x, y);
      p[0] = float((x * 7 + y * 3) % 5) * .2f;
      p[1] = float((x + y * 11) % 7) * .1f;
      p[2] = float(x % 3) * .3f;
      p[3] = 400;
    }
  const unsigned scene = chain::makeTexture(detail);
  const unsigned pages = chain::makeTexture(Image(4, 4), chain::Wrap::Repeat);
  for (std::array<float, 4> map : {std::array<float, 4>{0, .6f, .9f, 0}, std::array<float, 4>{.8f, .6f, 0, 0}}) {
    const unsigned lens = chain::makeTexture(Image(4, 4, map), chain::Wrap::Repeat);
    const Image out = chain::draw(program_, kSize, kSize, {scene, lens, pages}, {{"AQ", 0}}, 19.f, camera_);
    EXPECT_LT(chain::maxDifference(out, detail), 1e-5f);
    chain::deleteTexture(lens);
  }
  chain::deleteTexture(scene);
  chain::deleteTexture(pages);
}

// A drop whose strength rises across the screen refracts the picture along
// that slope: the scene is read at uv + .25 normalize(dFdx(mask), dFdy(mask),
// y^2 + .2).xy. With the drop map one texel per pixel (a square picture at
// time 0), phase .5 and the strength squared rising linearly, the mask slope
// is constant; a scene that is a ramp along the same axis shows the shift.
TEST_F(ChainLensScreen, DropRefractsAlongItsSlope) {
  const float dropRandom = .00125f;  // phase = clamp(fract(100 y) * 4) = .5
  const float phase = std::fmin(std::fmax((100 * dropRandom - std::floor(100 * dropRandom)) * 4, 0.f), 1.f);
  const float s = phase / .9f, fadeIn = s * s * (3 - 2 * s);  // smoothstep(0, .9, phase); the fade-out is 1
  const unsigned pages = chain::makeTexture(Image(4, 4), chain::Wrap::Repeat);
  for (int axis = 0; axis < 2; ++axis) {
    SCOPED_TRACE(axis == 0 ? "slope along x" : "slope along y");
    Image drops(kSize, kSize), ramp(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const float along = float(axis == 0 ? x : y);
        float* d = drops.at(x, y);
        d[0] = 1;                                  // trail reaches the pixel
        d[1] = dropRandom;
        d[2] = std::sqrt((along + .5f) / kSize);  // strength, squared in the mask
        d[3] = 0;                                  // no haze
        float* r = ramp.at(x, y);
        r[0] = r[1] = r[2] = (along + .5f) / kSize;
        r[3] = 400;
      }
    const unsigned lens = chain::makeTexture(drops, chain::Wrap::Repeat);
    const unsigned scene = chain::makeTexture(ramp);
    const Image out = chain::draw(program_, kSize, kSize, {scene, lens, pages}, {{"AQ", 0}}, 0, camera_);
    const float slope = fadeIn / kSize;  // mask change per pixel
    const float z = dropRandom * dropRandom + .2f;
    const float shift = .25f * slope / std::sqrt(slope * slope + z * z);  // in texture units
    EXPECT_GT(shift * kSize, .5f);  // more than half a pixel: the test can see it
    for (int y = 2; y < kSize - 2; ++y)
      for (int x = 2; x < kSize - 2; ++x) {
        const float along = float(axis == 0 ? x : y);
        ASSERT_NEAR(out.at(x, y)[0], (along + .5f) / kSize + shift, 2e-3f) << x << "," << y;
      }
    chain::deleteTexture(lens);
    chain::deleteTexture(scene);
  }
  chain::deleteTexture(pages);
}

}  // namespace
