// pixel_font.h: the developer tool's 3 x 5 pixel font for labels on its
// pictures (frames, storyboards, review sheets, the mix plot): digits,
// capitals (small letters drawn as capitals), space and ". - : + ?"; any
// other character is drawn as '?'.
#pragma once
#include <cstdint>
#include <string>

namespace pixelfont {

// Draws `text` into an RGB picture (3 bytes a pixel, rows top first) with its
// top-left corner at (x, y): each dot `scale` pixels square, a glyph every
// 4 * scale pixels, lit dots in `r, g, b`, the rest untouched; pixels outside
// the picture are skipped.
void drawText(uint8_t* rgb, int width, int height, int x, int y, const std::string& text, int scale, uint8_t r,
              uint8_t g, uint8_t b);

}  // namespace pixelfont
