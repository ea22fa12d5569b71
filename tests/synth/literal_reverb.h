// literal_reverb.h: a dry signal and the literal reverb's result on it, the
// reference that the reverb's faster orders of work are compared with.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "synth/song_render.h"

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
inline void clear(synth::SongRender& render) {
  std::memset(render.combLine, 0, sizeof render.combLine);
  std::fill(std::begin(render.state.filterStates), std::end(render.state.filterStates), 0.0);
}

inline std::vector<double> combLine(const synth::SongRender& render) { return {render.combLine, render.combLine + synth::kCombCapacity}; }
inline std::vector<double> filterStates(const synth::SongRender& render) {
  return {std::begin(render.state.filterStates), std::end(render.state.filterStates)};
}

// What the literal passes leave: the wet signal, the comb line and the filter states.
struct Result {
  std::vector<double> wet, line, states;
};

// Runs the 64 literal comb passes over `dry` from a cleared reverb.
inline Result literalPasses(synth::SongRender& render, const std::vector<double>& dry) {
  clear(render);
  Result r;
  r.wet.assign(dry.size(), 0.0);
  const synth::ReverbPlan plan = synth::planReverb();
  for (int pass = 0; pass < synth::kCombCount; ++pass)
    synth::combPass(render, plan.lengths[pass], pass % 2, plan.gains[pass], dry.data(), r.wet.data(), kFrames);
  r.line = combLine(render);
  r.states = filterStates(render);
  return r;
}

}  // namespace literalreverb
