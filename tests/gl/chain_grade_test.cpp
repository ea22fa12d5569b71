// The last two passes: the grade (fades, slide, tone curve, encoding) and the
// edge anti-aliasing to the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "player/gl.h"
#include "player/passes.h"
#include "player/programs.h"
#include "player/stage_view.h"
#include "player/timeline.h"
#include "tests/gl/chain_rig.h"
#include "tests/gl/gl_env.h"

namespace {

using chain::Image;

constexpr int kGradeProgram = 11;
constexpr int kAntiAliasProgram = 12;

// Tone curve and encoding of one linear value, as the grade states them; used
// to bound the slide test, whose exact lookup row depends on noise, and as the
// reference of the stage view.
float encoded(float k) {
  k = std::fmax(k, 0.f);
  float t = std::fmin(std::fmax(k * (2.51f * k + .03f) / (k * (2.43f * k + .59f) + .14f), 0.f), 1.f);
  return std::fmax(1.055f * std::pow(t, .417f) - .055f, 0.f);
}

struct GradeCase {
  const char* name;
  float input;  // linear value of every pixel, all three channels
  float AC, AD;
  float expected;
};

const GradeCase kGradeCases[] = {
    {"linear zero stays black", 0, 0, 0, 0},
    {"linear one", 1, 0, 0, .908f},
    {"saturates above 7.24", 8, 0, 0, 1},
    {"negative clamps to black", -3, 0, 0, 0},
    {"fade to white on black", 0, 0, 1, .908f},
    {"fade to white on bright", 5, 0, 1, .908f},
    {"fade to black", 5, 1, 0, 0},
    {"both fades end at white", 5, 1, 1, .908f},
};

TEST(ChainGrade, FadesAndToneCurve) {
  const unsigned program = chain::buildProgram(kGradeProgram);
  for (const GradeCase& c : kGradeCases) {
    SCOPED_TRACE(c.name);
    const unsigned in = chain::makeTexture(Image(6, 4, {c.input, c.input, c.input, 123}));
    const Image out = chain::draw(program, 6, 4, {in}, {{"AC", c.AC}, {"AD", c.AD}, {"AO", 0}});
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) {
        const float* p = out.at(x, y);
        for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(p[ch], c.expected, 1e-3) << "pixel " << x << "," << y;
        EXPECT_EQ(p[3], 1.f) << "alpha";
      }
    chain::deleteTexture(in);
  }
  chain::deleteProgram(program);
}

// AC = .5 mixes toward black by 1 - .5^2 = .75: the same as a quarter of the
// linear input with no fade, across the whole tone curve.
TEST(ChainGrade, HalfFadeToBlackDarkensByThreeQuarters) {
  const unsigned program = chain::buildProgram(kGradeProgram);
  const float levels[] = {.01f, .1f, .3f, 1, 2.5f, 6, 20, 40};
  Image full(8, 2), quarter(8, 2);
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 2; ++y)
      for (int ch = 0; ch < 3; ++ch) {
        const float v = levels[x] * (1 + .3f * ch);
        full.at(x, y)[ch] = v;
        quarter.at(x, y)[ch] = .25f * v;
      }
  const unsigned a = chain::makeTexture(full), b = chain::makeTexture(quarter);
  const Image faded = chain::draw(program, 8, 2, {a}, {{"AC", .5f}, {"AD", 0}, {"AO", 0}});
  const Image reference = chain::draw(program, 8, 2, {b}, {{"AC", 0}, {"AD", 0}, {"AO", 0}});
  EXPECT_LT(chain::maxDifference(faded, reference), 1e-5f);
  // And it does darken: the fade is not a no-op.
  EXPECT_LT(faded.at(3, 0)[0], .8f);
  chain::deleteTexture(a);
  chain::deleteTexture(b);
  chain::deleteProgram(program);
}

// A positive slide looks the picture up higher: with the linear value equal to
// the row's height, the bottom row shows rows from AO to 2 AO up.
TEST(ChainGrade, SlideLooksUpByTheOffsetPlusColumnJitter) {
  const unsigned program = chain::buildProgram(kGradeProgram);
  const int w = 40, h = 40;
  Image ramp(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int ch = 0; ch < 3; ++ch) ramp.at(x, y)[ch] = (y + .5f) / h;
  const unsigned in = chain::makeTexture(ramp);
  const float slide = .25f;
  const Image out = chain::draw(program, w, h, {in}, {{"AC", 0}, {"AD", 0}, {"AO", slide}}, 3.7f);
  const float lo = encoded((.5f / h) + slide - 1.f / h), hi = encoded((.5f / h) + 2 * slide + 1.f / h);
  bool someColumnJitters = false;
  for (int x = 0; x < w; ++x) {
    const float v = out.at(x, 0)[0];
    EXPECT_GE(v, lo) << "column " << x;
    EXPECT_LE(v, hi) << "column " << x;
    if (v > encoded((.5f / h) + slide + 2.f / h)) someColumnJitters = true;
  }
  EXPECT_TRUE(someColumnJitters);
  chain::deleteTexture(in);
  chain::deleteProgram(program);
}

// AO = -.5 looks the picture up half a screen lower, and a further 0 to .5
// per column: the lower half of the screen reads beyond the bottom edge. The
// clamping wrap mode clamps the coordinate to the edge, where the bilinear
// lookup takes half of the bottom row and half of the black border colour
// (an edge clamp would show the whole row, a border clamp black).
TEST(ChainGrade, SlideDownReadsPastTheBottomEdge) {
  const unsigned program = chain::buildProgram(kGradeProgram);
  const int w = 40, h = 40;
  Image ramp(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int ch = 0; ch < 3; ++ch) ramp.at(x, y)[ch] = .2f + (y + .5f) / h;
  const unsigned in = chain::makeTexture(ramp);
  const Image out = chain::draw(program, w, h, {in}, {{"AC", 0}, {"AD", 0}, {"AO", -.5f}}, 3.7f);
  const float halfEdge = encoded(.5f * (.2f + .5f / h));
  for (int y = 0; y < h / 2; ++y)
    for (int x = 0; x < w; ++x) {
      const float* p = out.at(x, y);
      for (int ch = 0; ch < 3; ++ch) ASSERT_NEAR(p[ch], halfEdge, 1e-4f) << x << "," << y;
      ASSERT_EQ(p[3], 1.f);
    }
  // The top row shows rows from the bottom edge to the middle of the input.
  bool moved = false;
  for (int x = 0; x < w; ++x) {
    const float v = out.at(x, h - 1)[0];
    EXPECT_GE(v, 0.f) << x;
    EXPECT_LE(v, encoded(.2f + .5f + 1.f / h)) << x;
    moved |= v < encoded(.2f + .5f - 1.f / h);
  }
  EXPECT_TRUE(moved);
  chain::deleteTexture(in);
  chain::deleteProgram(program);
}

// The linear stages are shown through the scene's grade program with no fade
// or slide: each texel of the stage's target comes out as the tone curve and
// encoding of its own value (neighbours differ, so a lookup off the texel
// centre or from another texture shows), whatever the fades hold; the fades
// and the active texture unit are left as they were.
TEST(ChainGrade, StageViewIsTheToneCurveOfEachTexel) {
  testgl::ensureContext();
  programs::buildPrograms();
  const int w = 30, h = 17;
  passes::createRenderTargets(w, h);
  const float kInputs[] = {-1, 0, .001f, .01f, .05f, .18f, .5f, 1, 2, 4, 7.5f, 50};
  constexpr int kCount = sizeof kInputs / sizeof kInputs[0];
  Image linear(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int ch = 0; ch < 4; ++ch) linear.at(x, y)[ch] = kInputs[(x + 5 * y + 4 * ch) % kCount];
  const unsigned source = chain::makeTexture(linear);
  GLuint sourceFramebuffer = 0;
  GL_PROC(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)(1, &sourceFramebuffer);
  GL_PROC(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)(GL_READ_FRAMEBUFFER, sourceFramebuffer);
  GL_PROC(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                                 GL_TEXTURE_2D, source, 0);

  const int kLastScene = timeline::sceneCount() - 1;
  const struct {
    int target, scene;
  } kViews[] = {{3, 0}, {4, kLastScene}};
  for (const auto& view : kViews) {
    SCOPED_TRACE("target " + std::to_string(view.target));
    // The stage's picture, copied in through the target's framebuffer.
    GL_PROC(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)(GL_READ_FRAMEBUFFER, sourceFramebuffer);
    GL_PROC(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)(GL_DRAW_FRAMEBUFFER, passes::framebufferName(view.target));
    const GLenum attachment0 = GL_COLOR_ATTACHMENT0;
    GL_PROC(PFNGLDRAWBUFFERSPROC, glDrawBuffers)(1, &attachment0);
    GL_PROC(PFNGLBLITFRAMEBUFFERPROC, glBlitFramebuffer)(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);

    // Fades that would change every pixel, and a texture unit other than 0.
    const GLuint grade = programs::programName(kGradeProgram);
    GL_PROC(PFNGLUSEPROGRAMPROC, glUseProgram)(grade);
    const char* const kFades[] = {"AC", "AD", "AO"};
    const float kFadeValues[] = {.7f, .3f, .2f};
    for (int j = 0; j < 3; ++j)
      GL_PROC(PFNGLUNIFORM1FPROC, glUniform1f)(
          GL_PROC(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)(grade, kFades[j]), kFadeValues[j]);
    GL_PROC(PFNGLACTIVETEXTUREPROC, glActiveTexture)(GL_TEXTURE3);

    const GLuint shown = stage_view::drawThroughGrade(view.target, view.scene, 37.5f);
    std::vector<float> out(size_t(w) * h * 4);
    GL_PROC(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)(GL_FRAMEBUFFER, shown);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_FLOAT, out.data());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int ch = 0; ch < 3; ++ch)
          ASSERT_NEAR(out[(size_t(y) * w + x) * 4 + ch], encoded(linear.at(x, y)[ch]), 1e-4f)
              << "pixel " << x << "," << y << " channel " << ch << " of value " << linear.at(x, y)[ch];

    for (int j = 0; j < 3; ++j) {
      float value = 0;
      GL_PROC(PFNGLGETUNIFORMFVPROC, glGetUniformfv)(
          grade, GL_PROC(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)(grade, kFades[j]), &value);
      EXPECT_EQ(value, kFadeValues[j]) << kFades[j];
    }
    GLint unit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    EXPECT_EQ(unit, GL_TEXTURE3);
  }
  GL_PROC(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)(1, &sourceFramebuffer);
  chain::deleteTexture(source);
}

// A neighbourhood whose luma range is below .083 is returned untouched, in all
// four channels (alpha does not enter the luma).
TEST(ChainAntiAlias, FlatAreaPassesUnchanged) {
  const unsigned program = chain::buildProgram(kAntiAliasProgram);
  const int w = 16, h = 12;
  Image flat(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float* p = flat.at(x, y);
      const float wobble = .03f * std::sin(float(x * 7 + y * 13));
      p[0] = .45f + wobble;
      p[1] = .40f - .5f * wobble;
      p[2] = .50f + wobble;
      p[3] = float((x * 31 + y * 17) % 11) - 3.5f;
    }
  const unsigned in = chain::makeTexture(flat);
  const Image out = chain::draw(program, w, h, {in});
  // The outermost pixels see the clamped border (black) beside them, which is
  // contrast; every pixel inside is returned as read (a bilinear read at the
  // texel centre, exact up to the rasteriser's filter rounding).
  for (int y = 1; y < h - 1; ++y)
    for (int x = 1; x < w - 1; ++x)
      for (int ch = 0; ch < 4; ++ch)
        ASSERT_NEAR(out.at(x, y)[ch], flat.at(x, y)[ch], 1e-5f * std::fmax(1.f, std::fabs(flat.at(x, y)[ch])))
            << x << "," << y << " ch " << ch;
  chain::deleteTexture(in);
  chain::deleteProgram(program);
}

struct EdgeCase {
  const char* name;
  bool (*white)(int x, int y);
};

const EdgeCase kEdges[] = {
    {"vertical step", [](int x, int) { return x >= 12; }},
    {"shallow staircase", [](int x, int y) { return 3 * y > x + 6; }},
};

// A hard black/white edge is softened: pixels with the other colour beside
// them take in-between values; pixels with no other colour in their 3 x 3
// neighbourhood keep theirs exactly.
TEST(ChainAntiAlias, HardEdgeIsSmoothed) {
  const unsigned program = chain::buildProgram(kAntiAliasProgram);
  const int w = 24, h = 24;
  for (const EdgeCase& e : kEdges) {
    SCOPED_TRACE(e.name);
    Image img(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const float v = e.white(x, y) ? 1.f : 0.f;
        float* p = img.at(x, y);
        p[0] = p[1] = p[2] = v;
        p[3] = 1;
      }
    // Whether a pixel differs from a neighbour within the given offsets.
    auto differs = [&](int x, int y, bool diagonals) {
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if ((diagonals || dx == 0 || dy == 0) && e.white(x + dx, y + dy) != e.white(x, y)) return true;
      return false;
    };
    const unsigned in = chain::makeTexture(img);
    const Image out = chain::draw(program, w, h, {in});
    int blended = 0, edgePixels = 0;
    for (int y = 2; y < h - 2; ++y)
      for (int x = 2; x < w - 2; ++x) {
        const float v = out.at(x, y)[0];
        if (differs(x, y, false)) {
          ++edgePixels;
          if (v > .01f && v < .99f) ++blended;
        } else if (!differs(x, y, true)) {
          EXPECT_EQ(v, img.at(x, y)[0]) << "pixel " << x << "," << y << " away from the edge";
        }
      }
    EXPECT_GE(blended, edgePixels / 2) << "of " << edgePixels << " pixels along the edge";
    chain::deleteTexture(in);
  }
  chain::deleteProgram(program);
}

}  // namespace

namespace {

// The anti-aliasing steps written out plainly on the host, with GL's bilinear
// filtering and GL_CLAMP (coordinates clamped to [0, 1], the border colour 0
// blended in at the edge): the reference the shader is compared against.
struct Rgba {
  float c[4];
};

Rgba sampleClamped(const Image& img, float s, float t) {
  s = std::fmin(std::fmax(s, 0.f), 1.f);
  t = std::fmin(std::fmax(t, 0.f), 1.f);
  const float u = s * img.width - .5f, v = t * img.height - .5f;
  const int x0 = int(std::floor(u)), y0 = int(std::floor(v));
  const float a = u - x0, b = v - y0;
  auto texel = [&](int x, int y, int ch) {
    return (x < 0 || y < 0 || x >= img.width || y >= img.height) ? 0.f : img.at(x, y)[ch];
  };
  Rgba r{};
  for (int ch = 0; ch < 4; ++ch)
    r.c[ch] = (1 - b) * ((1 - a) * texel(x0, y0, ch) + a * texel(x0 + 1, y0, ch)) +
              b * ((1 - a) * texel(x0, y0 + 1, ch) + a * texel(x0 + 1, y0 + 1, ch));
  return r;
}

Rgba antiAliasReference(const Image& img, int px, int py) {
  const float rx = 1.f / img.width, ry = 1.f / img.height;
  const float x = (px + .5f) * rx, y = (py + .5f) * ry;
  auto luma = [&](float s, float t) {
    const Rgba c = sampleClamped(img, s, t);
    return .299f * c.c[0] + .587f * c.c[1] + .114f * c.c[2];
  };
  const float M = luma(x, y), up = luma(x, y + ry), right = luma(x + rx, y), down = luma(x, y - ry),
              left = luma(x - rx, y);
  const float maxL = std::fmax(M, std::fmax(std::fmax(up, down), std::fmax(left, right)));
  const float range = maxL - std::fmin(M, std::fmin(std::fmin(up, down), std::fmin(left, right)));
  if (range < std::fmax(.083f, .166f * maxL)) return sampleClamped(img, x, y);
  const float downLeft = luma(x - rx, y - ry), upRight = luma(x + rx, y + ry), downRight = luma(x + rx, y - ry),
              upLeft = luma(x - rx, y + ry);
  const float vertSum = down + up, horSum = left + right, rightCorners = downRight + upRight,
              leftCorners = downLeft + upLeft;
  const float edgeH = std::fabs(leftCorners - 2 * left) + 2 * std::fabs(vertSum - 2 * M) +
                      std::fabs(rightCorners - 2 * right);
  const float edgeV = std::fabs(upLeft + upRight - 2 * up) + 2 * std::fabs(horSum - 2 * M) +
                      std::fabs(downLeft + downRight - 2 * down);
  const bool horizontal = edgeH >= edgeV;
  const float lowLuma = horizontal ? down : left, highLuma = horizontal ? up : right;
  float step = horizontal ? ry : rx;
  const float gradLow = lowLuma - M, gradHigh = highLuma - M;
  const float gradient = std::fmax(std::fabs(gradLow), std::fabs(gradHigh));
  const float subpix =
      std::fmin(std::fmax(std::fabs((2 * (vertSum + horSum) + leftCorners + rightCorners) / 12 - M) / range, 0.f), 1.f);
  float pairSum;
  if (std::fabs(gradHigh) < std::fabs(gradLow)) {
    step = -step;
    pairSum = lowLuma + M;
  } else {
    pairSum = highLuma + M;
  }
  float bx = x, by = y;
  (horizontal ? by : bx) += .5f * step;
  const float ox = horizontal ? rx : 0, oy = horizontal ? 0 : ry;
  float nx = bx - ox, ny = by - oy, qx = bx + ox, qy = by + oy;
  float endN = luma(nx, ny) - pairSum / 2, endP = luma(qx, qy) - pairSum / 2;
  const float gradientScaled = gradient / 4;
  const bool centreBelow = M - pairSum / 2 < 0;
  const float subpixBlend = subpix * subpix * (3 - 2 * subpix);
  const float multipliers[4] = {1.5f, 2, 4, 12};
  for (int i = 0; i < 4; ++i) {
    const bool doneN = std::fabs(endN) >= gradientScaled, doneP = std::fabs(endP) >= gradientScaled;
    if (doneN && doneP) break;
    if (!doneN) nx -= ox * multipliers[i], ny -= oy * multipliers[i];
    if (!doneP) qx += ox * multipliers[i], qy += oy * multipliers[i];
    if (i < 3) {
      if (!doneN) endN = luma(nx, ny) - pairSum / 2;
      if (!doneP) endP = luma(qx, qy) - pairSum / 2;
    }
  }
  const float dstN = horizontal ? x - nx : y - ny, dstP = horizontal ? qx - x : qy - y;
  const bool goodSpan = ((dstN < dstP ? endN : endP) < 0) != centreBelow;
  const float edgeOffset = goodSpan ? .5f - std::fmin(dstN, dstP) / (dstN + dstP) : 0;
  const float final = std::fmax(edgeOffset, subpixBlend * subpixBlend * .75f);
  return horizontal ? sampleClamped(img, x, y + final * step) : sampleClamped(img, x + final * step, y);
}

// A picture with round, slanted and thin features in several colours and
// grey levels, compared pixel by pixel with the reference.
TEST(ChainAntiAlias, MatchesTheStepsWrittenOut) {
  const unsigned program = chain::buildProgram(kAntiAliasProgram);
  const int w = 40, h = 32;
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float* p = img.at(x, y);
      const float dx = x - 14.3f, dy = y - 15.6f;
      const bool disc = dx * dx + dy * dy < 60;
      const bool slope = 5 * x + 2 * y > 150 && 5 * x + 2 * y < 175;
      const bool thin = y == 4 && x > 3 && x < 30;
      p[0] = disc ? .9f : slope ? .2f : thin ? 1.f : .05f;
      p[1] = disc ? .7f : slope ? .8f : thin ? 1.f : .05f;
      p[2] = disc ? .2f : slope ? .9f : thin ? 1.f : .1f;
      p[3] = 1;
    }
  const unsigned in = chain::makeTexture(img);
  const Image out = chain::draw(program, w, h, {in});
  int changed = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Rgba ref = antiAliasReference(img, x, y);
      for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(out.at(x, y)[ch], ref.c[ch], 2e-3f) << x << "," << y << " ch " << ch;
      if (std::fabs(ref.c[0] - img.at(x, y)[0]) > .01f) ++changed;
    }
  EXPECT_GT(changed, 40);  // the picture has edges to work on
  chain::deleteTexture(in);
  chain::deleteProgram(program);
}

}  // namespace
