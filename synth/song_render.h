// song_render.h: the render object. Everything a song render reads and
// writes besides the shared constant tables: the song, the cursors, the
// buffers, the plan of the score, the task lists and the worker threads. Its
// owner creates it (a static object: it holds the song-length buffers and
// allocates nothing) and renders with it; two objects render two songs
// independently.
#pragma once
#include <atomic>
#include <climits>
#include <string>

#include "synth/synth.h"
#include "synth/threads.h"
#include "synth/voice_fast.h"

namespace synth {

namespace songrender {

constexpr int kChunkFrames = 32 * kFramesPerTick;  // 60480 frames, 1.4 s
constexpr size_t kOutputFrameBytes = 2 * sizeof(int16_t);
constexpr int kSlotCapacity = 2 * kNoteSlotFrames;  // NoteSlots as one double per frame
constexpr int kNoChunk = INT_MAX;  // after every chunk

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
  bool dry;        // after the reverb (instruments 6 on; a side may have none)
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
  bool clear;   // Notes: write zeros over the mixes first (the first notes step)
  int count;    // tasks
  std::atomic<int> next{0}, done{0};
  std::atomic<bool>* chunkDone;                  // Notes: per chunk (in the storage)
  std::atomic<bool> voiceDone[kMaxSongPitches];  // Voices: per voice
};

// A group per instrument at most, or one more where a side of the reverb has
// no instrument: a voices and a notes step each, and the conversion.
constexpr int groupsFor(int instruments) { return instruments + 1; }
constexpr int stepsFor(int instruments) { return 2 * groupsFor(instruments) + 1; }
constexpr int chunksFor(int frames) { return (frames + kChunkFrames - 1) / kChunkFrames; }

}  // namespace songrender

// The memory of a render that grows with its song: the song-length buffers
// and what there is of per instrument and per chunk of frames. SongRenderFor
// holds it for a song of a given size.
struct SongStorage {
  int frames;       // of the song-length buffers
  int instruments;  // the most instruments a song may have
  int16_t* output;  // 2 * frames samples each
  double* dry;
  double* wet;
  unsigned char* keptInput;  // the reverb's kept input beyond what the output holds
  int keptFrames;
  double* checkpoints;  // 2 per reverb segment
  InstrumentPlan* plans;          // instruments
  songrender::Group* groups;      // groupsFor(instruments)
  songrender::Step* steps;        // stepsFor(instruments)
  std::atomic<bool>* chunkFlags;  // chunksFor(frames) per step
};

// The render. Made as a SongRenderFor of the song's size, used as this.
class SongRender {
 public:
  SongRender(const SongRender&) = delete;
  SongRender& operator=(const SongRender&) = delete;

  // The storage's sizes: the longest song in frames and the most
  // instruments this object renders.
  int frameCapacity() const { return storage_.frames; }
  int instrumentCapacity() const { return storage_.instruments; }

  // Makes `song` the one this object renders and rewinds to its start (the
  // buffers as they are).
  void load(const SongData& song);
  // Zeroes the buffers (the song-length ones over the first `frames`
  // frames, at most frameCapacity()) and rewinds to the start of the loaded song, so a tool or a test
  // can render again with the same object.
  void reset(int frames);
  void reset() { reset(storage_.frames); }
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

  // Renders the first `frames` frames of the buffers (at most
  // frameCapacity()), with instrument `stem` alone or all (-1), on the
  // calling thread and threads() - 1 workers it starts and joins.
  void render(int frames, int stem = -1);
  // The same render in the background: every thread is started here, the
  // one that leads it too (or, with none to spare, the whole render here);
  // finished() once the song is done; finish() joins them. Start and finish
  // on the same thread (the object's owner), one render at a time.
  void start(int frames, int stem = -1);
  bool finished() const { return finished_.load(std::memory_order_acquire); }
  void finish();

  // What a render of `song` needs of the plan's limits (songPlanSize).
  SongPlanSize planSize(const SongData& song);

  // Where the render stands in its song, and its buffers: the finished
  // song (read by the audio device), the mixes, the note slots (frames of
  // two equal doubles, or one double per frame in the threaded render), the
  // partial table and the comb line.
  SynthState state{};
  int16_t* const output;
  double* const dry;
  double* const wet;
  double noteSlots[2 * kNoteSlotFrames];
  Partial partials[kPartialCapacity];
  double combLine[kCombCapacity];
  ReverbStore reverbStore;

 protected:
  explicit SongRender(const SongStorage& storage)
      : output(storage.output),
        dry(storage.dry),
        wet(storage.wet),
        storage_(storage),
        plans_(storage.plans),
        groups_(storage.groups),
        steps_(storage.steps) {
    reverbStore.keptInput = storage.keptInput;
    reverbStore.keptFrames = storage.keptFrames;
    reverbStore.checkpoints = storage.checkpoints;
  }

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

  SongStorage storage_;
  InstrumentPlan* const plans_;
  Group* const groups_;
  Step* const steps_;
  SongData song_{};
  int frames_ = 0, stem_ = -1, threads_ = 1;
  int instruments_ = 0;  // of the song planned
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
  int planPitches_[kMaxSongPitches];
  PlannedNote planNotes_[kMaxSongNotes];
  Ramp ramps_[kMaxSongRamps];
  double rampStates_[kMaxRampDoubles];
  int rampCount_ = 0, rampDoublesUsed_ = 0;
  Voice voices_[kMaxSongPitches];
  Note notes_[kMaxSongNotes];
  int groupCount_ = 0;
  int stepCount_ = 0;
  SongPlanSize needs_;  // of the last plan, beyond the limits too
};

// A render object with the storage for songs of up to Frames frames and
// Instruments instruments. Its owner makes it a static object (the buffers
// take 20 bytes a frame, and the kept input 6 more).
template <int Frames, int Instruments>
class SongRenderFor : public SongRender {
 public:
  // Not constexpr on purpose: a static object made at start-up keeps its
  // buffers in zeroed memory, where a constant one (holding pointers to
  // itself) would put them all in the program file.
  SongRenderFor()
      : SongRender(SongStorage{Frames, Instruments, output_, dry_, wet_, keptInput_, kKeptFrames, checkpoints_, plans_,
                               groups_, steps_, chunkFlags_}) {}

 private:
  static constexpr int kSteps = songrender::stepsFor(Instruments);
  static constexpr int kChunks = songrender::chunksFor(Frames);
  // The output buffer lends the reverb its bytes (kReverbInputBytes a
  // frame); this holds the rest.
  static constexpr int kKeptFrames = Frames - static_cast<int>(4ull * Frames / kReverbInputBytes);
  static constexpr int kSegments = (Frames + ReverbStore::kSegmentFrames - 1) / ReverbStore::kSegmentFrames;

  int16_t output_[2 * static_cast<size_t>(Frames)];
  double dry_[2 * static_cast<size_t>(Frames)];
  double wet_[2 * static_cast<size_t>(Frames)];
  unsigned char keptInput_[static_cast<size_t>(kKeptFrames) * kReverbInputBytes];
  double checkpoints_[2 * kSegments];
  InstrumentPlan plans_[Instruments];
  songrender::Group groups_[songrender::groupsFor(Instruments)];
  songrender::Step steps_[kSteps];
  std::atomic<bool> chunkFlags_[static_cast<size_t>(kSteps) * kChunks];
};

}  // namespace synth
