// The reverb with every input state computed ahead (what the floor
// benchmark times) gives the literal passes' bits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "synth/voice_fast.h"
#include "tests/host/bit_compare.h"

namespace {

TEST(SynthReverbGiven, PassesOnGivenInputStatesMatchTheLiteralOnes) {
  synth::ensureRandomTable();
  synth::setFpuDefaultState();
  const int frames = 150000;
  std::vector<double> dry(2 * frames);
  for (int n = 0; n < frames; ++n) {
    const double v = n > 140000 ? 0.0 : 2000.0 * std::sin(0.02 * n) + (n % 9000 < 700 ? 900.0 * std::sin(n * 7.3) : 0.0);
    dry[2 * n] = dry[2 * n + 1] = v;
  }
  auto clear = [] {
    std::memset(synth::CombLine, 0, sizeof synth::CombLine);
    std::fill(std::begin(synth::State.filterStates), std::end(synth::State.filterStates), 0.0);
  };
  clear();
  std::vector<double> literal(dry.size(), 0.0);
  const synth::ReverbPlan plan = synth::planReverb();
  for (int pass = 0; pass < synth::kCombCount; ++pass)
    synth::combPass(plan.lengths[pass], pass % 2, plan.gains[pass], dry.data(), literal.data(), frames);
  const std::vector<double> literalLine(synth::CombLine, synth::CombLine + synth::kCombCapacity);
  const std::vector<double> literalStates(std::begin(synth::State.filterStates), std::end(synth::State.filterStates));

  clear();
  std::vector<double> states(dry.size()), wet(dry.size(), 0.0);
  const int head = synth::reverbInputStates(dry.data(), frames, states.data());
  ASSERT_GT(head, 0) << "the later passes' input states never meet the first pass's";
  synth::reverbPassesGiven(states.data(), head, wet.data(), frames);
  EXPECT_EQ(firstDifference(wet, literal), -1);
  EXPECT_EQ(firstDifference(std::vector<double>(synth::CombLine, synth::CombLine + synth::kCombCapacity), literalLine),
            -1);
  EXPECT_EQ(firstDifference(std::vector<double>(std::begin(synth::State.filterStates),
                                                std::end(synth::State.filterStates)),
                            literalStates),
            -1);
}

}  // namespace
