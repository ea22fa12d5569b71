// reverb_fast.cpp: the 64 comb passes with the same bits in less time.
//
// The loop band-pass is one serial chain of extended-precision roundings
// through all 64 passes, so the reverb takes as long as that chain. Here:
// - the filter states live in locals instead of travelling through memory
//   between calls;
// - the input band-pass is not on that chain, and with a mono dry mix (every
//   instrument adds the same value to both channels) every pass feeds it the
//   same signal, only from a different start state. The first pass runs it
//   in full and keeps its states after each frame of the first kCacheFrames
//   frames, plus the states at the start of every segment of kSegmentFrames
//   frames (a checkpoint). Every later pass starts from the first pass's end
//   states, follows its own way in (the head) until its states are
//   bit-equal to the first pass's, and from there on has exactly the first
//   pass's states (the same states and the same input give the same states
//   ever after). So a later pass reads the head and the kept states, and
//   beyond them any segment can be recomputed from its checkpoint: by
//   another thread ahead of the pass (feedReverbInput, into a small ring),
//   or by the pass itself when no segment is ready;
// - each state update goes on speculatively past the (y + 1) - 1 step (see
//   onePole), which shortens the chain by a third;
// - the song-length streams are prefetched.
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>

#include "synth/threads.h"
#include "synth/voice_fast.h"

namespace synth {

namespace {

// A segment: the unit of checkpoints, of recomputed input states and of the
// progress a pass reports.
constexpr int kSegmentFrames = 8192;
// The first pass's input states kept for the later passes: 64 MiB, about
// half of the song (what the render's memory limit leaves). Beyond it the
// states are recomputed from checkpoints.
constexpr int kCacheFrames = 512 * kSegmentFrames;
// Every later pass starts its input filter from the first pass's end states,
// so all of them share one way in to the kept states: these states, from
// frame 0 until the frame where they meet (at most kHeadFrames).
constexpr int kHeadFrames = 65536;
static_assert(kHeadFrames <= kCacheFrames, "the head must meet the kept states");
constexpr int kMaxSegments = (kSongFrames + kSegmentFrames - 1) / kSegmentFrames;
// Recomputed segments waiting to be read: 4 MiB.
constexpr int kRingSegments = 32;

double CachedTrajectory[2 * static_cast<size_t>(kCacheFrames)];  // fast, slow after each frame
int KeptFrames = kCacheFrames;  // of CachedTrajectory in use
double HeadTrajectory[2 * kHeadFrames];
double Checkpoints[2 * kMaxSegments];  // the states before each segment's first frame
double Ring[kRingSegments][2 * kSegmentFrames];

// The hand-over between the passes (one consumer) and one feeding thread.
// Job j is segment firstSegment + j % jobsPerPass of pass 1 + j / jobsPerPass.
struct Feed {
  std::atomic<int> state{2};      // 0 not yet open, 1 open, 2 ended
  std::atomic<bool> taken{false};  // a thread feeds
  std::atomic<int> consumed{0};    // jobs below this are done with (read or recomputed by the pass)
  std::atomic<int> produced{0};    // jobs below this (and not below consumed) sit in the ring
  std::atomic<int> frontier{0};    // the feeding thread reads the input of no job below this again
                                   // (INT_MAX: of none); every read below it is over
  const double* input = nullptr;   // the dry channel, every other double
  int frames = 0;
  int firstSegment = 0;
  int jobsPerPass = 0;
  int jobs = 0;
  int read = 0;  // jobs the passes read from the ring (last run)
};
Feed TheFeed;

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
};

struct Pass {
  int length, channel;
  long double gain;
  const double* input;  // the dry channel this pass hears, every other double
  double* wet;
};

// Frames [from, to) of a pass; the same arithmetic, step for step, as
// combPass. `recorded` holds the states of frame n at 2 * (n - base).
template <Input input>
void passFrames(const Pass& pass, double* recorded, int base, int from, int to, PassState& st) {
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
      const size_t i = 2 * static_cast<size_t>(n);
      const size_t r = 2 * static_cast<size_t>(n - base);
      // The dry, wet and recorded streams come from memory, far beyond the
      // caches: ask for them 512 frames (8 KB) ahead.
      __builtin_prefetch(pass.wet + i + pass.channel + 1024, 1);
      if (input == Input::Recorded) __builtin_prefetch(recorded + r + 1024);
      else __builtin_prefetch(pass.input + i + 1024);
      long double u;
      if (input == Input::Recorded) {
        u = static_cast<long double>(recorded[r]) - static_cast<long double>(recorded[r + 1]);
      } else {
        const long double x = pass.input[i];
        inFast = onePole(inFast, x, inFastC, one);
        inSlow = onePole(inSlow, x, inSlowC, one);
        if (input == Input::Record) {
          recorded[r] = inFast;
          recorded[r + 1] = inSlow;
        }
        u = static_cast<long double>(inFast) - static_cast<long double>(inSlow);
      }
      const double d = *line;
      const long double x = d;
      loopFast = onePole(loopFast, x, loopFastC, one);
      loopSlow = onePole(loopSlow, x, loopSlowC, one);
      const long double w = static_cast<long double>(loopFast) - static_cast<long double>(loopSlow);
      pass.wet[i + pass.channel] += d * tap;
      *line = static_cast<double>(u + gain * w);
    }
    st.position = static_cast<int>(line - CombLine);
    if (st.position == pass.length) st.position = 0;
  }
  st.inFast = inFast, st.inSlow = inSlow, st.loopFast = loopFast, st.loopSlow = loopSlow;
}

// The input filter alone over frames [from, to) of `input` (every other
// double) from the given states, its states written to `out` from index 0.
// With `meet`, stops after the frame whose states equal meet's and returns the
// frames run, or 0 when no frame meets it; without, returns the frames run.
int inputStates(const double* input, int from, int to, double fast, double slow, double* out,
                const double* meet) {
  const long double one = State.unitPair[0];
  const float cFast = State.inputCoeffs[0], cSlow = State.inputCoeffs[1];
  for (int n = from; n < to; ++n) {
    __builtin_prefetch(input + 2 * static_cast<size_t>(n) + 1024);
    const long double x = input[2 * static_cast<size_t>(n)];
    fast = onePole(fast, x, cFast, one);
    slow = onePole(slow, x, cSlow, one);
    const size_t o = 2 * static_cast<size_t>(n - from);
    out[o] = fast;
    out[o + 1] = slow;
    if (meet && sameBits(fast, meet[o]) && sameBits(slow, meet[o + 1])) return n - from + 1;
  }
  return meet ? 0 : to - from;
}

// Job j of the feed into its ring slot: its segment's states from the checkpoint.
void produce(const Feed& f, int j) {
  const int k = f.firstSegment + j % f.jobsPerPass;
  const int from = k * kSegmentFrames;
  const int to = from + kSegmentFrames < f.frames ? from + kSegmentFrames : f.frames;
  inputStates(f.input, from, to, Checkpoints[2 * k], Checkpoints[2 * k + 1], Ring[j % kRingSegments], nullptr);
}

// Whether job j covers a whole segment.
bool wholeSegment(const Feed& f, int j) {
  return (f.firstSegment + j % f.jobsPerPass + 1) * kSegmentFrames <= f.frames;
}

// Jobs j and j + 1, both whole segments, in one loop: the two segments' filter
// chains are independent, so the processor runs them side by side in about
// the time of one (the chain's latency, not the work, sets the pace).
void producePair(const Feed& f, int j) {
  const int k0 = f.firstSegment + j % f.jobsPerPass, k1 = f.firstSegment + (j + 1) % f.jobsPerPass;
  const double* in0 = f.input + 2 * static_cast<size_t>(k0) * kSegmentFrames;
  const double* in1 = f.input + 2 * static_cast<size_t>(k1) * kSegmentFrames;
  double* out0 = Ring[j % kRingSegments];
  double* out1 = Ring[(j + 1) % kRingSegments];
  const long double one = State.unitPair[0];
  const float cFast = State.inputCoeffs[0], cSlow = State.inputCoeffs[1];
  double fast0 = Checkpoints[2 * k0], slow0 = Checkpoints[2 * k0 + 1];
  double fast1 = Checkpoints[2 * k1], slow1 = Checkpoints[2 * k1 + 1];
  for (int n = 0; n < kSegmentFrames; ++n) {
    const size_t i = 2 * static_cast<size_t>(n);
    __builtin_prefetch(in0 + i + 1024);
    __builtin_prefetch(in1 + i + 1024);
    const long double x0 = in0[i], x1 = in1[i];
    fast0 = onePole(fast0, x0, cFast, one);
    fast1 = onePole(fast1, x1, cFast, one);
    slow0 = onePole(slow0, x0, cSlow, one);
    slow1 = onePole(slow1, x1, cSlow, one);
    out0[i] = fast0;
    out0[i + 1] = slow0;
    out1[i] = fast1;
    out1[i + 1] = slow1;
  }
}

}  // namespace

void applyReverbFast() { reverbPassesFast(DryMix, WetMix, kSongFrames); }

void reverbPassesFast(const double* dry, double* wet, int frames) {
  openReverbFeed();
  reverbPassesFollowing(dry, isMono(dry, frames), wet, frames, nullptr);
}

void setReverbKeptFrames(int frames) {
  frames -= frames % kSegmentFrames;
  KeptFrames = frames < kHeadFrames ? kHeadFrames : frames > kCacheFrames ? kCacheFrames : frames;
}

void openReverbFeed() {
  Feed& f = TheFeed;
  f.state.store(0);
  f.taken.store(false);
  f.consumed.store(0);
  f.produced.store(0);
  f.frontier.store(0);
}

void closeReverbFeed() { TheFeed.state.store(2, std::memory_order_release); }

void reverbPassesFollowing(const double* dry, bool mono, double* wet, int frames, const ReverbFollow* follow) {
  const ReverbPlan plan = planReverb();
  Feed& feed = TheFeed;
  feed.consumed.store(0);
  feed.produced.store(0);
  feed.jobs = 0;
  feed.read = 0;
  feed.jobsPerPass = 0;
  feed.firstSegment = INT_MAX;
  PassState st{State.filterStates[0], State.filterStates[1], State.filterStates[2], State.filterStates[3], 0};
  const int segments = frames > 0 ? (frames + kSegmentFrames - 1) / kSegmentFrames : 0;
  const int cacheEnd = frames < KeptFrames ? frames : KeptFrames;
  double endFast = 0.0, endSlow = 0.0;  // the first pass's last states
  int head = 0;
  auto segmentEnd = [&](int k) { return k + 1 < segments ? (k + 1) * kSegmentFrames : frames; };
  auto report = [&](int pass, int done) {
    if (follow && follow->progress) follow->progress(pass, done, follow->context);
  };

  for (int p = 0; p < kCombCount; ++p) {
    const int channel = p % 2;
    const Pass pass{plan.lengths[p], channel, plan.gains[p], dry + (mono ? 0 : channel), wet};
    st.position = 0;
    if (p == 0) {
      // Segment by segment behind the dry mix as it is finished, keeping
      // the states for the later passes.
      for (int k = 0; k < segments; ++k) {
        const int from = k * kSegmentFrames, to = segmentEnd(k);
        if (follow && follow->awaitInput) follow->awaitInput(to, follow->context);
        Checkpoints[2 * k] = st.inFast;
        Checkpoints[2 * k + 1] = st.inSlow;
        const int kept = to < cacheEnd ? to : cacheEnd;
        if (from < kept) passFrames<Input::Record>(pass, CachedTrajectory, 0, from, kept, st);
        if (kept < to) passFrames<Input::Live>(pass, nullptr, 0, kept > from ? kept : from, to, st);
        report(p, to);
      }
      endFast = st.inFast;
      endSlow = st.inSlow;
      if (mono && frames > 0) {
        const int limit = cacheEnd < kHeadFrames ? cacheEnd : kHeadFrames;
        head = inputStates(dry, 0, limit, endFast, endSlow, HeadTrajectory, CachedTrajectory);
      }
      if (head > 0 && frames > KeptFrames) {
        feed.input = dry;
        feed.frames = frames;
        feed.firstSegment = KeptFrames / kSegmentFrames;
        feed.jobsPerPass = segments - feed.firstSegment;
        feed.jobs = feed.jobsPerPass * (kCombCount - 1);
        feed.state.store(1, std::memory_order_release);
      } else {
        closeReverbFeed();  // nothing to feed: a waiting thread returns now
      }
      continue;
    }
    if (head > 0 && sameBits(st.inFast, endFast) && sameBits(st.inSlow, endSlow)) {
      // The usual case: the shared head, the kept states, then segments
      // recomputed by the feeding thread or here.
      passFrames<Input::Recorded>(pass, HeadTrajectory, 0, 0, head, st);
      passFrames<Input::Recorded>(pass, CachedTrajectory, 0, head, cacheEnd, st);
      report(p, cacheEnd);
      for (int k = KeptFrames / kSegmentFrames; k < segments; ++k) {
        const int from = k * kSegmentFrames, to = segmentEnd(k);
        const int j = (p - 1) * feed.jobsPerPass + (k - feed.firstSegment);
        if (feed.produced.load(std::memory_order_acquire) > j) {
          passFrames<Input::Recorded>(pass, Ring[j % kRingSegments], from, from, to, st);
          ++feed.read;
        } else {
          st.inFast = Checkpoints[2 * k];
          st.inSlow = Checkpoints[2 * k + 1];
          passFrames<Input::Live>(pass, nullptr, 0, from, to, st);
        }
        feed.consumed.store(j + 1, std::memory_order_release);
        report(p, to);
      }
      st.inFast = endFast;
      st.inSlow = endSlow;
    } else {
      for (int k = 0; k < segments; ++k) {
        passFrames<Input::Live>(pass, nullptr, 0, k * kSegmentFrames, segmentEnd(k), st);
        report(p, segmentEnd(k));
      }
    }
  }
  closeReverbFeed();
  State.filterStates[0] = st.inFast;
  State.filterStates[1] = st.inSlow;
  State.filterStates[2] = st.loopFast;
  State.filterStates[3] = st.loopSlow;
}

int reverbInputStates(const double* dry, int frames, double* states) {
  if (frames <= 0) return 0;
  inputStates(dry, 0, frames, State.filterStates[0], State.filterStates[1], states, nullptr);
  const int limit = frames < kHeadFrames ? frames : kHeadFrames;
  const double* end = states + 2 * static_cast<size_t>(frames - 1);
  return inputStates(dry, 0, limit, end[0], end[1], HeadTrajectory, states);
}

void reverbPassesGiven(const double* states, int headFrames, double* wet, int frames) {
  const ReverbPlan plan = planReverb();
  PassState st{State.filterStates[0], State.filterStates[1], State.filterStates[2], State.filterStates[3], 0};
  for (int p = 0; p < kCombCount; ++p) {
    const Pass pass{plan.lengths[p], p % 2, plan.gains[p], nullptr, wet};
    st.position = 0;
    if (p == 0) {
      passFrames<Input::Recorded>(pass, const_cast<double*>(states), 0, 0, frames, st);
    } else {
      passFrames<Input::Recorded>(pass, HeadTrajectory, 0, 0, headFrames, st);
      passFrames<Input::Recorded>(pass, const_cast<double*>(states), 0, headFrames, frames, st);
    }
  }
  if (frames > 0) {
    State.filterStates[0] = states[2 * static_cast<size_t>(frames - 1)];
    State.filterStates[1] = states[2 * static_cast<size_t>(frames - 1) + 1];
  }
  State.filterStates[2] = st.loopFast;
  State.filterStates[3] = st.loopSlow;
}

void reverbFeedCounts(int& fed, int& recomputed) {
  fed = TheFeed.read;
  recomputed = TheFeed.jobs - TheFeed.read;
}

namespace {

void feedJobs(Feed& f) {
  int state;
  while ((state = f.state.load(std::memory_order_acquire)) == 0) napThread();
  if (state != 1) return;
  for (int j = 0;;) {
    if (f.state.load(std::memory_order_acquire) != 1) return;
    const int consumed = f.consumed.load(std::memory_order_acquire);
    if (j < consumed) j = consumed;  // the passes went past: skip ahead
    if (j >= f.jobs) return;
    if (j >= consumed + kRingSegments) {  // the ring is full
      relaxThread();
      continue;
    }
    if (j + 1 < f.jobs && j + 1 < consumed + kRingSegments && wholeSegment(f, j) && wholeSegment(f, j + 1)) {
      producePair(f, j);
      f.produced.store(j + 2, std::memory_order_release);
      j += 2;
    } else {
      produce(f, j);
      f.produced.store(j + 1, std::memory_order_release);
      ++j;
    }
    f.frontier.store(j, std::memory_order_release);
  }
}

}  // namespace

void feedReverbInput() {
  Feed& f = TheFeed;
  if (f.taken.exchange(true)) return;  // one thread feeds
  feedJobs(f);
  f.frontier.store(INT_MAX, std::memory_order_release);
}

void awaitReverbInputRead(int frames) {
  Feed& f = TheFeed;
  if (!f.taken.exchange(true)) {  // no thread feeds, and now none will
    f.frontier.store(INT_MAX, std::memory_order_release);
    return;
  }
  if (frames <= 0) return;
  // The feed reads segments from firstSegment on; the last of them within
  // the frames, as a job of the last pass.
  const int segment = (frames - 1) / kSegmentFrames;
  if (segment < f.firstSegment) return;
  const int job = (kCombCount - 2) * f.jobsPerPass + (segment - f.firstSegment);
  while (f.frontier.load(std::memory_order_acquire) <= job) relaxThread();
}

}  // namespace synth
