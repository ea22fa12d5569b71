#include "content/font_text.h"

namespace fonttext {

// The font: 26 capitals, a full stop and a hyphen. Rounded outer corners use
// the half tile whose filled side faces into the glyph; diagonal strokes are
// a half tile and its opposite half in the neighbouring tile.
constexpr GlyphSource Glyphs[kGlyphCount] = {
    {'A', {"◢██◣",
           "█..█",
           "████",
           "█..█"}},
    {'B', {"███◣",
           "█.◢◤",
           "█.◥◣",
           "███◤"}},
    {'C', {"◢██◣",
           "█...",
           "█...",
           "◥██◤"}},
    {'D', {"███◣",
           "█..█",
           "█..█",
           "███◤"}},
    {'E', {"████",
           "█◣..",
           "█◤..",
           "████"}},
    {'F', {"████",
           "█...",
           "███.",
           "█..."}},
    {'G', {"◢███",
           "█...",
           "█.◥█",
           "◥██◤"}},
    {'H', {"█..█",
           "█..█",
           "████",
           "█..█"}},
    {'I', {"████",
           ".██.",
           ".██.",
           "████"}},
    {'J', {"...█",
           "...█",
           "█..█",
           "◥██◤"}},
    {'K', {"█.◢◤",
           "█◢◤.",
           "█◥◣.",
           "█.◥◣"}},
    {'L', {"█...",
           "█...",
           "█...",
           "████"}},
    {'M', {"█◣◢█",
           "█◥◤█",
           "█..█",
           "█..█"}},
    {'N', {"█◣.█",
           "█◥◣█",
           "█.◥█",
           "█..█"}},
    {'O', {"◢██◣",
           "█..█",
           "█..█",
           "◥██◤"}},
    {'P', {"███◣",
           "█..█",
           "███◤",
           "█..."}},
    {'Q', {"◢██◣",
           "█..█",
           "█.◥█",
           "◥██◣"}},
    {'R', {"███◣",
           "█..█",
           "███◤",
           "█.◥◣"}},
    {'S', {"◢███",
           "◥█◣.",
           ".◥█◣",
           "███◤"}},
    {'T', {"████",
           ".██.",
           ".██.",
           ".██."}},
    {'U', {"█..█",
           "█..█",
           "█..█",
           "◥██◤"}},
    {'V', {"█..█",
           "█..█",
           "◥◣◢◤",
           ".◥◤."}},
    {'W', {"█..█",
           "█..█",
           "█◢◣█",
           "█◤◥█"}},
    {'X', {"◥◣◢◤",
           ".◥◤.",
           ".◢◣.",
           "◢◤◥◣"}},
    {'Y', {"◥◣◢◤",
           ".◥◤.",
           ".██.",
           ".██."}},
    {'Z', {"████",
           "..◢◤",
           ".◢◤.",
           "████"}},
    {'.', {"....",
           "....",
           "....",
           "█..."}},
    {'-', {"....",
           "....",
           ".██.",
           "...."}},
};

// The four pages shown on the in-scene screen. Page 0 is the title card and
// uses rows 0 to 3 only; the other pages follow the show: the rainy city, the
// tunnel under it, the crafts. They keep to rows 0 to 5: the screen of their
// scenes stands low over the cover plate, and from the low cameras that read
// them rows 6 to 9 would lie over the plate and the crystals around it.
constexpr const char* Pages[kPages][kRows] = {
    {" NIGHT",
     "FLIGHTS",
     " IN THE",
     "  RAIN",
     "", "", "", "", "", ""},
    {"THE CITY",
     "NEVER",
     "DRIES.",
     "HAZE ON",
     "QUIET",
     "STREETS.",
     "", "", "", ""},
    {"BELOW",
     "THE ROAD",
     "BRICKS",
     "WEEPING",
     "NO EXIT",
     "JUST GO.",
     "", "", "", ""},
    {"ORANGE",
     "CRAFTS",
     "HUM BY",
     "ABOVE",
     "NEON-LIT",
     "ROOFS.",
     "", "", "", ""},
};

namespace {

struct PackedFont {
  int32_t words[kGlyphCount * kGlyphWords] = {};
  PackResult result{PackResult::ok, -1};
};

struct PackedText {
  int32_t grid[kPages * kRows * kColumns] = {};
  PackResult result{PackResult::ok, -1};
};

constexpr PackedFont kFont = [] {
  PackedFont f;
  f.result = packFont(Glyphs, kGlyphCount, f.words);
  return f;
}();

constexpr PackedText kText = [] {
  PackedText t;
  t.result = packText(Pages, kPages, Glyphs, kGlyphCount, t.grid);
  return t;
}();

static_assert(kFont.result.good(), "a glyph of the font is malformed");
static_assert(kText.result.good(), "a page line is too long or uses a character the font lacks");

}  // namespace
}  // namespace fonttext

// The stored tables are plain arrays initialised from the packed words at
// compile time; these macros spell out the element list 64 words at a time.
#define FT_ELEMENTS_4(a, n) a[n], a[n + 1], a[n + 2], a[n + 3]
#define FT_ELEMENTS_16(a, n) FT_ELEMENTS_4(a, n), FT_ELEMENTS_4(a, n + 4), FT_ELEMENTS_4(a, n + 8), FT_ELEMENTS_4(a, n + 12)
#define FT_ELEMENTS_64(a, n) \
  FT_ELEMENTS_16(a, n), FT_ELEMENTS_16(a, n + 16), FT_ELEMENTS_16(a, n + 32), FT_ELEMENTS_16(a, n + 48)

static_assert(sizeof(fonttext::kFont.words) == sizeof(int32_t) * kFontWords && kFontWords == 7 * 64);
static_assert(sizeof(fonttext::kText.grid) == sizeof(int32_t) * kTextWords && kTextWords == 5 * 64);

const int32_t FontTable[kFontWords] = {
    FT_ELEMENTS_64(fonttext::kFont.words, 0),   FT_ELEMENTS_64(fonttext::kFont.words, 64),
    FT_ELEMENTS_64(fonttext::kFont.words, 128), FT_ELEMENTS_64(fonttext::kFont.words, 192),
    FT_ELEMENTS_64(fonttext::kFont.words, 256), FT_ELEMENTS_64(fonttext::kFont.words, 320),
    FT_ELEMENTS_64(fonttext::kFont.words, 384),
};

const int32_t TextGrid[kTextWords] = {
    FT_ELEMENTS_64(fonttext::kText.grid, 0),   FT_ELEMENTS_64(fonttext::kText.grid, 64),
    FT_ELEMENTS_64(fonttext::kText.grid, 128), FT_ELEMENTS_64(fonttext::kText.grid, 192),
    FT_ELEMENTS_64(fonttext::kText.grid, 256),
};
