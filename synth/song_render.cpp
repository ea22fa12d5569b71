// song_render.cpp: SongRender::render on several threads, with the bits of the order
// of work in synth.h.
//
// The work is a list of steps, each a set of tasks any thread may take; a
// step starts when the ones before it are done, except that the notes of a
// chunk start once the voices they sound are done (voices render by the
// first chunk they sound in, after any that alone take much of the group):
//   voices of a group of instruments 0-5    one task per pitch, into the note slots
//   notes of that group                     one task per chunk of frames
//   voices of a group of instruments 6-13
//   notes of that group                     (the first group copies the left
//                                            channel to the right first)
//   conversion                              one task per chunk, behind the last pass
// A group is as many consecutive instruments as the note slots hold at once, one
// double per frame (all of 0-5 form one group, 6-13 two). The calling thread
// takes voice tasks, then runs the reverb, whose first pass waits for (and
// helps with) the chunks it is about to hear; it then helps with whatever is
// left. The other threads take tasks in order; when none can start they wait
// for the last pass to convert behind it. The passes keep the first pass's
// line input of the first 40 % of the frames in the output buffer, which the
// conversion overwrites only behind the last pass.
//
// Bits: a voice is the same whichever thread renders it; a chunk adds the
// notes of its group in the order of mixing, so every frame receives its
// additions in that order; a note cut by a chunk boundary resumes its
// envelope ramps from their values at that frame (chunks start on ticks, and
// the ramps are recorded at every tick of each distinct envelope).
#include <algorithm>
#include <atomic>

#include "synth/song_render.h"

namespace synth {

using namespace songrender;

namespace {

long long voiceCost(const Voice& v);
bool voiceBefore(const Voice& a, const Voice& b, long long big);
template <bool both>
void mixSlice(const Note& note, int t0, int t1, double* mix, int channel, double one);

}  // namespace

// Plans every instrument from the cursors into plans_ (moving them past the
// score); with a stem, the other instruments plan empty.
void SongRender::planScore(SynthState& cursors, int stem) {
  needs_ = {};
  int pitches = 0, notes = 0;
  for (int k = 0; k < instruments_; ++k) {
    InstrumentPlan& plan = plans_[k];
    const int pitchRoom = kMaxSongPitches - pitches, noteRoom = kMaxSongNotes - notes;
    planInstrument(cursors, plan, planPitches_ + pitches, pitchRoom, planNotes_ + notes, noteRoom);
    needs_.pitches += plan.pitchCount;
    needs_.notes += plan.noteCount;
    plan.pitchCount = std::min(plan.pitchCount, pitchRoom);
    plan.noteCount = std::min(plan.noteCount, noteRoom);
    if (stem >= 0 && k != stem) plan.pitchCount = plan.noteCount = 0;
    pitches += plan.pitchCount;
    notes += plan.noteCount;
  }
}

// The ramps of (instrument, envelope length), made on first use: the literal
// sums r += release, a += attack, kept at every tick. nullptr beyond the limits.
const Ramp* SongRender::rampFor(const Instrument* in, int envelopeFrames) {
  for (int r = 0; r < rampCount_; ++r)
    if (ramps_[r].instrument == in && ramps_[r].envelopeFrames == envelopeFrames) return &ramps_[r];
  const int doubles = 2 * (in->noteFrames / kFramesPerTick + 1);
  ++needs_.ramps;
  needs_.rampDoubles += doubles;
  if (rampCount_ == kMaxSongRamps || rampDoublesUsed_ + doubles > kMaxRampDoubles) return nullptr;
  Ramp& ramp = ramps_[rampCount_++];
  ramp = {in, envelopeFrames, rampStates_ + rampDoublesUsed_};
  rampDoublesUsed_ += doubles;
  const double release = in->releaseSlope, attack = in->attackSlope;
  double r = kConstants.unitPair[0] - static_cast<double>(envelopeFrames) * release, a = 0.0;
  for (int t = 0; t <= in->noteFrames; ++t) {
    if (t % kFramesPerTick == 0) {
      ramp.states[2 * (t / kFramesPerTick)] = r;
      ramp.states[2 * (t / kFramesPerTick) + 1] = a;
    }
    r += release;
    a += attack;
  }
  return &ramp;
}

namespace {

long long voiceCost(const Voice& v) {
  return static_cast<long long>(v.instrument->layerCount) * v.instrument->partialsPerLayer * v.instrument->noteFrames;
}

// The order voices are rendered in: a voice that costs more than `big`
// first (costliest first: its length decides when the group can end), then
// by first chunk, so that the first pass can follow the notes of the early
// chunks while later voices render, and within a chunk the costliest first,
// so that the last to finish is a short one.
bool voiceBefore(const Voice& a, const Voice& b, long long big) {
  const long long ca = voiceCost(a), cb = voiceCost(b);
  if ((ca > big) != (cb > big)) return ca > big;
  if (ca <= big && a.firstChunk != b.firstChunk) return a.firstChunk < b.firstChunk;
  return ca > cb;
}

}  // namespace

// Groups: consecutive instruments whose voices fit the note slots together, never
// mixing the two sides of the reverb; their voices and notes. A voice none
// of whose notes starts within the first `chunks` chunks is never mixed and
// is left out.
void SongRender::buildGroups(int chunks) {
  groupCount_ = 0;
  rampCount_ = 0;
  rampDoublesUsed_ = 0;
  for (int side = 0; side < 2; ++side) {
    const int count = instruments_;
    const int first = side == 0 ? 0 : std::min(kReverbInstruments, count);
    const int end = side == 0 ? std::min(kReverbInstruments, count) : count;
    int groupStart = first;
    size_t used = 0;
    for (int k = first; k < end; ++k) {
      const size_t need = static_cast<size_t>(plans_[k].pitchCount) * static_cast<size_t>(plans_[k].instrument->noteFrames);
      if (used + need > kSlotCapacity && k > groupStart) {
        groups_[groupCount_++] = {groupStart, k, side == 1, nullptr, 0, nullptr, 0};
        groupStart = k;
        used = 0;
      }
      used += need;
    }
    groups_[groupCount_++] = {groupStart, end, side == 1, nullptr, 0, nullptr, 0};
  }
  int voices = 0, notes = 0;
  for (int g = 0; g < groupCount_; ++g) {
    Group& group = groups_[g];
    group.voices = voices_ + voices;
    group.notes = notes_ + notes;
    size_t offset = 0;
    for (int k = group.first; k < group.end; ++k) {
      const InstrumentPlan& plan = plans_[k];
      const Instrument* in = plan.instrument;
      Voice* instrumentVoices = group.voices + group.voiceCount;
      for (int slot = 0; slot < plan.pitchCount; ++slot)
        group.voices[group.voiceCount++] = {in, plan.pitches[slot], noteSlots + offset + static_cast<size_t>(slot) * in->noteFrames,
                                            kNoChunk};
      for (int n = 0; n < plan.noteCount; ++n) {
        const PlannedNote& p = plan.notes[n];
        int& firstChunk = instrumentVoices[p.slot].firstChunk;
        firstChunk = std::min(firstChunk, p.start / kChunkFrames);
        if (const Ramp* ramp = rampFor(in, p.envelopeFrames))
          group.notes[group.noteCount++] = {noteSlots + offset + p.slot * static_cast<size_t>(in->noteFrames), in,
                                            p.start, p.gain, ramp};
      }
      offset += static_cast<size_t>(plan.pitchCount) * static_cast<size_t>(in->noteFrames);
    }
    int kept = 0;
    long long cost = 0;
    for (int i = 0; i < group.voiceCount; ++i)
      if (group.voices[i].firstChunk < chunks) {
        group.voices[kept++] = group.voices[i];
        cost += voiceCost(group.voices[i]);
      }
    group.voiceCount = kept;
    voices += group.voiceCount;
    notes += group.noteCount;
    // An insertion sort: stable, and in place. A voice of more than an
    // eighth of the group's work is big.
    for (int i = 1; i < group.voiceCount; ++i) {
      const Voice v = group.voices[i];
      int j = i;
      for (; j > 0 && voiceBefore(v, group.voices[j - 1], cost / 8); --j) group.voices[j] = group.voices[j - 1];
      group.voices[j] = v;
    }
  }
}

// Frames [t0, t1) of one note into `mix` (frame t at mix[2 t], and with
// `both` the other channel too): mixNote's arithmetic, a tick at a time from
// the ramps recorded at its start. Each ramp moves one way, a rounding at a
// time, so over a tick it stays between its values at this tick's start and
// the next's: where both ramps stay at or above one the envelope is one in
// every frame, and where either stays at or below zero it is zero. Those
// ticks (most of a note: the hold and the silent tail) skip the ramps' serial
// sums; the others run them. t0 is a whole number of ticks.
namespace {

template <bool both>
void mixSlice(const Note& note, int t0, int t1, double* mix, int channel, double one) {
  const double release = note.instrument->releaseSlope, attack = note.instrument->attackSlope;
  const double gain = note.gain;
  const double* slot = note.slot;
  const double* states = note.ramp->states;
  const int lastTick = note.instrument->noteFrames / kFramesPerTick;  // the last tick with recorded ramps
  auto add = [&](int t, double env) {
    const double v = slot[t] * gain * env;
    mix[2 * t] += v;
    if (both) mix[2 * t + 1 - 2 * channel] += v;
  };
  for (int from = t0; from < t1; from += kFramesPerTick) {
    const int to = std::min(from + kFramesPerTick, t1), tick = from / kFramesPerTick;
    double r = states[2 * tick], a = states[2 * tick + 1];
    if (tick < lastTick) {
      const double rNext = states[2 * tick + 2], aNext = states[2 * tick + 3];
      if (std::min(r, rNext) >= one && std::min(a, aNext) >= one) {
        for (int t = from; t < to; ++t) add(t, one);
        continue;
      }
      if (std::max(r, rNext) <= 0.0 || std::max(a, aNext) <= 0.0) {
        for (int t = from; t < to; ++t) add(t, 0.0);
        continue;
      }
    }
    for (int t = from; t < to; ++t) {
      double env = r < a ? r : a;
      env = env > 0.0 ? env : 0.0;
      env = env < one ? env : one;
      add(t, env);
      r += release;
      a += attack;
    }
  }
}

// The notes of one chunk, `channel` (and with `both` the other too) of
// the dry mix: mixNote's arithmetic on the slice of each note inside the chunk.
}  // namespace

void SongRender::mixChunk(const Group& group, int from, int to, int channel, bool both, bool copy, bool clear) {
  if (clear) {
    // The mixes are zero before a render; storing the zeros makes this
    // thread's first touch of each page a write. A first touch that reads
    // maps the shared zero page, and the write after it swaps the page and
    // interrupts every other thread of the render to flush its stale
    // translation, which stalls the reverb's chain on its own writes to the wet mix.
    std::fill(dry + 2 * static_cast<size_t>(from), dry + 2 * static_cast<size_t>(to), 0.0);
    std::fill(wet + 2 * static_cast<size_t>(from), wet + 2 * static_cast<size_t>(to), 0.0);
  }
  if (copy)
    for (int n = from; n < to; ++n) dry[2 * static_cast<size_t>(n) + 1] = dry[2 * static_cast<size_t>(n)];
  const double one = kConstants.unitPair[0];
  for (int k = 0; k < group.noteCount; ++k) {
    const Note& note = group.notes[k];
    const int frames = note.instrument->noteFrames;
    if (note.start >= to || note.start + frames <= from) continue;
    const int t0 = std::max(0, from - note.start), t1 = std::min(frames, to - note.start);
    double* mix = dry + 2 * static_cast<size_t>(note.start) + channel;
    if (both) mixSlice<true>(note, t0, t1, mix, channel, one);
    else mixSlice<false>(note, t0, t1, mix, channel, one);
  }
}

SongPlanSize SongRender::planSize(const SongData& song) {
  SynthState cursors = initialState(song);
  instruments_ = std::min(song.instrumentCount, storage_.instruments);
  planScore(cursors, -1);
  buildGroups(kNoChunk);
  return needs_;
}

int SongRender::threads() const {
  const int n = threadSetting_ > 0 ? threadSetting_ : defaultWorkerCount();
  return std::clamp(n, 1, kMaxSongThreads);
}

int SongRender::chunkEnd(int chunk) const { return std::min(frames_, (chunk + 1) * kChunkFrames); }

void SongRender::addStep(StepKind kind, const Group* group, int channel, bool both, bool copy) {
  Step& step = steps_[stepCount_];
  step.chunkDone = storage_.chunkFlags + static_cast<size_t>(stepCount_) * songrender::chunksFor(storage_.frames);
  ++stepCount_;
  step.clear = false;
  step.kind = kind;
  step.group = group;
  step.channel = channel;
  step.both = both;
  step.copy = copy;
  step.count = kind == StepKind::Voices ? group->voiceCount : chunks_;
  step.next.store(0, std::memory_order_relaxed);
  step.done.store(0, std::memory_order_relaxed);
  for (int c = 0; c < chunks_; ++c) step.chunkDone[c].store(false, std::memory_order_relaxed);
  if (kind == StepKind::Voices)
    for (int v = 0; v < step.count; ++v) step.voiceDone[v].store(false, std::memory_order_relaxed);
}

// The chunks whose notes may be mixed: those before the first chunk of
// every voice of the step not yet done.
int SongRender::readyChunks(const Step& voices) {
  int ready = kNoChunk;
  for (int v = 0; v < voices.count; ++v)
    if (!voices.voiceDone[v].load(std::memory_order_acquire)) ready = std::min(ready, voices.group->voices[v].firstChunk);
  return ready;
}

void SongRender::prepare(int frames, int stem, int threads) {
  frames_ = frames;
  stem_ = stem;
  threads_ = threads;
  level_ = kernelLevel();
  reference_ = level_ == KernelLevel::Reference;
  chunks_ = frames_ > 0 ? (frames_ + kChunkFrames - 1) / kChunkFrames : 0;
  withReverb_ = stem_ < kReverbInstruments;
  firstDryStep_ = inputStep_ = voicesBefore_ = mainCursor_ = heardChunks_ = 0;
  reverbPass_.store(0, std::memory_order_relaxed);
  lastPassFrames_.store(0, std::memory_order_relaxed);

  // The whole score, read once, in instrument order.
  instruments_ = std::min(song_.instrumentCount, storage_.instruments);
  planScore(state, stem_);
  buildGroups(chunks_);

  stepCount_ = 0;
  bool copied = false;
  for (int g = 0; g < groupCount_; ++g) {
    const bool dry = groups_[g].dry;
    if (dry && !copied) firstDryStep_ = stepCount_;
    addStep(StepKind::Voices, &groups_[g], 0, false, false);
    if (!dry) voicesBefore_ += groups_[g].voiceCount;
    if (!dry) inputStep_ = stepCount_;
    addStep(StepKind::Notes, &groups_[g], dry ? 1 : 0, !dry && reference_, dry && !copied);
    steps_[stepCount_ - 1].clear = g == 0;
    copied = copied || dry;
  }
  addStep(StepKind::Convert, nullptr, 0, false, false);
}

bool SongRender::stepMayStart(int index) const {
  // Every step before must be done; a notes step follows its voices chunk
  // by chunk (runOne).
  const int last = steps_[index].kind == StepKind::Notes ? index - 1 : index;
  for (int b = 0; b < last; ++b)
    if (steps_[b].done.load(std::memory_order_acquire) < steps_[b].count) return false;
  // The literal reverb hears the right channel too: the dry instruments wait for it.
  if (reference_ && index >= firstDryStep_ && reverbPass_.load(std::memory_order_acquire) < kCombCount) return false;
  // The conversion starts with the last pass.
  if (steps_[index].kind == StepKind::Convert && reverbPass_.load(std::memory_order_acquire) < kCombCount - 1)
    return false;
  return true;
}

// Takes and runs one task of steps [cursor, limit); false if none may start now.
bool SongRender::runOne(int limit, int& cursor, int thread) {
  while (cursor < limit) {
    Step& step = steps_[cursor];
    if (step.next.load(std::memory_order_relaxed) >= step.count) {
      ++cursor;
      continue;
    }
    if (!stepMayStart(cursor)) return false;
    int task;
    if (step.kind == StepKind::Notes) {
      // A chunk's notes wait for the voices they sound (the step before).
      task = step.next.load(std::memory_order_relaxed);
      if (task >= step.count) continue;
      if (task >= readyChunks(steps_[cursor - 1])) return false;
      if (!step.next.compare_exchange_strong(task, task + 1)) continue;
    } else {
      task = step.next.fetch_add(1);
      if (task >= step.count) {
        ++cursor;
        continue;
      }
    }
    runTask(step, task, thread);
    return true;
  }
  return false;
}

void SongRender::runTask(Step& step, int task, int thread) {
  switch (step.kind) {
    case StepKind::Voices: {
      const Voice& v = step.group->voices[task];
      renderVoiceMono(v.pitch, *v.instrument, v.out, level_, scratch_[thread]);
      step.voiceDone[task].store(true, std::memory_order_release);
      break;
    }
    case StepKind::Notes:
      mixChunk(*step.group, task * kChunkFrames, chunkEnd(task), step.channel, step.both, step.copy, step.clear);
      step.chunkDone[task].store(true, std::memory_order_release);
      break;
    case StepKind::Convert: {
      const int from = task * kChunkFrames, to = chunkEnd(task);
      // The last pass reads its line input from these bytes, and the left
      // channel of the dry mix where it recomputes its input: it must be past them.
      while (lastPassFrames_.load(std::memory_order_acquire) < to) relaxThread();
      for (int n = from; n < to; ++n) {
        const size_t i = 2 * static_cast<size_t>(n);
        const double both = dry[i + 1];  // both channels' dry value: the right channel is complete
        output[i] = convertSample(both + wet[i]);
        output[i + 1] = convertSample(both + wet[i + 1]);
        dry[i] = both;
      }
      break;
    }
  }
  step.done.fetch_add(1, std::memory_order_release);
}

void SongRender::workerEntry(void* argument) {
  const WorkerArgument* a = static_cast<const WorkerArgument*>(argument);
  if (a->thread == 0) a->render->lead();
  else a->render->work(a->thread);
}

void SongRender::work(int thread) {
  setFpuDefaultState();
  int cursor = 0;
  for (;;) {
    if (runOne(stepCount_, cursor, thread)) continue;
    if (cursor >= stepCount_) return;
    // Past the dry instruments, the conversion waits for the last pass: far off.
    if (cursor >= firstDryStep_ && reverbPass_.load(std::memory_order_acquire) < kCombCount - 1) napThread();
    else relaxThread();
  }
}

// The first pass is about to hear frames [0, frames): helps with the steps
// before it until their chunks are done.
void SongRender::awaitInput(int frames) {
  const Step& input = steps_[inputStep_];
  const int needed = (frames + kChunkFrames - 1) / kChunkFrames;
  while (heardChunks_ < needed) {
    if (input.chunkDone[heardChunks_].load(std::memory_order_acquire)) {
      ++heardChunks_;
      continue;
    }
    if (!runOne(inputStep_ + 1, mainCursor_, 0)) relaxThread();
  }
}

void SongRender::reverb() {
  observe(SongPhase::Reverb, 0.0f);
  if (!withReverb_) {
    // A dry stem leaves the dry mix silent before instrument 6, and a silent
    // input leaves the wet mix at 0 (states and line stay 0): no passes.
  } else if (reference_) {
    awaitInput(frames_);
    const ReverbPlan plan = planReverb();
    for (int pass = 0; pass < kCombCount; ++pass) {
      reverbPass_.store(pass, std::memory_order_release);
      combPass(*this, plan.lengths[pass], pass % 2, plan.gains[pass], dry, wet, frames_);
      observe(SongPhase::Reverb, static_cast<float>(pass + 1) / kCombCount);
    }
  } else {
    struct Hooks {
      static void await(int frames, void* context) { static_cast<SongRender*>(context)->awaitInput(frames); }
      static void progress(int pass, int frames, void* context) {
        SongRender* r = static_cast<SongRender*>(context);
        if (pass != r->reverbPass_.load(std::memory_order_relaxed)) {
          r->reverbPass_.store(pass, std::memory_order_release);
          r->observe(SongPhase::Reverb, static_cast<float>(pass) / kCombCount);
        }
        if (pass == kCombCount - 1) r->lastPassFrames_.store(frames, std::memory_order_release);
      }
    };
    // The conversion writes the output buffer's bytes of frames [0, frames_)
    // behind the last pass: byte b once the pass is past frame
    // b / kOutputFrameBytes, so past frame b / kReverbInputBytes, as the
    // passes' use of the bytes requires.
    static_assert(kOutputFrameBytes < kReverbInputBytes, "the conversion would overtake the kept input");
    const ReverbFollow follow{&Hooks::await, &Hooks::progress, this, reinterpret_cast<unsigned char*>(output),
                              kOutputFrameBytes * static_cast<size_t>(frames_)};
    reverbPassesFollowing(*this, dry, true, wet, frames_, &follow);
  }
  reverbPass_.store(kCombCount, std::memory_order_release);
  lastPassFrames_.store(frames_, std::memory_order_release);
  observe(SongPhase::Reverb, 1.0f);
}

void SongRender::startWorker(int thread) {
  arguments_[thread] = {this, thread};
  if (WorkerThread* w = startWorkerThread(&SongRender::workerEntry, &arguments_[thread])) workers_[workerCount_++] = w;
  else if (thread == 0) lead();  // no thread to lead it: the rest of the render here
}

void SongRender::finish() {
  for (int w = 0; w < workerCount_; ++w) joinWorkerThread(workers_[w]);
  workerCount_ = 0;
}

void SongRender::render(int frames, int stem) {
  setFpuDefaultState();
  prepare(frames, stem, threads());
  finished_.store(false, std::memory_order_relaxed);
  for (int t = 1; t < threads_; ++t) startWorker(t);
  lead();
  finish();
}

void SongRender::start(int frames, int stem) {
  setFpuDefaultState();
  prepare(frames, stem, threads());
  finished_.store(false, std::memory_order_relaxed);
  for (int t = 1; t < threads_; ++t) startWorker(t);
  startWorker(0);
}

void SongRender::lead() {
  setFpuDefaultState();
  // The voices of instruments 0-5, then the reverb, which helps with the rest
  // of its input as it needs it.
  observe(SongPhase::Instruments, 0.0f);
  auto voicesDone = [&] {
    int done = 0;
    for (int s = 0; s < firstDryStep_; ++s)
      if (steps_[s].kind == StepKind::Voices) done += steps_[s].done.load(std::memory_order_relaxed);
    return done;
  };
  while (mainCursor_ < inputStep_ && steps_[mainCursor_].kind == StepKind::Voices &&
         runOne(mainCursor_ + 1, mainCursor_, 0)) {
    if (voicesBefore_ > 0) observe(SongPhase::Instruments, static_cast<float>(voicesDone()) / voicesBefore_);
  }
  reverb();

  // What is left: instruments 6-13 and the conversion.
  const Step& convert = steps_[stepCount_ - 1];
  int seen = -1;
  for (;;) {
    const int converted = convert.done.load(std::memory_order_acquire);
    if (converted != seen) {
      seen = converted;
      observe(SongPhase::Output, chunks_ > 0 ? static_cast<float>(converted) / chunks_ : 1.0f);
    }
    if (runOne(stepCount_, mainCursor_, 0)) continue;
    if (mainCursor_ >= stepCount_ && converted >= convert.count) break;
    relaxThread();
  }
  observe(SongPhase::Done, 1.0f);
  finished_.store(true, std::memory_order_release);
}

float songRenderShare(SongPhase phase, float fraction) {
  constexpr float kPhaseStart[] = {0.0f, 0.05f, 0.97f, 1.0f};
  const int p = static_cast<int>(phase);
  return p < 3 ? kPhaseStart[p] + fraction * (kPhaseStart[p + 1] - kPhaseStart[p]) : 1.0f;
}

SongPlanSize songPlanSize(SongRender& render, const SongData& song) { return render.planSize(song); }

}  // namespace synth
