// packed_song.h: made-up songs written as readable parts (per instrument: its
// record, its pitches and its lanes of events) and packed into the stored
// streams byte by byte, with no check of their own, so that a test can make
// a song past any of the render's limits (the score's encoder refuses some of
// them itself).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "synth/synth.h"

namespace packedsong {

struct Lane {
  int fixedLength = 0;  // ticks; 0: each note lasts its event
  std::vector<synth::PaletteEntry> palette = {{0, 3}, {1, 5}};
  std::vector<std::pair<int, int>> events;  // (ticks to the next event, entry; 0 a rest), the last with 0 ticks
};

struct Part {
  synth::Instrument instrument;
  std::vector<int> pitches;
  std::vector<Lane> lanes;
};

struct Song {
  std::vector<Part> parts;  // the song's instruments
  std::vector<synth::Instrument> instruments;
  std::vector<uint8_t> pitchLists, palettes, timing;
  std::vector<int8_t> notes;

  // The stored streams of `parts` (synth.h's formats).
  void pack() {
    instruments.clear();
    pitchLists.clear();
    palettes.clear();
    timing.clear();
    notes.clear();
    for (const Part& part : parts) {
      instruments.push_back(part.instrument);
      int previous = 0;
      for (int p : part.pitches) {
        pitchLists.push_back(static_cast<uint8_t>(p - previous));
        previous = p;
      }
      pitchLists.push_back(static_cast<uint8_t>(part.lanes.size() + 127));
      for (const Lane& lane : part.lanes) {
        palettes.push_back(static_cast<uint8_t>(lane.fixedLength));
        int slot = 0;
        for (size_t n = 0; n < lane.palette.size(); ++n) {
          palettes.push_back(static_cast<uint8_t>(n == 0 ? lane.palette[n].slot : lane.palette[n].slot - slot));
          palettes.push_back(static_cast<uint8_t>(lane.palette[n].velocity));
          slot = lane.palette[n].slot;
        }
        palettes.push_back(0x80);
        for (const auto& [ticks, entry] : lane.events) {
          if (ticks < 0x80) {
            timing.push_back(static_cast<uint8_t>(ticks));
          } else {
            timing.push_back(static_cast<uint8_t>(255 - (ticks >> 8)));
            timing.push_back(static_cast<uint8_t>(ticks & 0xFF));
          }
          notes.push_back(static_cast<int8_t>(entry));
        }
      }
    }
  }

  synth::SongData data() const {
    return {instruments.data(), static_cast<int>(instruments.size()), pitchLists.data(), palettes.data(), timing.data(),
            notes.data()};
  }
};

// Instrument k: two layers of three partials, notes of 8192 to 24576 frames.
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
  in.releaseSlope = -0.00025f * static_cast<float>(1 + k % 4);
  in.attackSlope = k % 2 == 0 ? 0.01f : 0.00077f;
  in.volume = 100.0f;
  return in;
}

// The made-up songs have instruments of both sides of the reverb (0-5 and
// 6-9) unless a test asks for another count.
constexpr int kInstruments = 10;

// Instruments of pitches 40 + k and 47 + k and one lane: a rest of 3k + 1
// ticks, then three notes (entries 1, 2, 1) 7 and 11 ticks apart; all of it
// sounds within the first 134,196 frames.
inline Song madeUp(int instruments = kInstruments) {
  Song song;
  for (int k = 0; k < instruments; ++k)
    song.parts.push_back({instrument(k), {40 + k, 47 + k}, {Lane{0, {{0, 3}, {1, 5}}, {{3 * k + 1, 0}, {7, 1}, {11, 2}, {0, 1}}}}});
  song.pack();
  return song;
}

}  // namespace packedsong
