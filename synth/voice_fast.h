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

// Called with true before and false after each voice's synthesis in
// synthesizePartialsAt, so a tool can time the voices apart from the rest of
// an instrument; nullptr (the default) calls nothing.
using VoiceObserver = void (*)(bool starting);
void setVoiceObserver(VoiceObserver observer);

// applyReverb without the literal per-pass input filter: the same WetMix,
// CombLine and State.filterStates bit for bit.
void applyReverbFast();

// The same 64 passes over the first `frames` frames (at most kSongFrames) of
// any interleaved dry and wet signals.
void reverbPassesFast(const double* dry, double* wet, int frames);

}  // namespace synth
