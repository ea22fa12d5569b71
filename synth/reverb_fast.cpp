// reverb_fast.cpp: the 64 comb passes with the same bits in less time.
//
// The loop band-pass is one serial chain of extended-precision roundings
// through all 64 passes, so the reverb takes as long as that chain. Here:
// - the filter states live in locals instead of travelling through memory
//   between calls;
// - the input band-pass runs in full only once: DryMix is mono while the
//   reverb runs (every instrument adds the same value to both channels), so
//   every pass feeds that filter the same signal, only from a different start
//   state. The first pass records the filter's states after every frame; a
//   later pass reads them from the frame where its own states become
//   bit-equal to the recorded ones (the same states and the same input give
//   the same states ever after). All later passes start from the same state,
//   so the stretch before they meet is computed once and shared;
// - each state update goes on speculatively past the (y + 1) - 1 step (see
//   onePole), which shortens the chain by a third;
// - the song-length streams are prefetched.
#include <cstdint>
#include <cstring>

#include "synth/voice_fast.h"

namespace synth {

namespace {

// The input band-pass states (fast, slow) after each frame of the first pass.
double InputTrajectory[2 * static_cast<size_t>(kSongFrames)];

// Every later pass starts its input filter from the first pass's end states,
// so all of them share one way in to the recording: these states, from frame
// 0 until the frame where they meet InputTrajectory (at most kHeadFrames).
constexpr int kHeadFrames = 65536;
double HeadTrajectory[2 * kHeadFrames];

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

// One literal band-pass state update: e = y + (x - y)*c, then (e + 1) - 1,
// all in extended precision, stored as a double. The float coefficient widens
// exactly (and lets the compiler multiply straight from memory).
//
// The state is one long serial chain through all passes, so its latency is
// the reverb's time. The (e + 1) - 1 step almost never changes e as a double
// (it does for states below about 2^-64, which it turns into 0, and rarely
// by a last-bit rounding), so the next step goes on with e rounded to double
// at once, and the full value is checked beside it: a mismatch takes the
// branch and stores the literal result. The processor predicts the branch
// not taken and runs ahead without waiting for the two extra roundings.
inline double onePole(double state, long double x, float c, long double one) {
  long double y = state;
  const long double e = y + (x - y) * static_cast<long double>(c);
  double result = static_cast<double>(e);
  const double literal = static_cast<double>((e + one) - one);
  if (__builtin_expect(!sameBits(result, literal), 0)) {
    asm volatile("");  // keeps this a branch: a select would wait for both values
    result = literal;
  }
  return result;
}

// Everything one pass carries from frame to frame, and into the next pass.
struct PassState {
  double inFast, inSlow;      // input band-pass
  double loopFast, loopSlow;  // loop band-pass
  int position;               // n mod length
};

enum class Input {
  Recorded,  // the input filter's states after each frame are read from `recorded`
  Live,      // the input filter runs here
  Record,    // it runs here and its states are written to `recorded`
  Follow,    // it runs here until its states equal those in `recorded`
};

struct Pass {
  int length, channel;
  long double gain;
  const double* dry;
  double* wet;
};

// Frames [from, to) of a pass; the same arithmetic, step for step, as
// combPass. Returns the frame after the last one done: `to`, or with Follow
// the frame after the one whose states met the recording.
template <Input input>
int passFrames(const Pass& pass, double* recorded, int from, int to, PassState& st) {
  const long double one = State.unitPair[0];
  const float inFastC = State.inputCoeffs[0], inSlowC = State.inputCoeffs[1];
  const float loopFastC = State.loopCoeffs[0], loopSlowC = State.loopCoeffs[1];
  const double tap = State.tapGain;
  const long double gain = pass.gain;
  double inFast = st.inFast, inSlow = st.inSlow, loopFast = st.loopFast, loopSlow = st.loopSlow;
  int n = from;
  while (n < to) {
    // A run of frames that does not wrap around the line.
    double* line = CombLine + st.position;
    const int run = to - n < pass.length - st.position ? to - n : pass.length - st.position;
    const int runEnd = n + run;
    for (; n < runEnd; ++n, ++line) {
      const size_t i = 2 * static_cast<size_t>(n) + pass.channel;
      // The dry, wet and recorded streams come from memory, far beyond the
      // caches: ask for them 512 frames (8 KB) ahead.
      __builtin_prefetch(pass.wet + i + 1024, 1);
      if (input == Input::Recorded) __builtin_prefetch(recorded + 2 * static_cast<size_t>(n) + 1024);
      else __builtin_prefetch(pass.dry + i + 1024);
      long double u;
      if (input == Input::Recorded) {
        u = static_cast<long double>(recorded[2 * static_cast<size_t>(n)]) -
            static_cast<long double>(recorded[2 * static_cast<size_t>(n) + 1]);
      } else {
        const long double x = pass.dry[i];
        inFast = onePole(inFast, x, inFastC, one);
        inSlow = onePole(inSlow, x, inSlowC, one);
        if (input == Input::Record) {
          recorded[2 * static_cast<size_t>(n)] = inFast;
          recorded[2 * static_cast<size_t>(n) + 1] = inSlow;
        }
        u = static_cast<long double>(inFast) - static_cast<long double>(inSlow);
      }
      const double d = *line;
      const long double x = d;
      loopFast = onePole(loopFast, x, loopFastC, one);
      loopSlow = onePole(loopSlow, x, loopSlowC, one);
      const long double w = static_cast<long double>(loopFast) - static_cast<long double>(loopSlow);
      pass.wet[i] += d * tap;
      *line = static_cast<double>(u + gain * w);
      if (input == Input::Follow && sameBits(inFast, recorded[2 * static_cast<size_t>(n)]) &&
          sameBits(inSlow, recorded[2 * static_cast<size_t>(n) + 1])) {
        ++n;
        st.position = static_cast<int>(line + 1 - CombLine);
        if (st.position == pass.length) st.position = 0;
        st.inFast = inFast, st.inSlow = inSlow, st.loopFast = loopFast, st.loopSlow = loopSlow;
        return n;
      }
    }
    st.position = static_cast<int>(line - CombLine);
    if (st.position == pass.length) st.position = 0;
  }
  st.inFast = inFast, st.inSlow = inSlow, st.loopFast = loopFast, st.loopSlow = loopSlow;
  return n;
}

// The input filter alone from the given states over dry's channel 0 until
// its states equal InputTrajectory's; the frames run are written to
// HeadTrajectory. Returns their count, or 0 if they did not meet in kHeadFrames.
int buildHead(const double* dry, int frames, double fast, double slow) {
  const long double one = State.unitPair[0];
  const float cFast = State.inputCoeffs[0], cSlow = State.inputCoeffs[1];
  const int limit = frames < kHeadFrames ? frames : kHeadFrames;
  for (int n = 0; n < limit; ++n) {
    const long double x = dry[2 * static_cast<size_t>(n)];
    fast = onePole(fast, x, cFast, one);
    slow = onePole(slow, x, cSlow, one);
    HeadTrajectory[2 * n] = fast;
    HeadTrajectory[2 * n + 1] = slow;
    if (sameBits(fast, InputTrajectory[2 * static_cast<size_t>(n)]) &&
        sameBits(slow, InputTrajectory[2 * static_cast<size_t>(n) + 1]))
      return n + 1;
  }
  return 0;
}

}  // namespace

void applyReverbFast() { reverbPassesFast(DryMix, WetMix, kSongFrames); }

void reverbPassesFast(const double* dry, double* wet, int frames) {
  const ReverbPlan plan = planReverb();
  const bool mono = isMono(dry, frames);
  PassState st{State.filterStates[0], State.filterStates[1], State.filterStates[2], State.filterStates[3], 0};
  double endFast = 0.0, endSlow = 0.0;  // the recording's last states
  int head = 0;
  for (int p = 0; p < kCombCount; ++p) {
    const Pass pass{plan.lengths[p], p % 2, plan.gains[p], dry, wet};
    st.position = 0;
    if (frames <= 0) continue;
    if (p == 0) {
      passFrames<Input::Record>(pass, InputTrajectory, 0, frames, st);
      endFast = st.inFast;
      endSlow = st.inSlow;
      head = buildHead(dry, frames, endFast, endSlow);
    } else if (pass.channel != 0 && !mono) {
      passFrames<Input::Live>(pass, nullptr, 0, frames, st);
    } else if (head > 0 && sameBits(st.inFast, endFast) && sameBits(st.inSlow, endSlow)) {
      // The usual case: the shared head, then the recording.
      passFrames<Input::Recorded>(pass, HeadTrajectory, 0, head, st);
      passFrames<Input::Recorded>(pass, InputTrajectory, head, frames, st);
      st.inFast = endFast;
      st.inSlow = endSlow;
    } else {
      const int met = passFrames<Input::Follow>(pass, InputTrajectory, 0, frames, st);
      if (met < frames) {
        passFrames<Input::Recorded>(pass, InputTrajectory, met, frames, st);
        st.inFast = endFast;
        st.inSlow = endSlow;
      }
    }
  }
  State.filterStates[0] = st.inFast;
  State.filterStates[1] = st.inSlow;
  State.filterStates[2] = st.loopFast;
  State.filterStates[3] = st.loopSlow;
}

}  // namespace synth
