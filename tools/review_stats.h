// review_stats.h: the measurements of the picture report (demotool review),
// kept free of GL so that they can be tested on their own.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace review {

// Luma of display-encoded 8-bit RGB with the Rec. 709 weights, 0 to 255.
double luma709(uint8_t r, uint8_t g, uint8_t b);

// Counts of whole luma levels 0 to 255 (each pixel's luma rounded to nearest).
using LumaHistogram = std::array<uint64_t, 256>;

// Adds the pixels of an 8-bit RGB picture to `histogram`; returns their mean luma.
double addPicture(const uint8_t* rgb, size_t pixelCount, LumaHistogram& histogram);

uint64_t total(const LumaHistogram& histogram);

// The smallest level at or below which at least the share q (0 to 1) of the
// pixels lie; 0 for an empty histogram.
int percentile(const LumaHistogram& histogram, double q);

// Share of the pixels with a luma level below `level`.
double shareBelow(const LumaHistogram& histogram, int level);

// Pearson correlation of two equally long series; 0 when either is constant
// or shorter than 2.
double pearson(const std::vector<double>& x, const std::vector<double>& y);

// Root mean square of interleaved 16-bit stereo frames [first, end), both
// channels, in full-scale units (1 = a full-scale square wave).
double rmsOf(const int16_t* stereo, size_t first, size_t end);

// How many of the words of `expected` the OCR text `read` holds. Words are
// compared in capitals with everything but letters and hyphens dropped; each
// word read matches at most one expected word.
struct WordScore {
  int right = 0;
  int total = 0;
  double share() const { return total ? double(right) / total : 0.0; }
};
WordScore scoreWords(const std::string& expected, const std::string& read);

// The words of a text, normalised as scoreWords compares them.
std::vector<std::string> wordsOf(const std::string& text);

}  // namespace review
