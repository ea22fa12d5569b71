/*
 * Rasterises text in a 3 x 5 dot font straight into a packed 8-bit RGB buffer. glyph maps each
 * character to five row values whose low three bits are the dots. drawText walks those bits, fills
 * a scale x scale square for each lit dot, and moves one glyph cell to the right for each
 * character. Nothing is allocated and no state is kept between calls.
 */
#include "tools/pixel_font.h"

namespace pixelfont {
namespace {

// One row per 3 bits, top row first, high bit left.
const char* glyph(char c) {
  static const char* const digits[] = {"\7\5\5\5\7", "\2\6\2\2\7", "\7\1\7\4\7", "\7\1\3\1\7", "\5\5\7\1\1",
                                       "\7\4\7\1\7", "\7\4\7\5\7", "\7\1\1\2\2", "\7\5\7\5\7", "\7\5\7\1\7"};
  static const char* const letters[] = {
      "\2\5\7\5\5", "\6\5\6\5\6", "\3\4\4\4\3", "\6\5\5\5\6", "\7\4\6\4\7", "\7\4\6\4\4", "\3\4\5\5\3",
      "\5\5\7\5\5", "\7\2\2\2\7", "\1\1\1\5\2", "\5\5\6\5\5", "\4\4\4\4\7", "\5\7\7\5\5", "\6\5\5\5\5",
      "\2\5\5\5\2", "\6\5\6\4\4", "\2\5\5\6\3", "\6\5\6\5\5", "\3\4\2\1\6", "\7\2\2\2\2", "\5\5\5\5\7",
      "\5\5\5\5\2", "\5\5\7\7\5", "\5\5\2\5\5", "\5\5\2\2\2", "\7\1\2\4\7"};
  // Digits index their table directly; small letters are folded to capitals first, so 'a' and 'A'
  // share a glyph, and anything unmatched falls to the default.
  if (c >= '0' && c <= '9') return digits[c - '0'];
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') return letters[c - 'A'];
  switch (c) {
    case ' ': return "\0\0\0\0\0";
    case '-': return "\0\0\7\0\0";
    case '+': return "\0\2\7\2\0";
    case '.': return "\0\0\0\0\2";
    case ':': return "\0\2\0\2\0";
    default: return "\6\1\2\0\2";  // '?'
  }
}

}  // namespace

void drawText(uint8_t* rgb, int width, int height, int x, int y, const std::string& text, int scale, uint8_t r,
              uint8_t g, uint8_t b) {
  for (char c : text) {
    const char* rows = glyph(c);
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 3; ++col) {
        // Only lit dots are written; unlit ones leave the picture as it was.
        if (!(rows[row] & (4 >> col))) continue;
        for (int py = y + row * scale; py < y + (row + 1) * scale; ++py)
          for (int px = x + col * scale; px < x + (col + 1) * scale; ++px) {
            // Clipping each pixel lets text start at negative coordinates or run off the edge.
            if (px < 0 || py < 0 || px >= width || py >= height) continue;
            // The offset is computed in size_t so large pictures do not overflow int.
            uint8_t* p = &rgb[(static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)) * 3];
            p[0] = r;
            p[1] = g;
            p[2] = b;
          }
      }
    // The advance is four dots, three for the glyph and one blank column; at scale 2 glyphs start
    // 8 pixels apart.
    x += 4 * scale;
  }
}

}  // namespace pixelfont
