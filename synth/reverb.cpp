// reverb.cpp: 64 feedback comb filters, half on each channel, fed by a
// band-passed copy of DryMix and with a band-pass inside each feedback loop.
//
// The passes share the comb line and the four filter states and never reset them,
// so they must run one after another, longest line first.
#include "synth/song_render.h"
#include "synth/voice_fast.h"

namespace synth {

long double bandPass(double x, const float coefficients[2], double states[2]) {
  // Each state update stays in extended precision until it is stored; the
  // (y + 1) - 1 step turns a state far below audibility into an exact 0.
  const long double one = kConstants.unitPair[0];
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
  long double gain = kConstants.feedbackStart;
  const long double growth = kConstants.feedbackGrowth;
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

void combPass(SongRender& render, int length, int channel, long double gain, const double* dry, double* wet,
              int frames) {
  double* inputStates = render.state.filterStates;
  double* loopStates = render.state.filterStates + 2;
  double* line = render.combLine;
  const double tap = kConstants.tapGain;
  int position = 0;  // n mod length
  for (int n = 0; n < frames; ++n) {
    const size_t i = 2 * static_cast<size_t>(n) + channel;
    const long double u = bandPass(dry[i], kConstants.inputCoeffs, inputStates);
    const double d = line[position];
    const long double w = bandPass(d, kConstants.loopCoeffs, loopStates);
    wet[i] += d * tap;  // double: the tap is heard as the raw delayed value
    line[position] = static_cast<double>(u + gain * w);  // extended, then stored
    if (++position == length) position = 0;
  }
}

void applyReverb(SongRender& render, int frames) {
  if (kernelLevel() != KernelLevel::Reference) {
    applyReverbFast(render, frames);  // the same bits with fewer extended-precision steps
    return;
  }
  const ReverbPlan plan = planReverb();
  for (int pass = 0; pass < kCombCount; ++pass)
    combPass(render, plan.lengths[pass], pass % 2, plan.gains[pass], render.dry, render.wet, frames);
}

}  // namespace synth
