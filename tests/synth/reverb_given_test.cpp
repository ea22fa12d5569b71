// The reverb with every input state computed ahead (what the floor
// benchmark times) gives the literal passes' bits.
#include <gtest/gtest.h>

#include <vector>

#include "synth/voice_fast.h"
#include "tests/host/bit_compare.h"
#include "tests/synth/literal_reverb.h"

namespace {

TEST(SynthReverbGiven, PassesOnGivenInputStatesMatchTheLiteralOnes) {
  synth::ensureRandomTable();
  synth::setFpuDefaultState();
  const std::vector<double> dry = literalreverb::drySignal();
  const literalreverb::Result literal = literalreverb::literalPasses(dry);
  const int frames = literalreverb::kFrames;

  literalreverb::clear();
  std::vector<double> states(dry.size()), wet(dry.size(), 0.0);
  const int head = synth::reverbInputStates(dry.data(), frames, states.data());
  ASSERT_GT(head, 0) << "the later passes' input states never meet the first pass's";
  synth::reverbPassesGiven(states.data(), head, wet.data(), frames);
  EXPECT_EQ(firstDifference(wet, literal.wet), -1);
  EXPECT_EQ(firstDifference(literalreverb::combLine(), literal.line), -1);
  EXPECT_EQ(firstDifference(literalreverb::filterStates(), literal.states), -1);
}

}  // namespace
