// font_text_reference.h: the text rasteriser's rule on the host, texel by
// texel, for checking the packed font against what it should look like and the
// shader's output against the packed tables.
#pragma once
#include <cstdint>

namespace fonttext_reference {

// Whether a tile word lights the tile-local point (x, y), both 0 to 1, with y
// running from the tile's low-v edge (downward as the screen shows it).
inline bool wordLights(int32_t word, float x, float y) {
  if (word & 4) x = 1 - x;
  return ((x > y ? word >> 1 : word) & 1) != 0;
}

// Whether texel (x, y) of the 400 x 400 text texture is lit on `page`
// (y = 0 is texture row 0, the top line as the screen shows it).
inline bool texelLit(const int32_t* font, const int32_t* grid, int page, int x, int y) {
  const float bx = (float(x) + .5f) * .8f, by = float(y) + .5f;
  const int cx = int(bx) / 40, cy = int(by) / 40;
  const int glyph = grid[cx + 8 * cy + 80 * page];
  if (glyph == 28) return false;
  float tx = bx / 8 - 5 * float(cx), ty = by / 8 - 5 * float(cy);
  const int sx = int(tx), sy = int(ty);
  if (sx == 4 || sy == 4) return false;
  return wordLights(font[16 * glyph + sx + 4 * sy], tx - float(sx), ty - float(sy));
}

}  // namespace fonttext_reference
