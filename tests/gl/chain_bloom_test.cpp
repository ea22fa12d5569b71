// The bloom chain, run through the real pass graph: downsample, the four
// blur programs and the composite with the lens dirt.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "player/gl.h"
#include "player/passes.h"
#include "player/programs.h"
#include "tests/gl/chain_rig.h"
#include "tests/gl/gl_env.h"

namespace {

// Scene 0 with every track value 0: the bloom passes read none of them.
const timeline::SceneState kNoTracks = [] {
  timeline::SceneState state;
  state.scene = 0;
  return state;
}();

using chain::Image;

// Textures of the pass graph that these tests fill or read.
constexpr int kDirtTexture = 0;       // render target 0
constexpr int kCompositeTexture = 8;  // render target 3
constexpr int kLensTexture = 9;       // render target 4, the chain's input
constexpr int kLevel1 = 10, kLevel1Partner = 11;

void upload(int texture, const Image& image) {
  gl::core11.bindTexture(GL_TEXTURE_2D, passes::textureName(texture));
  gl::core11.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, image.width, image.height, 0, GL_RGBA, GL_FLOAT,
                        image.rgba.data());
}

Image readBack(int texture, int width, int height) {
  Image out(width, height);
  testgl::readTexture(passes::textureName(texture), width, height, out.rgba.data());
  return out;
}

class ChainBloom : public ::testing::Test {
 protected:
  void SetUp() override {
    testgl::ensureContext();
    programs::buildPrograms();
  }
  void createTargets(int width, int height) {
    width_ = width;
    height_ = height;
    passes::createRenderTargets(width, height);
  }
  // Passes 5 to 25: four levels of downsample and blur, then the composite.
  Image runChain() {
    for (int pass = 5; pass <= 25; ++pass) passes::runPass(pass, passes::Rule::Frame, 0, kNoTracks);
    return readBack(kCompositeTexture, width_, height_);
  }
  int width_ = 0, height_ = 0;
};

// Each blur pass gains 1.002 (the weights' sum), so with no border in reach
// the levels carry 1.002^4, ^8, ^12 and ^16.
struct Glows {
  float first, second;
};
Glows uniformGlows() {
  const double l1 = std::pow(1.002, 4), l2 = std::pow(1.002, 8), l3 = std::pow(1.002, 12), l4 = std::pow(1.002, 16);
  return {float((.5 * l1 + .36 * l2 + .18 * l3 + l4) / 2.2), float((l1 + .48 * l2 + .18 * l3 + l4) / 3.2)};
}

struct DirtCase {
  const char* name;
  float dirt[3];
  // Per channel: the share of the second glow image in the result (0: the
  // fixed 15 % glow only, 1: the second glow image alone).
  float secondShare[3];
};

const DirtCase kDirtCases[] = {
    {"black dirt", {0, 0, 0}, {0, 0, 0}},
    {"dirt of 5 or more is the second glow alone", {5, 12, 0}, {1, 1, 0}},
    {"dirt below 5 mixes in proportion", {2.5f, 0, 1}, {.5f, 0, .2f}},
    {"negative dirt clamps to none", {-4, 0, 0}, {0, 0, 0}},
};

// A uniform picture of 1 with no border in reach (the chain's textures set to
// repeat for this test) comes out at about .992, or toward the second glow
// image where the dirt is bright; the distance channel passes unchanged.
TEST_F(ChainBloom, UniformInputThroughTheComposite) {
  createTargets(48, 40);
  for (int t = kLensTexture; t <= 17; ++t) {
    gl::core11.bindTexture(GL_TEXTURE_2D, passes::textureName(t));
    gl::core11.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl::core11.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  }
  Image lens(width_, height_, {1, 1, 1, 0});
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) lens.at(x, y)[3] = 3.25f + x + 100.f * y;  // ray distance

  const Glows g = uniformGlows();
  const float fixedGlow = 1 + (g.first - 1) * .15f;
  EXPECT_NEAR(fixedGlow, .992f, 5e-4f);
  for (const DirtCase& c : kDirtCases) {
    SCOPED_TRACE(c.name);
    upload(kLensTexture, lens);
    upload(kDirtTexture, Image(width_, height_, {c.dirt[0], c.dirt[1], c.dirt[2], 1}));
    const Image out = runChain();
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        const float* p = out.at(x, y);
        for (int ch = 0; ch < 3; ++ch)
          ASSERT_NEAR(p[ch], fixedGlow + (g.second - fixedGlow) * c.secondShare[ch], 2e-5f)
              << "pixel " << x << "," << y << " channel " << ch;
        ASSERT_EQ(p[3], lens.at(x, y)[3]) << "distance at " << x << "," << y;
      }
  }
}

// The downsample is the exact mean of the 2 x 2 texels under each output
// pixel; with odd sizes the last source column and row are never read.
TEST_F(ChainBloom, DownsampleIsTheExactMeanInsideItsSource) {
  createTargets(37, 23);  // level 1 is 18 x 11
  const float poison = 1e6f;
  Image src(37, 23);
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 37; ++x)
      for (int ch = 0; ch < 4; ++ch)
        src.at(x, y)[ch] = (x == 36 || y == 22) ? poison : std::fmod(x * 0.37f + y * 1.91f + ch * 0.53f, 3.f) - 1;
  upload(kLensTexture, src);
  passes::runPass(5, passes::Rule::Frame, 0, kNoTracks);
  const Image out = readBack(kLevel1, 18, 11);
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 18; ++x)
      for (int ch = 0; ch < 4; ++ch) {
        const float mean = .25f * (src.at(2 * x, 2 * y)[ch] + src.at(2 * x + 1, 2 * y)[ch] +
                                   src.at(2 * x, 2 * y + 1)[ch] + src.at(2 * x + 1, 2 * y + 1)[ch]);
        ASSERT_NEAR(out.at(x, y)[ch], mean, 1e-6f) << "pixel " << x << "," << y << " channel " << ch;
      }
}

struct BlurCase {
  int pass;
  int input, output;  // textures
  int dx, dy;         // direction
  int spacing;        // texels between taps
};

const BlurCase kBlurs[] = {
    {6, kLevel1, kLevel1Partner, 1, 0, 2},
    {7, kLevel1Partner, kLevel1, 0, 1, 2},
    {8, kLevel1, kLevel1Partner, 1, 0, 3},
    {9, kLevel1Partner, kLevel1, 0, 1, 3},
};

// One bright texel spreads into seven taps along the pass's direction at its
// spacing, with the weights .021, .086, .232, .324, .232, .086, .021.
TEST_F(ChainBloom, BlurImpulseResponse) {
  createTargets(48, 40);  // level 1 is 24 x 20
  const int w = 24, h = 20, cx = 12, cy = 10;
  const float weights[7] = {.021f, .086f, .232f, .324f, .232f, .086f, .021f};
  for (const BlurCase& b : kBlurs) {
    SCOPED_TRACE("pass " + std::to_string(b.pass));
    Image impulse(w, h);
    for (int ch = 0; ch < 4; ++ch) impulse.at(cx, cy)[ch] = 1;
    upload(b.input, impulse);
    passes::runPass(b.pass, passes::Rule::Frame, 0, kNoTracks);
    const Image out = readBack(b.output, w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        float expected = 0;
        for (int k = -3; k <= 3; ++k)
          if (x == cx - k * b.spacing * b.dx && y == cy - k * b.spacing * b.dy) expected = weights[k + 3];
        for (int ch = 0; ch < 4; ++ch)
          ASSERT_NEAR(out.at(x, y)[ch], expected, 1e-5f) << "pixel " << x << "," << y;
      }
  }
}

}  // namespace
