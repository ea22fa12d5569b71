// made_up_song.h: a song of a few tiny instruments made in a test, handed
// to the synthesizer as data: for the synthesizer's own tests and for the
// fixture show, which needs a song of a few notes.
#pragma once

#include <vector>

#include "synth/song_render.h"

namespace madeupsong {

constexpr int kNoteFrames = 256;
constexpr int kPitch = 40;

inline synth::Instrument smallInstrument(float volume) {
  synth::Instrument in{};
  in.layerCount = 1;
  in.partialsPerLayer = 2;
  in.layerSpread = 12;
  in.decayBase = 0.5f;
  in.detune = 0.25f;
  in.saturation = 1.0f;
  in.noteFrames = kNoteFrames;
  in.releaseSlope = -0.01f;
  in.attackSlope = 0.25f;
  in.volume = volume;
  return in;
}

// `count` instruments (9 unless asked otherwise: 0-5 feed the reverb, 6-8
// stay dry) of one pitch and one lane each. The lanes of the
// `playing` instruments hold a note at tick 0 (lasting 2 ticks), a rest at
// tick 2 and a last note at tick 5; the others one rest.
struct Song {
  std::vector<synth::Instrument> instruments;
  std::vector<uint8_t> pitchLists, palettes, timing;
  std::vector<int8_t> notes;

  explicit Song(std::vector<int> playing, int count = 9) {
    for (int k = 0; k < count; ++k) {
      instruments.push_back(smallInstrument(10.0f * static_cast<float>(k + 1)));
      pitchLists.insert(pitchLists.end(), {kPitch, 0x80});            // one pitch, one lane
      palettes.insert(palettes.end(), {0, 0, static_cast<uint8_t>(k + 1), 0x80});  // entry 1: slot 0, velocity k+1
      bool plays = false;
      for (int p : playing) plays = plays || p == k;
      if (plays) {
        timing.insert(timing.end(), {2, 3, 0});
        notes.insert(notes.end(), {1, 0, 1});
      } else {
        timing.push_back(0);
        notes.push_back(0);
      }
    }
  }

  synth::SongData data() const {
    return {instruments.data(), static_cast<int>(instruments.size()), pitchLists.data(), palettes.data(), timing.data(),
            notes.data()};
  }

  // Instrument k alone, as the sequencer should mix it: its two notes.
  std::vector<double> expectedMix(synth::SongRender& render, int k) const {
    const synth::Instrument& in = instruments[k];
    std::vector<double> slot(2 * kNoteFrames);
    synth::renderVoice(render, kPitch, in, slot.data());
    std::vector<double> mix(2 * (5 * synth::kFramesPerTick + kNoteFrames), 0.0);
    const double gain = static_cast<double>(k + 1) * static_cast<double>(in.volume);
    synth::mixNote(slot.data(), kNoteFrames, gain, 2 * synth::kFramesPerTick, in.releaseSlope, in.attackSlope,
                   mix.data());
    synth::mixNote(slot.data(), kNoteFrames, gain, 0, in.releaseSlope, in.attackSlope,
                   mix.data() + 2 * 5 * synth::kFramesPerTick);
    return mix;
  }
};

}  // namespace madeupsong
