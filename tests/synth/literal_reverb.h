// literal_reverb.h: a dry signal and the literal reverb's result on it, the
// reference that the reverb's faster orders of work are compared with.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "synth/synth.h"

namespace literalreverb {

// Frames of the test signal: more than the kept input states of the fed
// passes (65536), ending in silence so that the tails ring out.
constexpr int kFrames = 150000;

// Interleaved stereo: a low sine with bursts of a high one, silent from 140000.
inline std::vector<double> drySignal() {
  std::vector<double> dry(2 * kFrames);
  for (int n = 0; n < kFrames; ++n) {
    const double v = n > 140000 ? 0.0 : 2000.0 * std::sin(0.02 * n) + (n % 9000 < 700 ? 900.0 * std::sin(n * 7.3) : 0.0);
    dry[2 * n] = dry[2 * n + 1] = v;
  }
  return dry;
}

// The comb line and the input filters' states back to zero.
inline void clear() {
  std::memset(synth::CombLine, 0, sizeof synth::CombLine);
  std::fill(std::begin(synth::State.filterStates), std::end(synth::State.filterStates), 0.0);
}

inline std::vector<double> combLine() { return {synth::CombLine, synth::CombLine + synth::kCombCapacity}; }
inline std::vector<double> filterStates() {
  return {std::begin(synth::State.filterStates), std::end(synth::State.filterStates)};
}

// What the literal passes leave: the wet signal, the comb line and the filter states.
struct Result {
  std::vector<double> wet, line, states;
};

// Runs the 64 literal comb passes over `dry` from a cleared reverb.
inline Result literalPasses(const std::vector<double>& dry) {
  clear();
  Result r;
  r.wet.assign(dry.size(), 0.0);
  const synth::ReverbPlan plan = synth::planReverb();
  for (int pass = 0; pass < synth::kCombCount; ++pass)
    synth::combPass(plan.lengths[pass], pass % 2, plan.gains[pass], dry.data(), r.wet.data(), kFrames);
  r.line = combLine();
  r.states = filterStates();
  return r;
}

}  // namespace literalreverb
