// font_text.h: the font table and text grid uploaded as `h` and `i`.
#pragma once
#include <cstdint>

extern const int32_t FontTable[448];
extern const int32_t TextGrid[320];
