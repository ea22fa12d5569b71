// voice_fast.h: the vectorised voice kernels and the reverb with fewer
// x87 steps, chosen at run time, giving the same bits as the literal
// kernels in voice.cpp and reverb.cpp.
//
// Kernel levels
//   Reference  the literal loops (synthesizePartials, combPass)
//   Sse2       2 doubles per vector: the floor of both builds
//   Avx2       4 doubles per vector
//   Avx512     8 doubles per vector
// The level in force starts as the best the processor offers; tools and tests
// may set another (a level the processor lacks falls back to the best one).
//
// How the voice kernel keeps the bits: consecutive partials of the table sit
// in consecutive lanes, and lane j works on frame k - j at step k. Each step a
// lane adds its partial's contribution to the running frame sum it holds and
// hands the sum one lane up, so every frame's sum is still formed partial by
// partial in table order, with the same roundings, and leaves the last lane
// complete. Partials whose gain is 0 for the whole voice are left out (they
// add exactly +0 to a sum that is never -0).
#pragma once

#include "synth/synth.h"

namespace synth {

enum class KernelLevel { Reference, Sse2, Avx2, Avx512 };

const char* kernelLevelName(KernelLevel level);
// The level named "reference", "sse2", "avx2" or "avx512"; false for any other name.
bool kernelLevelFromName(const char* name, KernelLevel& level);
KernelLevel bestKernelLevel();           // what this processor and OS offer
bool kernelLevelAvailable(KernelLevel level);
KernelLevel kernelLevel();               // the level renderVoice and applyReverb use
void setKernelLevel(KernelLevel level);  // unavailable levels select bestKernelLevel()

// synthesizePartials at the given level: the same `out` bit for bit. The
// fast levels leave `table` as it was (the literal loop advances it).
void synthesizePartialsAt(KernelLevel level, Partial* table, int count, const Instrument& instrument,
                          double* out, int frames, bool bothHalves);

// What one thread's voice synthesis writes besides its output: the partial
// table of the pitch being rendered and the vector kernels' working memory.
// Threads that render voices at the same time each need their own.
struct VoiceScratch {
  Partial partials[kPartialCapacity];
  alignas(64) double workspace[7 * (kPartialCapacity + 32) + 1024 + 16];  // voicefast::kWorkspaceDoubles
  int active[kPartialCapacity];
  double gains[kPartialCapacity];
};

// renderVoice with the given kernel level and scratch, one double per frame
// into `out` (noteFrames values).
void renderVoiceMono(int pitch, const Instrument& instrument, double* out, KernelLevel level,
                     VoiceScratch& scratch);

// Called with true before and false after each voice's synthesis in
// synthesizePartialsAt, so a tool can time the voices apart from the rest of
// an instrument; nullptr (the default) calls nothing.
using VoiceObserver = void (*)(bool starting);
void setVoiceObserver(VoiceObserver observer);

// applyReverb without the literal per-pass input filter: the same wet mix,
// comb line and filter states bit for bit.
void applyReverbFast(SongRender& render, int frames);

// The same 64 passes over the first `frames` frames (at most the render's
// frame capacity) of any interleaved dry and wet signals, with the render's line, filter states
// and reverb storage.
void reverbPassesFast(SongRender& render, const double* dry, double* wet, int frames);

// The bytes of one kept line input: an extended value as the x87 stores it.
constexpr int kReverbInputBytes = 10;

// What the fast passes keep between them (see reverb_fast.cpp): the first
// pass's line input beyond what a lender holds, the later passes' shared way
// in to it, and the input filter's states at the segments' starts.
struct ReverbStore {
  static constexpr int kSegmentFrames = 8192;
  static constexpr int kHeadFrames = 65536;

  // The kept input beyond what a lender holds (the render's storage), and
  // the states before each segment's first frame (2 per segment of the
  // longest song).
  unsigned char* keptInput = nullptr;
  int keptFrames = 0;
  double* checkpoints = nullptr;
  unsigned char headInput[static_cast<size_t>(kHeadFrames) * kReverbInputBytes];
  double meetStates[2 * kHeadFrames];    // the first pass's states (fast, slow) after each head frame
  int keptLimit = 0x7FFFFFFF;            // setReverbKeptFrames
  int readBackFrames = 0;                // of the last run
  double givenEnd[2];                    // the input filter's end states of the last reverbInputStates
};

// How the song render runs the passes beside its other work.
struct ReverbFollow {
  // Returns once frames [0, frames) of the dry input are final: the first
  // pass starts while the mix it hears is still being made.
  void (*awaitInput)(int frames, void* context);
  // Frames [0, frames) of pass `pass` are done.
  void (*progress)(int pass, int frames, void* context);
  void* context;
  // Memory the passes may use to keep the first pass's line input of the
  // first lentBytes / kReverbInputBytes frames; its byte b is theirs until
  // the last pass has reported more than b / kReverbInputBytes frames
  // (nullptr: none lent).
  unsigned char* lent;
  size_t lentBytes;
};

// The 64 passes, as reverbPassesFast. With `mono` every pass hears channel 0
// of `dry` (the caller vouches that both channels hold the same bits, and
// channel 1 may change meanwhile); `follow` may be nullptr.
void reverbPassesFollowing(SongRender& render, const double* dry, bool mono, double* wet, int frames,
                           const ReverbFollow* follow);

// The reverb with every input computed ahead: its least work, the comb chain
// alone (the floor benchmark). reverbInputStates runs the first pass's input
// band-pass over `frames` frames of channel 0 of `dry` from the render's
// filter states and writes what each frame adds to the line into
// `input` (kReverbInputBytes a frame), and the later passes' shared way in
// until their states meet the first pass's (kept inside the reverb); it
// returns that way's length in frames, 0 if it does not meet them within
// 65536 frames (the given passes then cannot run). reverbPassesGiven then
// runs the 64 passes reading that input: the same wet signal, comb line and
// filter states as reverbPassesFast on a mono dry signal.
int reverbInputStates(SongRender& render, const double* dry, int frames, unsigned char* input);
void reverbPassesGiven(SongRender& render, const unsigned char* input, int headFrames, double* wet, int frames);

// How many frames of the first pass's line input the later passes read back
// at most (rounded down to whole segments of 8192 frames, at least 65536);
// beyond them each pass recomputes its input. The passes keep the whole song
// when the song render lends its output buffer; without a lender they keep
// what the render's storage holds (60 % of its frames). Tests set fewer to reach the recomputed segments with short
// signals. A setting of the render's.
void setReverbKeptFrames(SongRender& render, int frames);

// Of the render's last run of the passes: the frames whose line input the
// later passes read back (the rest they recomputed).
int reverbReadBackFrames(const SongRender& render);

}  // namespace synth
