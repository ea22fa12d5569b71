// font_text.h: the font table and text grid uploaded as `h` and `i`.
//
// The font is written as pictures: each of the 28 glyphs is four rows of four
// tile symbols, top row first, as the glyph appears on the in-scene screen
// (x to the right, y downward):
//   '.' empty      '█' full
//   '◣' lower-left half   '◥' upper-right half   (split along the diagonal "\")
//   '◢' lower-right half  '◤' upper-left half    (split along the diagonal "/")
// The text is written as four pages of ten lines of at most eight characters;
// a space is an empty cell. The packers below turn both into the stored words:
//   FontTable[16 glyph + column + 4 row] = tile word (bit 0: triangle x <= y,
//     bit 1: triangle x > y, bit 2: mirror x first; tile y runs downward);
//   TextGrid[column + 8 row + 80 page] = glyph number, or 28 for an empty cell.
// Both tables are packed at compile time: no work or allocation at run time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "player/player.h"

constexpr int kFontWords = 448;
constexpr int kTextWords = 320;

extern const int32_t FontTable[kFontWords];
extern const int32_t TextGrid[kTextWords];

namespace fonttext {

constexpr int kGlyphCount = 28;
constexpr int kGlyphWords = 16;
constexpr int kPages = 4;
constexpr int kRows = 10;
constexpr int kColumns = 8;
constexpr int kEmptyCell = 28;

// One glyph as written: the character it draws and its tile rows, top first.
struct GlyphSource {
  char character;
  const char* rows[4];
};

// The demo's font and pages in their readable form.
extern const GlyphSource Glyphs[kGlyphCount];
extern const char* const Pages[kPages][kRows];

// Where packing stopped, with the offending glyph or page line (-1 if none).
struct PackResult {
  enum Status { ok, badTileSymbol, wrongRowLength, duplicateCharacter, lineTooLong, unknownCharacter } status;
  int index;  // glyph number (font) or page * 10 + row (text)
  constexpr bool good() const { return status == ok; }
};

// Decodes the tile symbol at `pos` in `row` and advances `pos` past it.
// Returns the tile word (0, 1, 2, 3, 5 or 6), or -1 for anything else.
constexpr int decodeTile(std::string_view row, std::size_t& pos) {
  if (pos >= row.size()) return -1;
  if (row[pos] == '.') return ++pos, 0;
  // The block characters are three bytes in UTF-8: E2 96 88 (full),
  // E2 97 A2..A5 (lower-right, lower-left, upper-left, upper-right).
  if (row.size() - pos < 3 || row[pos] != '\xE2') return -1;
  const char second = row[pos + 1], third = row[pos + 2];
  int word = -1;
  if (second == '\x96' && third == '\x88') word = 3;
  if (second == '\x97') {
    switch (third) {
      case '\xA2': word = 5; break;  // lower-right: mirrored, then x <= y
      case '\xA3': word = 1; break;  // lower-left: x <= y
      case '\xA4': word = 6; break;  // upper-left: mirrored, then x > y
      case '\xA5': word = 2; break;  // upper-right: x > y
      default: break;
    }
  }
  if (word >= 0) pos += 3;
  return word;
}

// Packs `glyphs` into font words, 16 per glyph: words[16 n + column + 4 row].
constexpr PackResult packFont(const GlyphSource* glyphs, int count, int32_t* words) {
  for (int n = 0; n < count; ++n) {
    for (int m = 0; m < n; ++m)
      if (glyphs[m].character == glyphs[n].character) return {PackResult::duplicateCharacter, n};
    for (int ty = 0; ty < 4; ++ty) {
      const std::string_view row = glyphs[n].rows[ty];
      std::size_t pos = 0;
      for (int tx = 0; tx < 4; ++tx) {
        const int word = decodeTile(row, pos);
        if (word < 0) return {pos >= row.size() ? PackResult::wrongRowLength : PackResult::badTileSymbol, n};
        words[kGlyphWords * n + tx + 4 * ty] = word;
      }
      if (pos != row.size()) return {PackResult::wrongRowLength, n};
    }
  }
  return {PackResult::ok, -1};
}

// Packs `pages` (ten lines each) into grid entries grid[column + 8 row + 80
// page]; a space or a column beyond the end of a line is an empty cell.
constexpr PackResult packText(const char* const (*pages)[kRows], int pageCount, const GlyphSource* glyphs,
                              int glyphCount, int32_t* grid) {
  for (int line = 0; line < pageCount * kRows; ++line) {
    const std::string_view text = pages[line / kRows][line % kRows];
    if (text.size() > std::size_t(kColumns)) return {PackResult::lineTooLong, line};
    for (int column = 0; column < kColumns; ++column) {
      int glyph = kEmptyCell;
      if (column < int(text.size()) && text[column] != ' ') {
        glyph = -1;
        for (int n = 0; n < glyphCount; ++n)
          if (glyphs[n].character == text[column]) glyph = n;
        if (glyph < 0) return {PackResult::unknownCharacter, line};
      }
      grid[column + kColumns * line] = glyph;
    }
  }
  return {PackResult::ok, -1};
}

}  // namespace fonttext
