// The random table and the reverb built on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "synth/synth.h"
#include "app/app.h"
#include "synth/song_render.h"

namespace {

class SynthTable : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { synth::ensureRandomTable(); }
};

TEST_F(SynthTable, WordsAndFinalStateMatchTheGenerator) {
  const uint32_t first[8] = {0xCAADAA7B, 0xE2CD9222, 0xDEEC1E6E, 0xFFF549DC,
                             0x46A47490, 0x8D35C07B, 0xF71E0553, 0x7DB63486};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(synth::RandomTable[i], first[i]) << "word " << i;
  EXPECT_EQ(synth::RandomTable[262143], 0xB08A4BA7u);
  const uint32_t* s = synth::randomGeneratorState();
  EXPECT_EQ(s[0], 0x2C1A911Bu);
  EXPECT_EQ(s[1], 0xDEFB91A3u);
  EXPECT_EQ(s[2], 0x426B4B1Fu);
  EXPECT_EQ(s[3], 0x9C4FD335u);  // the constant addend never changes
}

TEST_F(SynthTable, FillingTwiceThroughEnsureKeepsTheTable) {
  const uint32_t before = synth::RandomTable[12345];
  synth::ensureRandomTable();
  EXPECT_EQ(synth::RandomTable[12345], before);
}

using SynthReverbPlan = SynthTable;

TEST_F(SynthReverbPlan, LengthsAlternateLeftAndRightInPassOrder) {
  const int left[32] = {3279, 3198, 3165, 3137, 3109, 3095, 3042, 3028, 2939, 2861, 2833,
                        2773, 2770, 2725, 2671, 2650, 2594, 2531, 2505, 2490, 2470, 2433,
                        2389, 2359, 2317, 2283, 2264, 2216, 2104, 1933, 1896, 1827};
  const int right[32] = {3267, 3178, 3148, 3118, 3100, 3076, 3033, 2949, 2935, 2855, 2777,
                         2772, 2733, 2690, 2664, 2602, 2580, 2529, 2501, 2482, 2454, 2396,
                         2367, 2329, 2285, 2278, 2229, 2119, 1951, 1905, 1838, 1807};
  const synth::ReverbPlan plan = synth::planReverb();
  for (int i = 0; i < 32; ++i) {
    EXPECT_EQ(plan.lengths[2 * i], left[i]) << "left pass " << i;
    EXPECT_EQ(plan.lengths[2 * i + 1], right[i]) << "right pass " << i;
  }
}

TEST_F(SynthReverbPlan, FeedbackGainGrowsAsTheLinesShorten) {
  const synth::ReverbPlan plan = synth::planReverb();
  EXPECT_NEAR(static_cast<double>(plan.gains[0]), 0.902060, 5e-7);
  EXPECT_NEAR(static_cast<double>(plan.gains[63]), 0.944831, 5e-7);
  for (int i = 1; i < 64; ++i) EXPECT_GT(plan.gains[i], plan.gains[i - 1]) << "pass " << i;
}

// A word of 0 picks its length while lengths are needed; a word of all ones
// picks a length only when the candidates left equal the number still needed.
TEST_F(SynthReverbPlan, ExtremeWordsChooseFirstOrOnlyWhenForced) {
  struct Case {
    uint32_t word;
    int firstLength, lastLength;
  };
  const Case cases[] = {{0x00000000u, 3328, 3265}, {0xFFFFFFFFu, 1856, 1793}};
  std::vector<uint32_t> saved(synth::RandomTable + 65537, synth::RandomTable + 68865);
  for (const Case& c : cases) {
    std::fill(synth::RandomTable + 65537, synth::RandomTable + 68865, c.word);
    const synth::ReverbPlan plan = synth::planReverb();
    for (int i = 0; i < 64; ++i) EXPECT_EQ(plan.lengths[i], c.firstLength - i) << "word " << c.word;
    EXPECT_EQ(plan.lengths[63], c.lastLength);
  }
  std::copy(saved.begin(), saved.end(), synth::RandomTable + 65537);
}

TEST(SynthBandPass, TinyStatesBecomeExactZeroAndAudibleOnesTrackTheInput) {
  const float coefficients[2] = {0.36f, 0.01f};
  double tiny[2] = {1e-30, -1e-30};
  EXPECT_EQ(static_cast<double>(synth::bandPass(0.0, coefficients, tiny)), 0.0);
  EXPECT_EQ(tiny[0], 0.0);
  EXPECT_EQ(tiny[1], 0.0);

  // A held input: the fast state converges on it, the slow one lags, so the
  // output rises and then falls back towards 0 (a band-pass passes no DC).
  double states[2] = {0.0, 0.0};
  double peak = 0.0, last = 0.0;
  for (int n = 0; n < 20000; ++n) {
    last = static_cast<double>(synth::bandPass(1000.0, coefficients, states));
    peak = std::max(peak, last);
  }
  EXPECT_NEAR(states[0], 1000.0, 1e-9);
  EXPECT_GT(peak, 850.0);
  EXPECT_LT(std::abs(last), 1e-3);
}

// One comb pass on a small fixture: an impulse on the left channel.
TEST(SynthCombPass, DelaysByItsLengthOnItsOwnChannel) {
  synth::setFpuDefaultState();
  const int length = 5, frames = 40;
  std::vector<double> dry(2 * frames, 0.0), wet(2 * frames, 0.0);
  dry[0] = 1.0;
  std::memset(app::songRender().combLine, 0, sizeof app::songRender().combLine);
  std::fill(std::begin(app::songRender().state.filterStates), std::end(app::songRender().state.filterStates), 0.0);
  synth::combPass(app::songRender(), length, 0, 0.9L, dry.data(), wet.data(), frames);

  // The line starts empty: nothing is heard for the first `length` frames.
  for (int n = 0; n < length; ++n) EXPECT_EQ(wet[2 * n], 0.0) << "frame " << n;
  // Frame `length` hears the band-passed impulse written at frame 0, times the tap gain.
  const double firstInput = static_cast<double>(0.36f) - static_cast<double>(0.01f);
  EXPECT_NEAR(wet[2 * length], firstInput * 0.125, 1e-15);
  // The right channel is neither read nor written.
  for (int n = 0; n < frames; ++n) EXPECT_EQ(wet[2 * n + 1], 0.0) << "frame " << n;
  // The next pass starts with the leftovers of this one in the line.
  bool leftovers = false;
  for (int i = 0; i < length; ++i) leftovers |= app::songRender().combLine[i] != 0.0;
  EXPECT_TRUE(leftovers);
  std::memset(app::songRender().combLine, 0, sizeof app::songRender().combLine);
  std::fill(std::begin(app::songRender().state.filterStates), std::end(app::songRender().state.filterStates), 0.0);
}

TEST(SynthCombPass, SilentInputLeavesTheWetMixSilent) {
  synth::setFpuDefaultState();
  std::memset(app::songRender().combLine, 0, sizeof app::songRender().combLine);
  std::fill(std::begin(app::songRender().state.filterStates), std::end(app::songRender().state.filterStates), 0.0);
  const int frames = 5000;
  std::vector<double> dry(2 * frames, 0.0), wet(2 * frames, 0.0);
  for (int pass = 0; pass < 4; ++pass) synth::combPass(app::songRender(), 1793 + pass, pass % 2, 0.95L, dry.data(), wet.data(), frames);
  EXPECT_TRUE(std::all_of(wet.begin(), wet.end(), [](double v) { return v == 0.0; }));
}

}  // namespace
