#include "content/font_text.h"

// Empty font and text until the glyphs and pages are written.
const int32_t FontTable[448] = {};
const int32_t TextGrid[320] = {};
