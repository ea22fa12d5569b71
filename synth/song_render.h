// song_render.h: the render object. Everything a song render reads and
// writes besides the shared constant tables: the song, the cursors, the
// buffers, the plan of the score, the task lists and the worker threads. Its
// owner creates it (a static object: it holds the song-length buffers and
// allocates nothing) and renders with it; two objects render two songs
// independently.
#pragma once
#include <atomic>
#include <string>

#include "synth/synth.h"
#include "synth/threads.h"
#include "synth/voice_fast.h"

namespace synth {

namespace songrender {

constexpr int kChunkFrames = 32 * kFramesPerTick;  // 60480 frames, 1.4 s
constexpr size_t kOutputFrameBytes = 2 * sizeof(int16_t);
constexpr int kSlotCapacity = 2 * kNoteSlotFrames;  // NoteSlots as one double per frame
constexpr int kMaxChunks = (kSongFrames + kChunkFrames - 1) / kChunkFrames;
// A group per instrument at most: a voices and a notes step each, and the conversion.
constexpr int kMaxSteps = 2 * kInstrumentCount + 1;

// The envelope ramps (r, a) of one instrument and envelope length at every
// tick of a note: states[2j], states[2j + 1] at frame 1890 j.
struct Ramp {
  const Instrument* instrument;
  int envelopeFrames;
  double* states;
};

struct Note {
  const double* slot;
  const Instrument* instrument;
  int start;
  double gain;
  const Ramp* ramp;
};

struct Voice {
  const Instrument* instrument;
  int pitch;
  double* out;
  int firstChunk;  // the first chunk a note of it sounds in
};

// Consecutive instruments whose voices share NoteSlots: spans of Voices and Notes.
struct Group {
  int first, end;  // [first, end) instruments
  Voice* voices;
  int voiceCount;
  Note* notes;
  int noteCount;
};

enum class StepKind { Voices, Notes, Convert };

struct Step {
  StepKind kind;
  const Group* group;
  int channel;  // Notes: 0 left, 1 right
  bool both;    // Notes: into both channels (the literal reverb hears channel 1 too)
  bool copy;    // Notes: copy the left channel to the right first
  bool clear;   // Notes: write zeros over DryMix and WetMix first (the first notes step)
  int count;    // tasks
  std::atomic<int> next{0}, done{0};
  std::atomic<bool> chunkDone[kMaxChunks];       // Notes: per chunk
  std::atomic<bool> voiceDone[kMaxSongPitches];  // Voices: per voice
};

}  // namespace songrender

class SongRender {
 public:
  // Makes `song` the one this object renders and rewinds to its start (the
  // buffers as they are).
  void load(const SongData& song);
  // Zeroes the buffers (the song-length ones over the first `frames`
  // frames) and rewinds to the start of the loaded song, so a tool or a test
  // can render again with the same object.
  void reset(int frames = kSongFrames);
  const SongData& song() const { return song_; }

  // Threads the render uses: clamped to 1 to kMaxSongThreads; 0 (the
  // default) takes defaultWorkerCount() of the platform layer.
  void setThreads(int threads) { threadSetting_ = threads; }
  int threads() const;
  // Told the render's progress (SongObserver); nullptr: nobody.
  void setObserver(SongObserver observer, void* context) {
    observer_ = observer;
    observerContext_ = context;
  }

  // Renders the first `frames` frames of the buffers (the song is
  // kSongFrames; tests render shorter made-up songs), with instrument `stem`
  // alone or all (-1), on the calling thread and threads() - 1 workers it
  // starts and joins.
  void render(int frames = kSongFrames, int stem = -1);
  // The same render in the background: every thread is started here, the
  // one that leads it too (or, with none to spare, the whole render here);
  // finished() once the song is done; finish() joins them. Start and finish
  // on the same thread (the object's owner), one render at a time.
  void start(int frames = kSongFrames, int stem = -1);
  bool finished() const { return finished_.load(std::memory_order_acquire); }
  void finish();

  // What a render of `song` needs of the plan's limits (songPlanSize).
  SongPlanSize planSize(const SongData& song);

  // Where the render stands in its song, and its buffers: the finished
  // song (read by the audio device), the mixes, the note slots (frames of
  // two equal doubles, or one double per frame in the threaded render), the
  // partial table and the comb line.
  SynthState state{};
  int16_t output[kSongSamples];
  double dry[kSongSamples];
  double wet[kSongSamples];
  double noteSlots[2 * kNoteSlotFrames];
  Partial partials[kPartialCapacity];
  double combLine[kCombCapacity];
  ReverbStore reverbStore;

 private:
  using Step = songrender::Step;
  using StepKind = songrender::StepKind;
  using Group = songrender::Group;
  using Ramp = songrender::Ramp;
  using Voice = songrender::Voice;
  using Note = songrender::Note;

  void prepare(int frames, int stem, int threads);
  static void workerEntry(void* argument);
  void startWorker(int thread);
  void lead();
  void work(int thread);
  bool runOne(int limit, int& cursor, int thread);
  void runTask(Step& step, int task, int thread);
  bool stepMayStart(int index) const;
  static int readyChunks(const Step& voices);
  void awaitInput(int frames);
  void reverb();
  void addStep(StepKind kind, const Group* group, int channel, bool both, bool copy);
  void planScore(SynthState& cursors, int stem);
  const Ramp* rampFor(const Instrument* in, int envelopeFrames);
  void buildGroups(int chunks);
  void mixChunk(const Group& group, int from, int to, int channel, bool both, bool copy, bool clear);
  void observe(SongPhase phase, float fraction) const {
    if (observer_) observer_(phase, fraction, observerContext_);
  }
  int chunkEnd(int chunk) const;

  struct WorkerArgument {
    SongRender* render;
    int thread;
  };

  SongData song_{};
  int frames_ = 0, stem_ = -1, threads_ = 1;
  KernelLevel level_ = KernelLevel::Reference;
  bool reference_ = false;   // literal kernels: the reverb hears the dry mix as it stands, in full
  bool withReverb_ = false;  // some instrument of 0-5 sounds
  int chunks_ = 0;
  int firstDryStep_ = 0;   // the first step after the reverb's input is complete
  int inputStep_ = 0;      // the notes step the first pass follows
  int voicesBefore_ = 0;   // voice tasks before the reverb
  int mainCursor_ = 0;
  int heardChunks_ = 0;    // chunks the first pass knows to be done
  std::atomic<int> reverbPass_{0};      // the pass under way (kCombCount when done)
  std::atomic<int> lastPassFrames_{0};  // frames of the last pass done
  std::atomic<bool> finished_{true};
  WorkerArgument arguments_[kMaxSongThreads];
  WorkerThread* workers_[kMaxSongThreads];
  int workerCount_ = 0;

  int threadSetting_ = 0;
  SongObserver observer_ = nullptr;
  void* observerContext_ = nullptr;
  VoiceScratch scratch_[kMaxSongThreads];
  InstrumentPlan plans_[kInstrumentCount];
  int planPitches_[kMaxSongPitches];
  PlannedNote planNotes_[kMaxSongNotes];
  Ramp ramps_[kMaxSongRamps];
  double rampStates_[kMaxRampDoubles];
  int rampCount_ = 0, rampDoublesUsed_ = 0;
  Voice voices_[kMaxSongPitches];
  Note notes_[kMaxSongNotes];
  Group groups_[kInstrumentCount];
  int groupCount_ = 0;
  Step steps_[songrender::kMaxSteps];
  int stepCount_ = 0;
  SongPlanSize needs_;  // of the last plan, beyond the limits too
};

}  // namespace synth
