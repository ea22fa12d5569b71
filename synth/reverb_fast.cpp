// reverb_fast.cpp: the 64 comb passes with the same bits and fewer x87 steps.
//
// Two things make the literal pass slow: both band-passes per frame, each a
// chain of extended-precision roundings, and the filter states travelling
// through memory between calls. Here the states live in locals, and the
// input band-pass is run in full only once: DryMix is mono while the reverb
// runs (every instrument adds the same value to both channels), so every
// pass feeds that filter the same signal, only from a different start state.
// The first pass records the filter's states after every frame; a later pass
// runs the filter itself only until its two states are bit-equal to the
// recorded ones at the same frame, and from there on reads the recording
// (the same states and the same input give the same states ever after).
// What remains per frame is the loop band-pass, the line and the tap.
#include <cstdint>
#include <cstring>

#include "synth/voice_fast.h"

namespace synth {

namespace {

// The input band-pass states (fast, slow) after each frame of the first pass.
double InputTrajectory[2 * static_cast<size_t>(kSongFrames)];

enum class InputMode {
  Record,  // run the input filter and record its states
  Follow,  // run it until it meets the recording, then read the recording
  Live,    // run it everywhere (a channel whose signal was not recorded)
};

bool sameBits(double a, double b) {
  uint64_t x, y;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;
}

// True when both channels of every frame hold the same bits.
bool isMono(const double* mix, int frames) {
  for (size_t i = 0; i < 2 * static_cast<size_t>(frames); i += 2)
    if (!sameBits(mix[i], mix[i + 1])) return false;
  return true;
}

// One literal band-pass state update: y + (x - y)*c, then (y + 1) - 1, all
// in extended precision, stored as a double.
inline double onePole(double state, long double x, long double c, long double one) {
  long double y = state;
  y = y + (x - y) * c;
  y = (y + one) - one;
  return static_cast<double>(y);
}

struct PassState {
  double inFast, inSlow, loopFast, loopSlow;
};

// One comb pass of `length` on `channel`; the same arithmetic as combPass.
void runPass(int length, int channel, long double gain, const double* dry, double* wet, int frames,
             InputMode mode, PassState& st) {
  const long double one = State.unitPair[0];
  const long double inFastC = State.inputCoeffs[0], inSlowC = State.inputCoeffs[1];
  const long double loopFastC = State.loopCoeffs[0], loopSlowC = State.loopCoeffs[1];
  const double tap = State.tapGain;
  double inFast = st.inFast, inSlow = st.inSlow, loopFast = st.loopFast, loopSlow = st.loopSlow;
  double* line = CombLine;
  int position = 0;
  int n = 0;

  auto loopStep = [&](size_t i, long double u) {
    const double d = line[position];
    const long double x = d;
    loopFast = onePole(loopFast, x, loopFastC, one);
    loopSlow = onePole(loopSlow, x, loopSlowC, one);
    const long double w = static_cast<long double>(loopFast) - static_cast<long double>(loopSlow);
    wet[i] += d * tap;
    line[position] = static_cast<double>(u + gain * w);
    if (++position == length) position = 0;
  };

  // The input filter run in full, until it meets the recording (Follow).
  for (; n < frames; ++n) {
    const size_t i = 2 * static_cast<size_t>(n) + channel;
    const long double x = dry[i];
    inFast = onePole(inFast, x, inFastC, one);
    inSlow = onePole(inSlow, x, inSlowC, one);
    if (mode == InputMode::Record) {
      InputTrajectory[2 * static_cast<size_t>(n)] = inFast;
      InputTrajectory[2 * static_cast<size_t>(n) + 1] = inSlow;
    }
    loopStep(i, static_cast<long double>(inFast) - static_cast<long double>(inSlow));
    if (mode == InputMode::Follow && sameBits(inFast, InputTrajectory[2 * static_cast<size_t>(n)]) &&
        sameBits(inSlow, InputTrajectory[2 * static_cast<size_t>(n) + 1])) {
      ++n;
      break;
    }
  }
  // The rest of the pass reads the recorded input states.
  if (n < frames) {
    for (; n < frames; ++n) {
      const double* rec = InputTrajectory + 2 * static_cast<size_t>(n);
      loopStep(2 * static_cast<size_t>(n) + channel,
               static_cast<long double>(rec[0]) - static_cast<long double>(rec[1]));
    }
    inFast = InputTrajectory[2 * static_cast<size_t>(frames) - 2];
    inSlow = InputTrajectory[2 * static_cast<size_t>(frames) - 1];
  }
  st = {inFast, inSlow, loopFast, loopSlow};
}

}  // namespace

void applyReverbFast() { reverbPassesFast(DryMix, WetMix, kSongFrames); }

void reverbPassesFast(const double* dry, double* wet, int frames) {
  const ReverbPlan plan = planReverb();
  const bool mono = isMono(dry, frames);
  PassState st{State.filterStates[0], State.filterStates[1], State.filterStates[2], State.filterStates[3]};
  for (int pass = 0; pass < kCombCount; ++pass) {
    const int channel = pass % 2;
    InputMode mode = InputMode::Follow;
    if (pass == 0) mode = InputMode::Record;
    else if (channel != 0 && !mono) mode = InputMode::Live;
    runPass(plan.lengths[pass], channel, plan.gains[pass], dry, wet, frames, mode, st);
  }
  State.filterStates[0] = st.inFast;
  State.filterStates[1] = st.inSlow;
  State.filterStates[2] = st.loopFast;
  State.filterStates[3] = st.loopSlow;
}

}  // namespace synth
