// voice_fast_job.h: what the common driver hands to the per-instruction-set
// voice kernels (voice_fast_sse2.cpp, voice_fast_avx2.cpp, voice_fast_avx512.cpp).
#pragma once

#include <cstddef>

#include "synth/synth.h"

namespace synth::voicefast {

// How a partial's edge gain behaves over the voice.
enum class GainMode {
  Unit,    // both edges still and every contributing gain is exactly 1: s += re
  Static,  // both edges still: one clamped gain per partial for the whole voice
  Glide,   // an edge moves: gA += dA, gB += dB and the clamp every frame
};

struct Job {
  const Partial* table;    // the set-up partials, not modified
  const int* active;       // table indices of the contributing partials, in table order
  const double* gain;      // Static: the clamped gain of each table entry
  int activeCount;
  GainMode mode;
  double dA, dB;           // per-frame gain increments (Glide)
  double one;              // the clamp's upper bound, kConstants.unitPair[0]
  double saturation;       // normaliser shape and partial count N
  double partialCount;
  double* out;
  int frames;
  bool bothHalves;
  double* workspace;       // 64-byte aligned, kWorkspaceDoubles
};

// A block holds at most this many lanes (partials); a chunk this many steps.
constexpr int kMaxBlockLanes = 32;
constexpr int kChunkSteps = 1024;
constexpr int kBlockFields = 7;  // rotator re, im; phasor re, im; gain A (or the gain), gain B; sums
constexpr size_t kWorkspaceDoubles =
    static_cast<size_t>(kBlockFields) * (kPartialCapacity + kMaxBlockLanes) + kChunkSteps + 16;

void runSse2(const Job& job);
void runAvx2(const Job& job);
void runAvx512(const Job& job);

}  // namespace synth::voicefast
