// The readable font and pages pack into the stored words as the rasteriser
// reads them, malformed sources are refused, and the demo's own font and text
// keep the shape the show relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string_view>
#include <vector>

#include "content/font_text.h"
#include "tests/host/font_text_reference.h"

namespace {

using fonttext::GlyphSource;
using fonttext::PackResult;
using fonttext_reference::wordLights;

// Each symbol must light the part of the tile it pictures. Probes sit in the
// middle of each edge, away from both diagonals; y runs downward as on screen.
TEST(FontSymbols, EachSymbolLightsThePartOfTheTileItPictures) {
  struct Case {
    const char* symbol;
    bool left, right, top, bottom;
  };
  const Case cases[] = {
      {".", false, false, false, false}, {"█", true, true, true, true},   {"◣", true, false, false, true},
      {"◥", false, true, true, false},   {"◢", false, true, false, true}, {"◤", true, false, true, false},
  };
  for (const Case& c : cases) {
    const std::string_view row = c.symbol;
    std::size_t pos = 0;
    const int word = fonttext::decodeTile(row, pos);
    ASSERT_GE(word, 0) << c.symbol;
    EXPECT_EQ(pos, row.size()) << c.symbol;
    EXPECT_EQ(wordLights(word, .05f, .5f), c.left) << c.symbol;
    EXPECT_EQ(wordLights(word, .95f, .5f), c.right) << c.symbol;
    EXPECT_EQ(wordLights(word, .5f, .05f), c.top) << c.symbol;
    EXPECT_EQ(wordLights(word, .5f, .95f), c.bottom) << c.symbol;
  }
}

TEST(FontSymbols, AnythingElseIsRefused) {
  for (const char* bad : {"#", " ", "", "\xE2\x97\xA6" /* white bullet */, "\xE2\x97" /* cut short */,
                          "\xE2\x96\x89" /* seven-eighths block */}) {
    std::size_t pos = 0;
    EXPECT_EQ(fonttext::decodeTile(bad, pos), -1) << bad;
    EXPECT_EQ(pos, 0u);
  }
}

TEST(FontPacking, WordsGoGlyphByGlyphWithTheTopSourceRowAsTileRowZero) {
  const GlyphSource glyphs[2] = {{'a', {"....", "....", "....", "...."}},
                                 {'b', {"█◣..", "....", "...◢", "◤..◥"}}};
  std::vector<int32_t> words(32, -99);
  ASSERT_TRUE(fonttext::packFont(glyphs, 2, words.data()).good());
  for (int k = 0; k < 16; ++k) EXPECT_EQ(words[size_t(k)], 0) << k;
  // words[16 n + column + 4 row]
  EXPECT_EQ(words[16 + 0], 3);
  EXPECT_EQ(words[16 + 1], 1);
  EXPECT_EQ(words[16 + 3 + 4 * 2], 5);
  EXPECT_EQ(words[16 + 0 + 4 * 3], 6);
  EXPECT_EQ(words[16 + 3 + 4 * 3], 2);
  EXPECT_EQ(std::count(words.begin(), words.end(), 0), 32 - 5);
}

TEST(FontPacking, MalformedGlyphsAreReportedWithTheirNumber) {
  struct Case {
    const char* name;
    GlyphSource second;
    PackResult::Status status;
  };
  const Case cases[] = {
      {"unknown symbol", {'b', {"....", "..#.", "....", "...."}}, PackResult::badTileSymbol},
      {"short row", {'b', {"....", "...", "....", "...."}}, PackResult::wrongRowLength},
      {"long row", {'b', {"....", "....", "....", "....█"}}, PackResult::wrongRowLength},
      {"same character twice", {'a', {"....", "....", "....", "...."}}, PackResult::duplicateCharacter},
  };
  for (const Case& c : cases) {
    const GlyphSource glyphs[2] = {{'a', {"████", "....", "....", "...."}}, c.second};
    int32_t words[32] = {};
    const PackResult r = fonttext::packFont(glyphs, 2, words);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.index, 1) << c.name;
  }
}

TEST(TextPacking, LinesBecomeGlyphNumbersWithSpacesAndShortLinesEmpty) {
  const GlyphSource glyphs[3] = {{'A', {"████", "....", "....", "...."}},
                                 {'B', {"....", "████", "....", "...."}},
                                 {'.', {"....", "....", "....", "█..."}}};
  const char* const pages[2][10] = {{"AB .", "", "", "", "", "", "", "", "", "  B"},
                                    {"........", "B", "", "", "", "", "", "", "", ""}};
  std::vector<int32_t> grid(160, -99);
  ASSERT_TRUE(fonttext::packText(pages, 2, glyphs, 3, grid.data()).good());
  const int32_t firstLine[8] = {0, 1, 28, 2, 28, 28, 28, 28};
  for (int m = 0; m < 8; ++m) EXPECT_EQ(grid[size_t(m)], firstLine[m]) << m;
  EXPECT_EQ(grid[2 + 8 * 9], 1);                       // page 0, row 9, column 2
  EXPECT_EQ(grid[0 + 8 * 9], 28);
  for (int m = 0; m < 8; ++m) EXPECT_EQ(grid[size_t(80 + m)], 2) << m;  // page 1, row 0
  EXPECT_EQ(grid[80 + 8], 1);                          // page 1, row 1, column 0
  EXPECT_EQ(std::count(grid.begin(), grid.end(), 28), 160 - 3 - 1 - 8 - 1);
}

TEST(TextPacking, OverlongLinesAndUnknownCharactersAreReportedWithTheirLine) {
  const GlyphSource glyphs[1] = {{'A', {"████", "....", "....", "...."}}};
  struct Case {
    const char* line;
    PackResult::Status status;
  };
  for (const Case& c : {Case{"AAAAAAAAA", PackResult::lineTooLong}, Case{"A a", PackResult::unknownCharacter}}) {
    const char* const pages[2][10] = {{"A", "", "", "", "", "", "", "", "", ""},
                                      {"", "", "", c.line, "", "", "", "", "", ""}};
    int32_t grid[160] = {};
    const PackResult r = fonttext::packText(pages, 2, glyphs, 1, grid);
    EXPECT_EQ(r.status, c.status) << c.line;
    EXPECT_EQ(r.index, 13) << c.line;  // page 1, row 3
  }
}

// The stored arrays are the packing of the readable source, element for element.
TEST(DemoFontAndText, StoredTablesAreThePackedSource) {
  int32_t words[448] = {}, grid[320] = {};
  ASSERT_TRUE(fonttext::packFont(fonttext::Glyphs, fonttext::kGlyphCount, words).good());
  ASSERT_TRUE(fonttext::packText(fonttext::Pages, fonttext::kPages, fonttext::Glyphs, fonttext::kGlyphCount, grid)
                  .good());
  EXPECT_TRUE(std::equal(words, words + 448, FontTable));
  EXPECT_TRUE(std::equal(grid, grid + 320, TextGrid));
}

TEST(DemoFontAndText, FontWordsAreHalfTilesAndEveryGlyphIsDistinctAndInked) {
  std::set<std::vector<int32_t>> shapes;
  for (int n = 0; n < 28; ++n) {
    const std::vector<int32_t> glyph(FontTable + 16 * n, FontTable + 16 * n + 16);
    for (int32_t w : glyph) EXPECT_TRUE(w >= 0 && w <= 6 && w != 4) << "glyph " << n << " word " << w;
    EXPECT_TRUE(std::any_of(glyph.begin(), glyph.end(), [](int32_t w) { return w != 0; })) << "glyph " << n;
    EXPECT_TRUE(shapes.insert(glyph).second) << "glyph " << n << " repeats an earlier one";
  }
}

// Page 0, the title card, keeps to rows 0 to 3; pages 1 to 3 keep to rows 0
// to 5, because their scenes read them from low in front of a screen whose
// lower rows lie over the cover plate and the crystals behind it.
TEST(DemoFontAndText, PagesHoldTheirCellCountsAndUseEveryGlyph) {
  const int expected[4] = {21, 37, 38, 36};
  std::set<int32_t> used;
  for (int page = 0; page < 4; ++page) {
    int cells = 0;
    for (int row = 0; row < 10; ++row)
      for (int column = 0; column < 8; ++column) {
        const int32_t g = TextGrid[column + 8 * row + 80 * page];
        ASSERT_TRUE(g >= 0 && g <= 28) << page << " " << row << " " << column;
        if (g == 28) continue;
        ++cells;
        used.insert(g);
        EXPECT_LT(row, page == 0 ? 4 : 6) << "page " << page << " column " << column;
      }
    EXPECT_EQ(cells, expected[page]) << "page " << page;
  }
  EXPECT_EQ(used.size(), 28u);
}

}  // namespace
