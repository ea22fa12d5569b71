// The measurements of the picture report: luma levels and their percentiles,
// the correlation with the song's level, and the scoring of OCR words.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/review_stats.h"

namespace {

TEST(ReviewLuma, HistogramPercentilesAndDarkShare) {
  // Black, a near-black grey of 7, pure green (luma .7152 x 255 = 182.4), white.
  const uint8_t rgb[] = {0, 0, 0, 7, 7, 7, 0, 255, 0, 255, 255, 255};
  review::LumaHistogram h{};
  const double mean = review::addPicture(rgb, 4, h);
  EXPECT_NEAR(mean, (0 + 7 + 182.376 + 255) / 4, 1e-9);
  EXPECT_EQ(review::total(h), 4u);
  EXPECT_EQ(h[182], 1u);
  EXPECT_EQ(review::percentile(h, 0.0), 0);
  EXPECT_EQ(review::percentile(h, 0.5), 7);  // at least half the pixels at or below
  EXPECT_EQ(review::percentile(h, 0.51), 182);
  EXPECT_EQ(review::percentile(h, 1.0), 255);
  EXPECT_DOUBLE_EQ(review::shareBelow(h, 8), 0.5);
  EXPECT_DOUBLE_EQ(review::shareBelow(h, 7), 0.25);
  const review::LumaHistogram empty{};
  EXPECT_EQ(review::percentile(empty, 0.5), 0);
  EXPECT_EQ(review::shareBelow(empty, 8), 0.0);
}

TEST(ReviewEnergy, PearsonAndRms) {
  const std::vector<double> x = {1, 2, 3, 4};
  EXPECT_NEAR(review::pearson(x, {2, 4, 6, 8}), 1.0, 1e-12);
  EXPECT_NEAR(review::pearson(x, {8, 6, 4, 2}), -1.0, 1e-12);
  EXPECT_EQ(review::pearson(x, {5, 5, 5, 5}), 0.0);  // a constant series has no correlation
  EXPECT_EQ(review::pearson({1}, {1}), 0.0);
  // A full-scale square wave on both channels has an RMS of 1 (32768 = full scale).
  const int16_t square[] = {-32768, -32768, 32767, 32767, -32768, -32768, 32767, 32767};
  EXPECT_NEAR(review::rmsOf(square, 0, 4), 1.0, 1e-4);
  // Only the frames asked for count: frames 1 to 2 of a quiet-then-loud signal.
  const int16_t steps[] = {0, 0, 16384, 16384, 16384, 16384, 0, 0};
  EXPECT_NEAR(review::rmsOf(steps, 1, 3), 0.5, 1e-12);
  EXPECT_EQ(review::rmsOf(steps, 2, 2), 0.0);
}

TEST(ReviewWords, ScoresTheExpectedWordsFoundInTheText) {
  struct Case {
    const char* expected;
    const char* read;
    int right, total;
  };
  const Case cases[] = {
      {"THE CITY\nNEVER\nDRIES.", "THE CITY NEVER DRIES.", 4, 4},
      {"THE CITY", "the City,", 2, 2},                // case and punctuation do not count
      {"NO SKY\nNO EXIT", "NO SKY EXIT", 3, 4},        // a word read once matches once
      {"NO SKY", "NO NO NO", 1, 2},                    // and extra copies match nothing
      {"NEON-LIT ROOFS.", "NEONeLIT ROOFS", 1, 2},     // a misread hyphen is a wrong word
      {"NEON-LIT", "NEON-LIT -", 1, 1},                // a lone hyphen is no word
      {"BELOW THE ROAD", "GELOW THE ROAD", 2, 3},
      {"JUST GO.", "", 0, 2},
      {"", "ANYTHING", 0, 0},
  };
  for (const Case& c : cases) {
    const review::WordScore s = review::scoreWords(c.expected, c.read);
    EXPECT_EQ(s.right, c.right) << c.expected << " / " << c.read;
    EXPECT_EQ(s.total, c.total) << c.expected << " / " << c.read;
  }
  EXPECT_DOUBLE_EQ(review::scoreWords("A B C D", "A B C").share(), 0.75);
  EXPECT_EQ(review::scoreWords("", "").share(), 0.0);
}

}  // namespace
