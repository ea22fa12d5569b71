// song.cpp: the shared state, the song-length buffers and the order of work.
#include <bit>
#include <cstring>

#include "synth/synth.h"

namespace synth {

int16_t OutputBuffer[kSongSamples];
double DryMix[kSongSamples];
double WetMix[kSongSamples];

SynthState initialState(const SongData& song) {
  SynthState s{};
  s.unitPair[0] = 1.0;
  s.unitPair[1] = 1.0;
  s.semitonesPerOctave = 12;
  s.randomScale = std::bit_cast<float>(0x30000000u);     // 2^-31
  s.clipLevel = 32767.0f;
  s.baseStep = std::bit_cast<float>(0x3B18AE03u);        // 2*pi*16.3516/44100
  s.feedbackStart = std::bit_cast<float>(0x3F66924Du);   // 0.90066987
  s.feedbackGrowth = std::bit_cast<float>(0x3F800108u);  // 1.0000315
  s.inputCoeffs[0] = 0.36f;
  s.inputCoeffs[1] = 0.01f;
  s.loopCoeffs[0] = 0.49f;
  s.loopCoeffs[1] = 0.01f;
  s.tapGain = 0.125f;
  s.instrumentCursor = song.instruments;
  s.pitchCursor = song.pitchLists;
  s.paletteCursor = song.palettes;
  s.timingCursor = song.timing;
  s.noteCursor = song.notes;
  s.mixCursor = 0;
  return s;
}

SynthState State;

namespace {
SongData LoadedSong;
}

void loadSong(const SongData& song) {
  LoadedSong = song;
  State = initialState(song);
}

void resetSynth(int frames) {
  const size_t samples = 2 * static_cast<size_t>(frames);
  std::memset(OutputBuffer, 0, samples * sizeof OutputBuffer[0]);
  std::memset(DryMix, 0, samples * sizeof DryMix[0]);
  std::memset(WetMix, 0, samples * sizeof WetMix[0]);
  std::memset(NoteSlots, 0, sizeof NoteSlots);
  std::memset(CombLine, 0, sizeof CombLine);
  std::memset(PartialTable, 0, sizeof PartialTable);
  State = initialState(LoadedSong);
}

void setFpuDefaultState() {
  // x87: all six exceptions masked, 64-bit significand, round to nearest even.
  const uint16_t controlWord = 0x037F;
  asm volatile("fldcw %0" : : "m"(controlWord));
  // SSE: all exceptions masked, round to nearest even, no flush-to-zero and
  // no denormals-are-zero.
  const uint32_t mxcsr = 0x1F80;
  asm volatile("ldmxcsr %0" : : "m"(mxcsr));
}

int16_t convertSample(double v) {
  const double clip = State.clipLevel;
  if (v >= clip) v = clip;
  if (v <= -clip) v = -clip;
  if (v != v) return 0;  // NaN (no song produces one) stores silence
  // Round to nearest, ties to even, in double: adding and removing 1.5*2^52
  // leaves the nearest integer for any |v| below 2^51.
  const double shift = 6755399441055744.0;
  return static_cast<int16_t>((v + shift) - shift);
}

// The sum DryMix + WetMix is formed in double precision.
void convertOutput() {
  for (int i = 0; i < kSongSamples; ++i) OutputBuffer[i] = convertSample(DryMix[i] + WetMix[i]);
}

void renderSong() { renderSongFrames(kSongFrames, -1); }

void renderSongInOrder() {
  setFpuDefaultState();
  for (int i = 0; i < kReverbInstruments; ++i) renderInstrument();
  applyReverb();  // hears instruments 0-5 only
  for (int i = kReverbInstruments; i < kInstrumentCount; ++i) renderInstrument();
  convertOutput();
}

void renderSongStem(int stem) { renderSongFrames(kSongFrames, stem); }

}  // namespace synth
