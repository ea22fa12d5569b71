// reverb_fast.cpp: the 64 comb passes with the same bits in less time.
//
// The loop band-pass is one serial chain of extended-precision roundings
// through all 64 passes, so the reverb takes as long as that chain. Here:
// - the filter states live in locals instead of travelling through memory
//   between calls;
// - the input band-pass is not on that chain, and with a mono dry mix (every
//   instrument adds the same value to both channels) every pass feeds it the
//   same signal, only from a different start state. The first pass runs it
//   in full and keeps, for every frame, what it adds to the line from it:
//   u = fast - slow, an extended value, 10 bytes a frame (the kept input).
//   Every later pass starts its input filter from the first pass's end
//   states, follows its own way in (the head) until its states are
//   bit-equal to the first pass's, and from there on has exactly the first
//   pass's states (the same states and the same input give the same states
//   ever after), so it reads the head's values and then the kept input and
//   runs no input filter at all. The song render lends the passes the bytes
//   of its output buffer that it converts into behind the last pass (4 bytes
//   a frame: the kept input of the first 40 % of the frames); an array of the render
//   holds the rest. Frames beyond what is kept (fewer kept on purpose, or no
//   lender) are recomputed by each pass from checkpoints, the input filter's
//   states at the start of every segment;
// - each state update goes on speculatively past the (y + 1) - 1 step (see
//   onePole), which shortens the chain by a third;
// - the song-length streams are prefetched.
#include <climits>
#include <cstdint>
#include <cstring>

#include "synth/song_render.h"

namespace synth {

namespace {

// A segment: the unit of checkpoints and of the progress a pass reports.
constexpr int kSegmentFrames = ReverbStore::kSegmentFrames;
// Every later pass starts its input filter from the first pass's end states,
// so all of them share one way in to the kept input: these values, from
// frame 0 until the frame where the states meet (at most kHeadFrames).
constexpr int kHeadFrames = ReverbStore::kHeadFrames;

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

// An extended value as its 10 bytes, and back: bit for bit.
inline void storeExtended(unsigned char* p, long double v) {
  asm("fstpt %0" : "=m"(*reinterpret_cast<unsigned char(*)[kReverbInputBytes]>(p)) : "t"(v) : "st");
}
inline long double loadExtended(const unsigned char* p) {
  long double v;
  asm("fldt %1" : "=t"(v) : "m"(*reinterpret_cast<const unsigned char(*)[kReverbInputBytes]>(p)));
  return v;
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
  Recorded,  // the line input u of each frame is read from `recorded`
  Live,      // the input filter runs here
  Record,    // it runs here and u is written to `recorded`
};

struct Pass {
  int length, channel;
  long double gain;
  const double* input;  // the dry channel this pass hears, every other double
  double* wet;
  double* line;         // the comb line
};

// Frames [from, to) of a pass; the same arithmetic, step for step, as
// combPass. `recorded` holds u of frame n at kReverbInputBytes * (n - base).
template <Input input>
void passFrames(const Pass& pass, unsigned char* recorded, int base, int from, int to, PassState& st) {
  const long double one = kConstants.unitPair[0];
  const float inFastC = kConstants.inputCoeffs[0], inSlowC = kConstants.inputCoeffs[1];
  const float loopFastC = kConstants.loopCoeffs[0], loopSlowC = kConstants.loopCoeffs[1];
  const double tap = kConstants.tapGain;
  double* const combLine = pass.line;
  const long double gain = pass.gain;
  double inFast = st.inFast, inSlow = st.inSlow, loopFast = st.loopFast, loopSlow = st.loopSlow;
  int n = from;
  while (n < to) {
    // A run of frames that does not wrap around the line.
    double* line = combLine + st.position;
    const int run = to - n < pass.length - st.position ? to - n : pass.length - st.position;
    const int runEnd = n + run;
    for (; n < runEnd; ++n, ++line) {
      const size_t i = 2 * static_cast<size_t>(n);
      // The dry, wet and recorded streams come from memory, far beyond the
      // caches: ask for them 512 frames ahead.
      __builtin_prefetch(pass.wet + i + pass.channel + 1024, 1);
      long double u;
      if constexpr (input == Input::Recorded) {
        const unsigned char* r = recorded + kReverbInputBytes * static_cast<size_t>(n - base);
        __builtin_prefetch(r + 512 * kReverbInputBytes);
        u = loadExtended(r);
      } else {
        __builtin_prefetch(pass.input + i + 1024);
        const long double x = pass.input[i];
        inFast = onePole(inFast, x, inFastC, one);
        inSlow = onePole(inSlow, x, inSlowC, one);
        u = static_cast<long double>(inFast) - static_cast<long double>(inSlow);
        if constexpr (input == Input::Record) storeExtended(recorded + kReverbInputBytes * static_cast<size_t>(n - base), u);
      }
      const double d = *line;
      const long double x = d;
      loopFast = onePole(loopFast, x, loopFastC, one);
      loopSlow = onePole(loopSlow, x, loopSlowC, one);
      const long double w = static_cast<long double>(loopFast) - static_cast<long double>(loopSlow);
      pass.wet[i + pass.channel] += d * tap;
      *line = static_cast<double>(u + gain * w);
    }
    st.position = static_cast<int>(line - combLine);
    if (st.position == pass.length) st.position = 0;
  }
  st.inFast = inFast, st.inSlow = inSlow, st.loopFast = loopFast, st.loopSlow = loopSlow;
}

// Where the kept input of frames [0, frames) lives: the first lentFrames in
// the lender's bytes, the rest in the render's array.
struct KeptPlace {
  unsigned char* lent;
  int lentFrames;
  int frames;
  unsigned char* rest;
};

// Frames [from, to) of a pass, inside the kept frames, with their kept input.
template <Input input>
void passKept(const Pass& pass, const KeptPlace& kept, int from, int to, PassState& st) {
  const int split = kept.lentFrames;
  if (from < split) passFrames<input>(pass, kept.lent, 0, from, to < split ? to : split, st);
  if (to > split) passFrames<input>(pass, kept.rest, split, from > split ? from : split, to, st);
}

// The input filter alone over frames [from, to) of `input` (every other
// double) from states (fast, slow), which it leaves at their values after the
// last frame run. Frame from + m's states go to states[2m], states[2m + 1]
// and its line input u to kept[10 m] (either may be nullptr). With `meet`,
// stops after the frame whose states equal meet's (indexed as `states`) and
// returns the frames run, or 0 when no frame meets them; without, returns
// the frames run.
int inputStates(const double* input, int from, int to, double& fast, double& slow, double* states,
                unsigned char* kept, const double* meet) {
  const long double one = kConstants.unitPair[0];
  const float cFast = kConstants.inputCoeffs[0], cSlow = kConstants.inputCoeffs[1];
  for (int n = from; n < to; ++n) {
    __builtin_prefetch(input + 2 * static_cast<size_t>(n) + 1024);
    const long double x = input[2 * static_cast<size_t>(n)];
    fast = onePole(fast, x, cFast, one);
    slow = onePole(slow, x, cSlow, one);
    const size_t m = static_cast<size_t>(n - from);
    if (states) {
      states[2 * m] = fast;
      states[2 * m + 1] = slow;
    }
    if (kept) storeExtended(kept + kReverbInputBytes * m, static_cast<long double>(fast) - static_cast<long double>(slow));
    if (meet && sameBits(fast, meet[2 * m]) && sameBits(slow, meet[2 * m + 1])) return n - from + 1;
  }
  return meet ? 0 : to - from;
}

// The later passes' shared head from the first pass's end states: its line
// input into the head input; its length, 0 if it does not meet the meeting
// states within `limit` frames (which they must cover).
int headFrom(ReverbStore& store, const double* input, int limit, double endFast, double endSlow) {
  return inputStates(input, 0, limit, endFast, endSlow, nullptr, store.headInput, store.meetStates);
}

}  // namespace

void applyReverbFast(SongRender& render, int frames) { reverbPassesFast(render, render.dry, render.wet, frames); }

void reverbPassesFast(SongRender& render, const double* dry, double* wet, int frames) {
  reverbPassesFollowing(render, dry, isMono(dry, frames), wet, frames, nullptr);
}

void setReverbKeptFrames(SongRender& render, int frames) {
  frames -= frames % kSegmentFrames;
  render.reverbStore.keptLimit = frames < kHeadFrames ? kHeadFrames : frames;
}

int reverbReadBackFrames(const SongRender& render) { return render.reverbStore.readBackFrames; }

void reverbPassesFollowing(SongRender& render, const double* dry, bool mono, double* wet, int frames,
                           const ReverbFollow* follow) {
  ReverbStore& store = render.reverbStore;
  double* const filterStates = render.state.filterStates;
  const ReverbPlan plan = planReverb();
  const double startFast = filterStates[0], startSlow = filterStates[1];
  PassState st{startFast, startSlow, filterStates[2], filterStates[3], 0};
  const int segments = frames > 0 ? (frames + kSegmentFrames - 1) / kSegmentFrames : 0;
  auto segmentEnd = [&](int k) { return k + 1 < segments ? (k + 1) * kSegmentFrames : frames; };
  auto report = [&](int pass, int done) {
    if (follow && follow->progress) follow->progress(pass, done, follow->context);
  };

  // What the passes keep: as much as the lender and the store hold, within
  // its limit; a shorter span ends on a segment boundary, where recomputing
  // from a checkpoint starts.
  KeptPlace kept{nullptr, 0, 0, store.keptInput};
  if (mono) {
    if (follow && follow->lent) {
      const size_t lent = follow->lentBytes / kReverbInputBytes;
      kept.lent = follow->lent;
      kept.lentFrames = lent < static_cast<size_t>(frames) ? static_cast<int>(lent) : frames;
    }
    const long long room = static_cast<long long>(kept.lentFrames) + store.keptFrames;
    long long span = frames < room ? frames : room;
    if (span > store.keptLimit) span = store.keptLimit;
    if (span < frames) span -= span % kSegmentFrames;
    kept.frames = static_cast<int>(span);
    if (kept.lentFrames > kept.frames) kept.lentFrames = kept.frames;
  }
  store.readBackFrames = 0;
  double endFast = 0.0, endSlow = 0.0;  // the first pass's last states
  int head = 0;

  for (int p = 0; p < kCombCount; ++p) {
    const int channel = p % 2;
    const Pass pass{plan.lengths[p], channel, plan.gains[p], dry + (mono ? 0 : channel), wet, render.combLine};
    st.position = 0;
    if (p == 0) {
      // Segment by segment behind the dry mix as it is finished, keeping
      // the line input for the later passes.
      for (int k = 0; k < segments; ++k) {
        const int from = k * kSegmentFrames, to = segmentEnd(k);
        if (follow && follow->awaitInput) follow->awaitInput(to, follow->context);
        store.checkpoints[2 * k] = st.inFast;
        store.checkpoints[2 * k + 1] = st.inSlow;
        const int keptTo = to < kept.frames ? to : kept.frames;
        if (from < keptTo) passKept<Input::Record>(pass, kept, from, keptTo, st);
        if (keptTo < to) passFrames<Input::Live>(pass, nullptr, 0, keptTo > from ? keptTo : from, to, st);
        report(p, to);
      }
      endFast = st.inFast;
      endSlow = st.inSlow;
      if (kept.frames > 0) {
        // The first pass's states over the head frames, then the later
        // passes' way in to them.
        const int limit = kept.frames < kHeadFrames ? kept.frames : kHeadFrames;
        double fast = startFast, slow = startSlow;
        inputStates(dry, 0, limit, fast, slow, store.meetStates, nullptr, nullptr);
        head = headFrom(store, dry, limit, endFast, endSlow);
      }
      continue;
    }
    if (head > 0 && sameBits(st.inFast, endFast) && sameBits(st.inSlow, endSlow)) {
      // The usual case: the shared head, the kept input, then segments
      // recomputed from their checkpoints.
      passFrames<Input::Recorded>(pass, store.headInput, 0, 0, head, st);
      for (int k = 0; k < segments; ++k) {
        const int start = k * kSegmentFrames, to = segmentEnd(k);
        const int from = start > head ? start : head;
        if (from >= to) continue;
        if (to <= kept.frames) {
          passKept<Input::Recorded>(pass, kept, from, to, st);
        } else {
          st.inFast = store.checkpoints[2 * k];
          st.inSlow = store.checkpoints[2 * k + 1];
          passFrames<Input::Live>(pass, nullptr, 0, from, to, st);
        }
        report(p, to);
      }
      st.inFast = endFast;
      st.inSlow = endSlow;
      store.readBackFrames = kept.frames;
    } else {
      for (int k = 0; k < segments; ++k) {
        passFrames<Input::Live>(pass, nullptr, 0, k * kSegmentFrames, segmentEnd(k), st);
        report(p, segmentEnd(k));
      }
    }
  }
  filterStates[0] = st.inFast;
  filterStates[1] = st.inSlow;
  filterStates[2] = st.loopFast;
  filterStates[3] = st.loopSlow;
}

int reverbInputStates(SongRender& render, const double* dry, int frames, unsigned char* input) {
  if (frames <= 0) return 0;
  ReverbStore& store = render.reverbStore;
  const int limit = frames < kHeadFrames ? frames : kHeadFrames;
  double fast = render.state.filterStates[0], slow = render.state.filterStates[1];
  inputStates(dry, 0, limit, fast, slow, store.meetStates, input, nullptr);
  inputStates(dry, limit, frames, fast, slow, nullptr, input + kReverbInputBytes * static_cast<size_t>(limit), nullptr);
  store.givenEnd[0] = fast;
  store.givenEnd[1] = slow;
  return headFrom(store, dry, limit, fast, slow);
}

void reverbPassesGiven(SongRender& render, const unsigned char* input, int headFrames, double* wet, int frames) {
  ReverbStore& store = render.reverbStore;
  double* const filterStates = render.state.filterStates;
  const ReverbPlan plan = planReverb();
  unsigned char* given = const_cast<unsigned char*>(input);  // read only: Input::Recorded
  PassState st{filterStates[0], filterStates[1], filterStates[2], filterStates[3], 0};
  for (int p = 0; p < kCombCount; ++p) {
    const Pass pass{plan.lengths[p], p % 2, plan.gains[p], nullptr, wet, render.combLine};
    st.position = 0;
    if (p == 0) {
      passFrames<Input::Recorded>(pass, given, 0, 0, frames, st);
    } else {
      passFrames<Input::Recorded>(pass, store.headInput, 0, 0, headFrames, st);
      passFrames<Input::Recorded>(pass, given, 0, headFrames, frames, st);
    }
  }
  if (frames > 0) {
    filterStates[0] = store.givenEnd[0];
    filterStates[1] = store.givenEnd[1];
  }
  filterStates[2] = st.loopFast;
  filterStates[3] = st.loopSlow;
}

}  // namespace synth
