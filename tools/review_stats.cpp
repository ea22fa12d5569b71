/*
 * Measures pictures, sound and OCR text for the picture report with plain loops over the caller's
 * buffers. addPicture adds pictures to a 256-level luma histogram that percentile and shareBelow
 * then query, so one histogram can gather several pictures before it is read. pearson and rmsOf
 * work on series and samples. scoreWords normalises both texts with wordsOf before matching them.
 */
#include "tools/review_stats.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace review {

double luma709(uint8_t r, uint8_t g, uint8_t b) { return .2126 * r + .7152 * g + .0722 * b; }

double addPicture(const uint8_t* rgb, size_t pixelCount, LumaHistogram& histogram) {
  double sum = 0;
  for (size_t i = 0; i < pixelCount; ++i) {
    const double y = luma709(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    sum += y;
    // Each pixel's luma is rounded to a level and counted; the clamp keeps the index in 0 to 255.
    ++histogram[size_t(std::clamp(std::lround(y), 0L, 255L))];
  }
  // An empty picture gives a mean of 0 and leaves the histogram unchanged.
  return pixelCount ? sum / double(pixelCount) : 0.0;
}

uint64_t total(const LumaHistogram& histogram) {
  uint64_t n = 0;
  for (uint64_t c : histogram) n += c;
  return n;
}

int percentile(const LumaHistogram& histogram, double q) {
  const uint64_t n = total(histogram);
  if (n == 0) return 0;
  // Example: with 10 pixels and q = 0.5, need is 5, and the first level whose running count
  // reaches 5 is returned.
  const double need = std::clamp(q, 0.0, 1.0) * double(n);
  uint64_t seen = 0;
  for (int level = 0; level < 256; ++level) {
    seen += histogram[size_t(level)];
    // The seen > 0 test keeps q = 0 from returning an empty level below the darkest pixel.
    if (seen > 0 && double(seen) >= need) return level;
  }
  return 255;
}

double shareBelow(const LumaHistogram& histogram, int level) {
  const uint64_t n = total(histogram);
  if (n == 0) return 0.0;
  uint64_t below = 0;
  // The clamp keeps the index inside the array; a level of 0 or less gives a share of 0.
  for (int i = 0; i < std::clamp(level, 0, 256); ++i) below += histogram[size_t(i)];
  return double(below) / double(n);
}

double pearson(const std::vector<double>& x, const std::vector<double>& y) {
  // Only the shorter length is used.
  const size_t n = std::min(x.size(), y.size());
  if (n < 2) return 0.0;
  double mx = 0, my = 0;
  for (size_t i = 0; i < n; ++i) mx += x[i], my += y[i];
  mx /= double(n);
  my /= double(n);
  double sxy = 0, sxx = 0, syy = 0;
  for (size_t i = 0; i < n; ++i) {
    sxy += (x[i] - mx) * (y[i] - my);
    sxx += (x[i] - mx) * (x[i] - mx);
    syy += (y[i] - my) * (y[i] - my);
  }
  // A constant series has zero spread; returning 0 avoids dividing by zero.
  if (sxx <= 0 || syy <= 0) return 0.0;
  return sxy / std::sqrt(sxx * syy);
}

double rmsOf(const int16_t* stereo, size_t first, size_t end) {
  if (end <= first) return 0.0;
  double sum = 0;
  // Frames interleave left and right, so frames [first, end) cover samples 2 * first up to 2 *
  // end.
  for (size_t i = 2 * first; i < 2 * end; ++i) sum += double(stereo[i]) * double(stereo[i]);
  // Dividing by 32768 scales a full-scale square wave to about 1.
  return std::sqrt(sum / double(2 * (end - first))) / 32768.0;
}

std::vector<std::string> wordsOf(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  auto flush = [&] {
    // A lone hyphen (or hyphens) is not a word.
    if (word.find_first_not_of('-') != std::string::npos) words.push_back(word);
    word.clear();
  };
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Whitespace ends a word, letters are upper-cased, and hyphens are kept; every other character
    // is dropped without splitting, so "don't" becomes "DONT".
    if (std::isspace(u)) flush();
    else if (std::isalpha(u)) word += char(std::toupper(u));
    else if (c == '-') word += c;
  }
  flush();
  return words;
}

WordScore scoreWords(const std::string& expected, const std::string& read) {
  const std::vector<std::string> want = wordsOf(expected);
  std::vector<std::string> got = wordsOf(read);
  WordScore score;
  score.total = int(want.size());
  for (const std::string& w : want) {
    auto it = std::find(got.begin(), got.end(), w);
    if (it == got.end()) continue;
    ++score.right;
    // Erasing the match means repeated expected words each need their own copy: expected "A A"
    // against read "A" scores 1 of 2.
    got.erase(it);
  }
  return score;
}

}  // namespace review
