// The precalculated textures on Mesa: the material maps and the text texture
// as the player's own pass code draws them (one shared run of the 1024 x 1024
// generator), and the generator, text and lens dirt programs over small
// targets with chosen sizes, tables or pixel offsets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "content/font_text.h"
#include "player/gl.h"
#include "player/passes.h"
#include "player/programs.h"
#include "player/timeline.h"
#include "tests/gl/gl_env.h"
#include "tests/host/font_text_reference.h"

namespace {

using Image = std::vector<float>;  // RGBA floats, bottom row first

// ---------------------------------------------------------------------------
// Drawing single programs over small targets.

std::string programText(int k) {
  std::string s(size_t(programs::programSourceLength(k)) + 1, '\0');
  programs::programSource(k, s.data(), int(s.size()));
  s.resize(s.size() - 1);
  return s;
}

GLuint buildSource(const std::string& source) {
  const char* text = source.c_str();
  const GLuint program = GL_PROC(PFNGLCREATESHADERPROGRAMVPROC, glCreateShaderProgramv)(GL_FRAGMENT_SHADER, 1, &text);
  GLint linked = 0;
  GL_PROC(PFNGLGETPROGRAMIVPROC, glGetProgramiv)(program, GL_LINK_STATUS, &linked);
  char log[4096] = {};
  GL_PROC(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)(program, sizeof log, nullptr, log);
  EXPECT_EQ(linked, GL_TRUE) << log;
  return program;
}

GLint location(GLuint program, const char* name) {
  return GL_PROC(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)(program, name);
}

// Draws `program` once over a width x height target with `attachments` RGBA32F
// colour attachments, with `Y` = (yx, yy); `setup` uploads further uniforms.
std::vector<Image> draw(GLuint program, int width, int height, int attachments, float yx, float yy,
                        const std::function<void(GLuint)>& setup = {}) {
  GLuint fbo = 0, textures[6] = {};
  GL_PROC(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)(1, &fbo);
  GL_PROC(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)(GL_FRAMEBUFFER, fbo);
  glGenTextures(attachments, textures);
  GLenum buffers[6];
  for (int j = 0; j < attachments; ++j) {
    glBindTexture(GL_TEXTURE_2D, textures[j]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    GL_PROC(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + j,
                                                                   GL_TEXTURE_2D, textures[j], 0);
    buffers[j] = GL_COLOR_ATTACHMENT0 + j;
  }
  GL_PROC(PFNGLDRAWBUFFERSPROC, glDrawBuffers)(attachments, buffers);
  glViewport(0, 0, width, height);
  GL_PROC(PFNGLUSEPROGRAMPROC, glUseProgram)(program);
  GL_PROC(PFNGLUNIFORM2FPROC, glUniform2f)(location(program, "Y"), yx, yy);
  if (setup) setup(program);
  glRecti(-1, -1, 1, 1);
  std::vector<Image> out(size_t(attachments), Image(size_t(width) * size_t(height) * 4));
  for (int j = 0; j < attachments; ++j) {
    glReadBuffer(GL_COLOR_ATTACHMENT0 + j);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, out[size_t(j)].data());
  }
  GL_PROC(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)(GL_FRAMEBUFFER, 0);
  GL_PROC(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)(1, &fbo);
  glDeleteTextures(attachments, textures);
  GL_PROC(PFNGLDELETEPROGRAMPROC, glDeleteProgram)(program);
  return out;
}

float at(const Image& image, int width, int x, int y, int channel) {
  return image[(size_t(y) * size_t(width) + size_t(x)) * 4 + size_t(channel)];
}

// The precalculation passes as the player runs them: programs, targets at the
// screen size the other tests expect, and one pass at a time, each run at most
// once per process (the 1024 x 1024 generator is the slow one).

constexpr int kMap = 1024, kText = 400;

const timeline::SceneState& preparePasses() {
  static const timeline::SceneState state = [] {
    testgl::ensureContext();
    programs::buildPrograms();
    passes::createRenderTargets(1280, 720);
    int s = 0;
    float local = 0;
    timeline::selectScene(0.0f, s, local);
    timeline::SceneState st;
    timeline::evaluateScene(s, local, 1280, 720, st);
    return st;
  }();
  return state;
}

// Material maps Z[0]..Z[5] as pass 1 draws them, kMap x kMap each.
const std::vector<Image>& materialMaps() {
  static const std::vector<Image> maps = [] {
    passes::runPass(1, passes::Rule::Precalculation, 0.0f, preparePasses());
    std::vector<Image> m;
    for (int k = 0; k < 6; ++k) {
      m.emplace_back(size_t(kMap) * kMap * 4);
      testgl::readTexture(passes::textureName(1 + k), kMap, kMap, m.back().data());
    }
    return m;
  }();
  return maps;
}

// The text texture as pass 2 draws it, kText x kText.
const Image& textTexture() {
  static const Image text = [] {
    passes::runPass(2, passes::Rule::Precalculation, 0.0f, preparePasses());
    Image t(size_t(kText) * kText * 4);
    testgl::readTexture(passes::textureName(7), kText, kText, t.data());
    return t;
  }();
  return text;
}

// Mean absolute difference between two columns of a map over the given channels.
double columnDifference(const Image& map, int a, int b, const std::vector<int>& channels) {
  double sum = 0;
  for (int y = 0; y < kMap; ++y)
    for (int c : channels) sum += std::fabs(at(map, kMap, a, y, c) - at(map, kMap, b, y, c));
  return sum / kMap;
}

TEST(PrecalculationPasses, MaterialMapsShowTheirStatedEdgesAndEmptyTexels) {
  const std::vector<Image>& maps = materialMaps();

  // The tileable maps join across the left and right edges as smoothly as any
  // two neighbouring columns (the exact period is checked at a small size).
  struct Seam {
    int map;
    std::vector<int> channels;
  };
  for (const Seam& s : {Seam{0, {0, 1, 2, 3}}, Seam{1, {0, 1, 2}}, Seam{3, {0, 1, 2, 3}}}) {
    const double seam = columnDifference(maps[size_t(s.map)], kMap - 1, 0, s.channels);
    const double inside = columnDifference(maps[size_t(s.map)], kMap - 2, kMap - 1, s.channels);
    EXPECT_LT(seam, 2 * inside + 1e-6) << "map " << s.map;
  }

  // Z[1].w: 0 along the bottom edge; mostly 1 along the top.
  const Image& ripple = maps[1];
  int topOnes = 0;
  for (int x = 0; x < kMap; ++x) {
    EXPECT_EQ(at(ripple, kMap, x, 0, 3), 0.0f) << x;
    topOnes += at(ripple, kMap, x, kMap - 1, 3) == 1.0f;
  }
  EXPECT_GT(topOnes, kMap / 2);

  // Z[5].w: 0 outside radius .9, and the plate is there inside it.
  const Image& plate = maps[5];
  int inside = 0, insideSet = 0;
  for (int y = 0; y < kMap; ++y)
    for (int x = 0; x < kMap; ++x) {
      const float dx = 2 * (x + .5f) / kMap - 1, dy = 2 * (y + .5f) / kMap - 1;
      const float r = std::sqrt(dx * dx + dy * dy), w = at(plate, kMap, x, y, 3);
      if (r > .9001f) {
        ASSERT_EQ(w, 0.0f) << x << " " << y;
      } else if (r < .8999f) {
        ++inside;
        insideSet += w != 0;
      }
    }
  EXPECT_GT(insideSet, inside * 9 / 10);
  // The bars alternate as one checkerboard through all four quadrants (cell
  // index remainders are floored), so the relief is its own mirror image left
  // to right; a truncating remainder would break this for odd negative cells.
  for (int y = 0; y < kMap; ++y)
    for (int x = 0; x < kMap / 2; ++x)
      ASSERT_NEAR(at(plate, kMap, x, y, 3), at(plate, kMap, kMap - 1 - x, y, 3), 1e-5f) << x << " " << y;

  // In the plate's two outer grooves g is -1, and the general lowering by .3
  // makes it -1.3: the relief is -.013 and z = clamp(.23 + x), with x the
  // extrapolated colour parameter.
  int groove = 0;
  for (int y = 0; y < kMap; ++y)
    for (int x = 0; x < kMap; ++x) {
      const float dx = 2 * (x + .5f) / kMap - 1, dy = 2 * (y + .5f) / kMap - 1;
      const float r = std::sqrt(dx * dx + dy * dy);
      if (!((r > .76f && r < .80f) || (r > .84f && r < .87f))) continue;
      ++groove;
      ASSERT_NEAR(at(plate, kMap, x, y, 3), -.013f, 1e-6f) << x << " " << y;
      const float z = std::fmin(std::fmax(.23f + at(plate, kMap, x, y, 0), 0.f), 1.f);
      ASSERT_NEAR(at(plate, kMap, x, y, 2), z, 1e-5f) << x << " " << y;
    }
  EXPECT_GT(groove, 10000);

  // Z[2]: x is a whole number of hundredths; where no spot lies above a texel
  // (x = 0) its drop random and strength are 0 too. Both kinds occur.
  const Image& drops = maps[2];
  int empty = 0, trails = 0;
  for (int y = 0; y < kMap; ++y)
    for (int x = 0; x < kMap; ++x) {
      const float s = at(drops, kMap, x, y, 0);
      ASSERT_NEAR(s * 100, std::round(s * 100), 1e-3) << x << " " << y;
      if (s == 0) {
        ++empty;
        ASSERT_EQ(at(drops, kMap, x, y, 1), 0.0f) << x << " " << y;
        ASSERT_EQ(at(drops, kMap, x, y, 2), 0.0f) << x << " " << y;
      } else {
        ++trails;
      }
    }
  EXPECT_GT(empty, 0);
  EXPECT_GT(trails, 0);

  // Z[4].z is unused by every reader; the generator writes it as 0.
  for (size_t k = 2; k < maps[4].size(); k += 4) ASSERT_EQ(maps[4][k], 0.0f) << k / 4;
}

TEST(PrecalculationPasses, TextTextureIsTheDemoFontAndPagesWithEmptySpacing) {
  const Image& text = textTexture();
  for (int y = 0; y < kText; ++y)
    for (int x = 0; x < kText; ++x)
      for (int page = 0; page < 4; ++page) {
        const float v = at(text, kText, x, y, page);
        ASSERT_EQ(v, fonttext_reference::texelLit(FontTable, TextGrid, page, x, y) ? 1.0f : 0.0f)
            << "page " << page << " texel " << x << " " << y;
        // The fifth tile column (texels 40-49 of a cell) and row (32-39) stay empty.
        if (x % 50 >= 40 || y % 40 >= 32) {
          ASSERT_EQ(v, 0.0f) << "spacing at " << x << " " << y;
        }
      }
}

// ---------------------------------------------------------------------------
// Texture generator at a small size: with Y = 16 x 16 over a 32 x 32 target,
// a runs from 0 to 2, so texel (x + 16, y) is the point a + (1, 0).

TEST(TextureGenerator, TileableMapsRepeatWithPeriodOneAndThePlainOnesDoNot) {
  testgl::ensureContext();
  const std::vector<Image> maps = draw(buildSource(programText(1)), 32, 32, 6, 16, 16);
  struct Case {
    int map;
    std::vector<int> channels;
  };
  for (const Case& c : {Case{0, {0, 1, 2, 3}}, Case{1, {0, 1, 2}}, Case{3, {0, 1, 2, 3}}}) {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        for (int ch : c.channels) {
          const float v = at(maps[size_t(c.map)], 32, x, y, ch);
          EXPECT_NEAR(at(maps[size_t(c.map)], 32, x + 16, y, ch), v, 1e-3f) << "map " << c.map << " " << x << " " << y;
          EXPECT_NEAR(at(maps[size_t(c.map)], 32, x, y + 16, ch), v, 1e-3f) << "map " << c.map << " " << x << " " << y;
          EXPECT_NEAR(at(maps[size_t(c.map)], 32, x + 16, y + 16, ch), v, 1e-3f)
              << "map " << c.map << " " << x << " " << y;
        }
  }
  // The paving uses plain Voronoi: one period further is a different pattern.
  double difference = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) difference += std::fabs(at(maps[4], 32, x + 16, y, 0) - at(maps[4], 32, x, y, 0));
  EXPECT_GT(difference, 1e-3);
}

// ---------------------------------------------------------------------------
// Text rasteriser with tables of the test's own.

struct Tables {
  std::vector<int32_t> font = std::vector<int32_t>(448, 0);
  std::vector<int32_t> grid = std::vector<int32_t>(320, 28);
};

std::vector<Image> drawText(const std::string& source, const Tables& t, int width, int height) {
  return draw(buildSource(source), width, height, 1, float(width), float(height), [&](GLuint program) {
    GL_PROC(PFNGLUNIFORM1IVPROC, glUniform1iv)(location(program, "h"), 448, t.font.data());
    GL_PROC(PFNGLUNIFORM1IVPROC, glUniform1iv)(location(program, "i"), 320, t.grid.data());
  });
}

TEST(TextRasteriser, EmptyCellsSpacingAndTheSpareWordsStayDarkOrFull) {
  testgl::ensureContext();
  // Glyph 0: every word 3 (full); glyph 1: every word 7, which must draw the
  // same full tiles; glyph 2: every word 4, which must draw nothing, like 0
  // (glyph 3 is all 0).
  Tables t;
  for (int k = 0; k < 16; ++k) {
    t.font[size_t(k)] = 3;
    t.font[size_t(16 + k)] = 7;
    t.font[size_t(32 + k)] = 4;
  }
  // Each page gets its own mix of glyphs 0-3 and empty cells.
  auto glyphAt = [](int page, int row, int column) {
    const int n = (column + 3 * row + 7 * page) % 6;
    return n < 4 ? n : 28;
  };
  for (int page = 0; page < 4; ++page)
    for (int row = 0; row < 10; ++row)
      for (int column = 0; column < 8; ++column)
        t.grid[size_t(column + 8 * row + 80 * page)] = glyphAt(page, row, column);

  const Image text = drawText(programText(2), t, kText, kText)[0];
  for (int y = 0; y < kText; ++y)
    for (int x = 0; x < kText; ++x)
      for (int page = 0; page < 4; ++page) {
        const int glyph = glyphAt(page, y / 40, x / 50);
        const bool ink = (glyph == 0 || glyph == 1) && x % 50 < 40 && y % 40 < 32;
        ASSERT_EQ(at(text, kText, x, y, page), ink ? 1.0f : 0.0f)
            << "page " << page << " glyph " << glyph << " texel " << x << " " << y;
      }
}

TEST(TextRasteriser, APointOnATileDiagonalBelongsToBitZero) {
  testgl::ensureContext();
  // Shift every fragment by half a texel so that texel (x, y) is evaluated at
  // the whole-number point (x, y); (5 + 10 m, 4) is then the centre of tile m
  // of row 0 in cell 0, where tile-local x = y = .5.
  std::string source = programText(2);
  const std::string from = "gl_FragCoord", to = "(gl_FragCoord-vec4(.5,.5,0,0))";
  for (size_t pos = source.find(from); pos != std::string::npos; pos = source.find(from, pos + to.size()))
    source.replace(pos, from.size(), to);
  Tables t;
  const int32_t words[4] = {1, 2, 5, 6};
  for (int m = 0; m < 4; ++m) t.font[size_t(m)] = words[m];
  t.grid[0] = 0;
  const Image text = drawText(source, t, 40, 8)[0];
  struct Case {
    int y;
    bool lit[4];  // tiles with words 1, 2, 5, 6
  };
  const Case cases[] = {
      {4, {true, false, true, false}},  // on the diagonal: bit 0's side
      {6, {true, false, true, false}},  // y > x (.75 > .5), mirrored or not: bit 0's side
      {2, {false, true, false, true}},  // y < x (.25 < .5): bit 1's side, mirrored too
  };
  for (const Case& c : cases)
    for (int m = 0; m < 4; ++m)
      EXPECT_EQ(at(text, 40, 5 + 10 * m, c.y, 0), c.lit[m] ? 1.0f : 0.0f) << "word " << words[m] << " y " << c.y;
}

// ---------------------------------------------------------------------------
// Lens dirt over a wide target: with Y = 128 x 16 the pixel's x in height
// units runs from -8 to 8, and every shape (centre within [-2, 2], extent
// below .25) stays within |x| < 2.3.

TEST(LensDirt, UncoveredPixelsHoldTheBaseTintPlusTheHaze) {
  testgl::ensureContext();
  const Image wide = draw(buildSource(programText(0)), 128, 16, 1, 128, 16)[0];
  int uncovered = 0, covered = 0;
  float haze = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 128; ++x) {
      const float bx = ((x + .5f) * 2 - 128) / 16;
      const float e8 = at(wide, 128, x, y, 3) - 1;
      const float r = at(wide, 128, x, y, 0), g = at(wide, 128, x, y, 1), b = at(wide, 128, x, y, 2);
      if (std::fabs(bx) > 2.3f) {
        ++uncovered;
        ASSERT_GE(e8, 0.0f);
        haze = std::max(haze, e8);
        EXPECT_NEAR(r, .01f + e8, 1e-6f) << x << " " << y;
        EXPECT_NEAR(g, .005f + e8, 1e-6f) << x << " " << y;
        EXPECT_NEAR(b, .03f + e8, 1e-6f) << x << " " << y;
      } else if (std::fabs(bx) < 2.0f) {
        covered += std::fabs(r - .01f - e8) > 1e-3f;
      }
    }
  EXPECT_GT(uncovered, 0);
  EXPECT_GT(haze, 1e-4f) << "the cloud term is missing";
  EXPECT_GT(covered, 0) << "no shape drawn";
}

TEST(LensDirt, ShapesScaleWithTheHeightOnly) {
  testgl::ensureContext();
  // A 32 x 16 target sees the same points as columns 48-79 of a 128 x 16 one.
  const Image wide = draw(buildSource(programText(0)), 128, 16, 1, 128, 16)[0];
  const Image narrow = draw(buildSource(programText(0)), 32, 16, 1, 32, 16)[0];
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x)
      for (int c = 0; c < 4; ++c)
        ASSERT_NEAR(at(narrow, 32, x, y, c), at(wide, 128, x + 48, y, c), 1e-6f) << x << " " << y << " " << c;
}

}  // namespace
