// reverb.cpp: 64 feedback comb filters, half on each channel, fed by a
// band-passed copy of DryMix and with a band-pass inside each feedback loop.
//
// The passes share CombLine and the four filter states and never reset them,
// so they must run one after another, longest line first.
#include "synth/synth.h"
#include "synth/voice_fast.h"

namespace synth {

double CombLine[kCombCapacity];

long double bandPass(double x, const float coefficients[2], double states[2]) {
  // Each state update stays in extended precision until it is stored; the
  // (y + 1) - 1 step turns a state far below audibility into an exact 0.
  const long double one = State.unitPair[0];
  const long double input = x;
  long double fast = states[0];
  fast = fast + (input - fast) * static_cast<long double>(coefficients[0]);
  fast = (fast + one) - one;
  states[0] = static_cast<double>(fast);
  long double slow = states[1];
  slow = slow + (input - slow) * static_cast<long double>(coefficients[1]);
  slow = (slow + one) - one;
  states[1] = static_cast<double>(slow);
  // The band-pass output is the difference of the states as stored.
  return static_cast<long double>(states[0]) - static_cast<long double>(states[1]);
}

ReverbPlan planReverb() {
  // Selection sampling over the candidate lengths 3328 down to 1; the
  // feedback gain (extended precision) grows once per candidate.
  ReverbPlan plan{};
  long double gain = State.feedbackStart;
  const long double growth = State.feedbackGrowth;
  uint32_t needed = kCombCount;
  int chosen = 0;
  for (int length = kCombCapacity; length >= 1; --length) {
    const uint32_t left = static_cast<uint32_t>(length - 1792);  // candidates left, mod 2^32
    const uint32_t q = static_cast<uint32_t>((static_cast<uint64_t>(left) * RandomTable[65536 + length]) >> 32);
    if (q < needed) {
      plan.lengths[chosen] = length;
      plan.gains[chosen] = gain;
      ++chosen;
      --needed;
    }
    gain = gain * growth;
  }
  return plan;
}

void combPass(int length, int channel, long double gain, const double* dry, double* wet, int frames) {
  double* inputStates = State.filterStates;
  double* loopStates = State.filterStates + 2;
  const double tap = State.tapGain;
  int position = 0;  // n mod length
  for (int n = 0; n < frames; ++n) {
    const size_t i = 2 * static_cast<size_t>(n) + channel;
    const long double u = bandPass(dry[i], State.inputCoeffs, inputStates);
    const double d = CombLine[position];
    const long double w = bandPass(d, State.loopCoeffs, loopStates);
    wet[i] += d * tap;  // double: the tap is heard as the raw delayed value
    CombLine[position] = static_cast<double>(u + gain * w);  // extended, then stored
    if (++position == length) position = 0;
  }
}

void applyReverb() {
  if (kernelLevel() != KernelLevel::Reference) {
    applyReverbFast();  // the same bits with fewer extended-precision steps
    return;
  }
  const ReverbPlan plan = planReverb();
  for (int pass = 0; pass < kCombCount; ++pass)
    combPass(plan.lengths[pass], pass % 2, plan.gains[pass], DryMix, WetMix, kSongFrames);
}

}  // namespace synth
