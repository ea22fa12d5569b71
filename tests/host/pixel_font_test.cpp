// The developer tool's label font.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/pixel_font.h"

namespace {

// The lit pixels of a picture as rows of '#' and '.'.
std::vector<std::string> rows(const std::vector<uint8_t>& rgb, int width, int height) {
  std::vector<std::string> out(height, std::string(width, '.'));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (rgb[(size_t(y) * width + x) * 3] == 255) out[y][x] = '#';
  return out;
}

TEST(PixelFont, GlyphsAdvanceScaleAndClip) {
  struct Case {
    std::string text;
    int x, y, scale, width, height;
    std::vector<std::string> lit;
  };
  const Case cases[] = {
      {"1", 0, 0, 1, 3, 5, {".#.", "##.", ".#.", ".#.", "###"}},
      {"-7", 0, 0, 1, 7, 5, {"....###", "......#", "###...#", ".....#.", ".....#."}},
      {"l", 1, 1, 1, 5, 6, {".....", ".#...", ".#...", ".#...", ".#...", ".###."}},  // small as capital
      {"%", 0, 0, 1, 3, 5, {"##.", "..#", ".#.", "...", ".#."}},                    // unknown: '?'
      {".", 0, 0, 2, 6, 10, {"......", "......", "......", "......", "......", "......", "......", "......",
                             "..##..", "..##.."}},
      // Partly outside on every side: only the pixels inside are drawn.
      {"0", -1, -2, 1, 2, 2, {".#", ".#"}},
      {"00", 2, 2, 1, 3, 3, {"...", "...", "..#"}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> rgb(size_t(c.width) * c.height * 3, 0);
    pixelfont::drawText(rgb.data(), c.width, c.height, c.x, c.y, c.text, c.scale, 255, 255, 255);
    EXPECT_EQ(rows(rgb, c.width, c.height), c.lit) << "\"" << c.text << "\" at " << c.x << "," << c.y;
  }
}

}  // namespace
