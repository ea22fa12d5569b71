// small_song.h: a made-up song of 14 small instruments over 196000 frames
// (about 104 ticks), encoded here byte by byte, for the threaded render's
// tests: two pitches each, one lane of notes from 8192 to 24576 frames that
// cross the render's chunk boundaries (every 32 ticks), half of the lanes
// with a fixed envelope length.
#pragma once

#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "synth/song_render.h"

namespace smallsong {

constexpr int kFrames = 196000;

// Instrument k of the small songs: two layers of three partials, short
// notes of one to three times 8192 frames, each instrument its own random
// base and envelope slopes.
inline synth::Instrument instrument(int k) {
  synth::Instrument in{};
  in.layerCount = 2;
  in.partialsPerLayer = 3;
  in.randomBase = 10 + k;
  in.layerSpread = 12;
  in.decayBase = 0.5f;
  in.detune = 0.25f;
  in.saturation = 1.0f;
  in.noteFrames = 8192 * (1 + k % 3);
  // Ramps that cross one and zero inside ticks as well as on their edges:
  // releases over 1000 to 4000 frames, attacks over 100 or 1300 frames.
  in.releaseSlope = -0.00025f * static_cast<float>(1 + k % 4);
  in.attackSlope = k % 2 == 0 ? 0.01f : 0.00077f;
  in.volume = 100.0f;
  return in;
}

struct Song {
  synth::Instrument instruments[synth::kInstrumentCount];
  std::vector<uint8_t> pitchLists, palettes, timing;
  std::vector<int8_t> notes;

  Song() {
    for (int k = 0; k < synth::kInstrumentCount; ++k) {
      instruments[k] = instrument(k);
      // Pitches 40 + k and 47 + k, then the terminator of one lane (128 - 127).
      pitchLists.insert(pitchLists.end(), {static_cast<uint8_t>(40 + k), 7, 128});
      // Fixed length (0 or 4 ticks); entry 1: slot 0, velocity 3; entry 2:
      // slot 1, velocity 5; the end (slot running value 1 + 128).
      palettes.insert(palettes.end(), {static_cast<uint8_t>(k % 2 == 0 ? 0 : 4), 0, 3, 1, 5, 128});
      // A rest, then notes of 7, 11, 13, 5, 9 ticks (entries 1, 2, 1, ...)
      // up to tick 75, and the last note.
      int tick = 3 * k + 1;
      timing.push_back(static_cast<uint8_t>(tick));
      notes.push_back(0);
      const int lengths[] = {7, 11, 13, 5, 9};
      for (int e = 0; tick < 75; ++e) {
        timing.push_back(static_cast<uint8_t>(lengths[e % 5]));
        notes.push_back(static_cast<int8_t>(1 + e % 2));
        tick += lengths[e % 5];
      }
      timing.push_back(0);
      notes.push_back(1);
    }
  }

  synth::SongData data() const {
    return {instruments, pitchLists.data(), palettes.data(), timing.data(), notes.data()};
  }
};

// Zeroes what a render of the first kFrames frames reads and writes (the
// song-length buffers only that far) and rewinds the render to the song's
// start.
inline void rewind(synth::SongRender& render, const synth::SongData& song) {
  render.load(song);
  const size_t n = 2 * static_cast<size_t>(kFrames);
  std::memset(render.output, 0, n * sizeof render.output[0]);
  std::memset(render.dry, 0, n * sizeof render.dry[0]);
  std::memset(render.wet, 0, n * sizeof render.wet[0]);
  std::memset(render.combLine, 0, sizeof render.combLine);
}

inline void rewind(synth::SongRender& render, const Song& song) { rewind(render, song.data()); }

// Renders the song whose cursors are set in the literal order of work on
// this thread, with the literal reverb: the reverb's instruments, the 64
// comb passes, the dry instruments, the conversion (stem -1: every
// instrument; k: instrument k alone). The reference the threaded render is
// compared with.
inline void renderInOrder(synth::SongRender& render, int stem, int frames) {
  synth::setFpuDefaultState();
  for (int k = 0; k < synth::kReverbInstruments; ++k)
    stem < 0 || stem == k ? synth::renderInstrument(render) : synth::skipInstrument(render.state);
  const synth::ReverbPlan plan = synth::planReverb();
  for (int pass = 0; pass < synth::kCombCount; ++pass)
    synth::combPass(render, plan.lengths[pass], pass % 2, plan.gains[pass], render.dry, render.wet, frames);
  for (int k = synth::kReverbInstruments; k < synth::kInstrumentCount; ++k)
    stem < 0 || stem == k ? synth::renderInstrument(render) : synth::skipInstrument(render.state);
  for (int i = 0; i < 2 * frames; ++i) render.output[i] = synth::convertSample(render.dry[i] + render.wet[i]);
}

// Everything a render leaves behind over its first `frames` frames.
struct Outcome {
  std::vector<int16_t> output;
  std::vector<double> dry, wet, line, states;
};

inline Outcome capture(const synth::SongRender& render, int frames = kFrames) {
  const size_t n = 2 * static_cast<size_t>(frames);
  return {std::vector<int16_t>(render.output, render.output + n),
          std::vector<double>(render.dry, render.dry + n), std::vector<double>(render.wet, render.wet + n),
          std::vector<double>(render.combLine, render.combLine + synth::kCombCapacity),
          std::vector<double>(std::begin(render.state.filterStates), std::end(render.state.filterStates))};
}

}  // namespace smallsong
