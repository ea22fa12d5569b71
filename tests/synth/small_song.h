// small_song.h: the made-up song of packed_song.h with longer lanes, over
// 196000 frames (about 104 ticks), for the threaded render's tests: two
// pitches per instrument, one lane of notes from 8192 to 24576 frames that
// cross the render's chunk boundaries (every 32 ticks), half of the lanes
// with a fixed envelope length; and the literal order of work.
#pragma once

#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "synth/song_render.h"
#include "tests/synth/packed_song.h"

namespace smallsong {

constexpr int kFrames = 196000;

// The made-up song with longer lanes: each instrument's rest of 3k + 1
// ticks, then notes of 7, 11, 13, 5, 9 ticks (entries 1, 2, 1, ...) up to
// tick 75 and the last note; even instruments' notes last their events,
// odd ones' 4 ticks.
struct Song : packedsong::Song {
  explicit Song(int instruments = packedsong::kInstruments) {
    for (int k = 0; k < instruments; ++k) {
      packedsong::Lane lane{k % 2 == 0 ? 0 : 4, {{0, 3}, {1, 5}}, {{3 * k + 1, 0}}};
      const int lengths[] = {7, 11, 13, 5, 9};
      for (int e = 0, tick = 3 * k + 1; tick < 75; ++e) {
        lane.events.push_back({lengths[e % 5], 1 + e % 2});
        tick += lengths[e % 5];
      }
      lane.events.push_back({0, 1});
      parts.push_back({packedsong::instrument(k), {40 + k, 47 + k}, {lane}});
    }
    pack();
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

inline void rewind(synth::SongRender& render, const packedsong::Song& song) { rewind(render, song.data()); }

// Renders the song whose cursors are set in the literal order of work on
// this thread, with the literal reverb: the reverb's instruments, the 64
// comb passes, the dry instruments, the conversion (stem -1: every
// instrument; k: instrument k alone). The reference the threaded render is
// compared with.
inline void renderInOrder(synth::SongRender& render, int stem, int frames) {
  synth::setFpuDefaultState();
  for (int k = 0; k < synth::kReverbInstruments && k < render.song().instrumentCount; ++k)
    stem < 0 || stem == k ? synth::renderInstrument(render) : synth::skipInstrument(render.state);
  const synth::ReverbPlan plan = synth::planReverb();
  for (int pass = 0; pass < synth::kCombCount; ++pass)
    synth::combPass(render, plan.lengths[pass], pass % 2, plan.gains[pass], render.dry, render.wet, frames);
  for (int k = synth::kReverbInstruments; k < render.song().instrumentCount; ++k)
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
