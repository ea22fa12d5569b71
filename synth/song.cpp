// song.cpp: the render object's song and buffers, and the order of work.
#include <cstring>

#include "synth/song_render.h"

namespace synth {

SynthState initialState(const SongData& song) {
  SynthState s{};
  s.instrumentCursor = song.instruments;
  s.pitchCursor = song.pitchLists;
  s.paletteCursor = song.palettes;
  s.timingCursor = song.timing;
  s.noteCursor = song.notes;
  s.mixCursor = 0;
  return s;
}

void SongRender::load(const SongData& song) {
  song_ = song;
  state = initialState(song);
}

void SongRender::reset(int frames) {
  const size_t samples = 2 * static_cast<size_t>(frames);
  std::memset(output, 0, samples * sizeof output[0]);
  std::memset(dry, 0, samples * sizeof dry[0]);
  std::memset(wet, 0, samples * sizeof wet[0]);
  std::memset(noteSlots, 0, sizeof noteSlots);
  std::memset(combLine, 0, sizeof combLine);
  std::memset(partials, 0, sizeof partials);
  state = initialState(song_);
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
  const double clip = kConstants.clipLevel;
  if (v >= clip) v = clip;
  if (v <= -clip) v = -clip;
  if (v != v) return 0;  // NaN (no song produces one) stores silence
  // Round to nearest, ties to even, in double: adding and removing 1.5*2^52
  // leaves the nearest integer for any |v| below 2^51.
  const double shift = 6755399441055744.0;
  return static_cast<int16_t>((v + shift) - shift);
}

// The sum dry + wet is formed in double precision.
void convertOutput(SongRender& render, int frames) {
  for (size_t i = 0; i < 2 * static_cast<size_t>(frames); ++i)
    render.output[i] = convertSample(render.dry[i] + render.wet[i]);
}

void renderSongInOrder(SongRender& render, int frames) {
  setFpuDefaultState();
  for (int i = 0; i < kReverbInstruments && i < render.song().instrumentCount; ++i) renderInstrument(render);
  applyReverb(render, frames);  // hears instruments 0-5 only
  for (int i = kReverbInstruments; i < render.song().instrumentCount; ++i) renderInstrument(render);
  convertOutput(render, frames);
}

}  // namespace synth
