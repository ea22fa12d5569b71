// The synthesizer on its own: a song made here, handed over as data, rendered
// through the song's order of work. This executable links the synthesizer and
// nothing else.
#include <gtest/gtest.h>

#include <vector>

#include "synth/synth.h"

namespace {

constexpr int kNoteFrames = 256;
constexpr int kPitch = 40;

synth::Instrument smallInstrument(float volume) {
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

// Fourteen instruments of one pitch and one lane each. The lanes of the
// `playing` instruments hold a note at tick 0 (lasting 2 ticks), a rest at
// tick 2 and a last note at tick 5; the others one rest.
struct MadeUpSong {
  synth::Instrument instruments[synth::kInstrumentCount];
  std::vector<uint8_t> pitchLists, palettes, timing;
  std::vector<int8_t> notes;

  explicit MadeUpSong(std::vector<int> playing) {
    for (int k = 0; k < synth::kInstrumentCount; ++k) {
      instruments[k] = smallInstrument(10.0f * static_cast<float>(k + 1));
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
    return {instruments, pitchLists.data(), palettes.data(), timing.data(), notes.data()};
  }

  // Instrument k alone, as the sequencer should mix it: its two notes.
  std::vector<double> expectedMix(int k) const {
    const synth::Instrument& in = instruments[k];
    std::vector<double> slot(2 * kNoteFrames);
    synth::renderVoice(kPitch, in, slot.data());
    std::vector<double> mix(2 * (5 * synth::kFramesPerTick + kNoteFrames), 0.0);
    const double gain = static_cast<double>(k + 1) * static_cast<double>(in.volume);
    synth::mixNote(slot.data(), kNoteFrames, gain, 2 * synth::kFramesPerTick, in.releaseSlope, in.attackSlope,
                   mix.data());
    synth::mixNote(slot.data(), kNoteFrames, gain, 0, in.releaseSlope, in.attackSlope,
                   mix.data() + 2 * 5 * synth::kFramesPerTick);
    return mix;
  }
};

// A dry instrument's stem skips the reverb, so the output is its notes alone;
// every other instrument's data is walked past without a sound.
TEST(SynthMadeUpSong, StemsOfDryInstrumentsHoldTheirNotesOnly) {
  synth::ensureRandomTable();
  const MadeUpSong song({6, 9, 13});
  for (int stem : {6, 9, 13, 7}) {
    synth::loadSong(song.data());
    synth::resetSynth();
    synth::renderSongStem(stem);
    synth::setFpuDefaultState();
    std::vector<double> mix = stem == 7 ? std::vector<double>() : song.expectedMix(stem);
    for (size_t i = 0; i < static_cast<size_t>(synth::kSongSamples); ++i) {
      const int16_t want = i < mix.size() ? synth::convertSample(mix[i]) : 0;
      ASSERT_EQ(synth::OutputBuffer[i], want) << "stem " << stem << ", sample " << i;
    }
    // The walk reached the end of every stream.
    EXPECT_EQ(synth::State.instrumentCursor, song.instruments + synth::kInstrumentCount) << "stem " << stem;
    EXPECT_EQ(synth::State.pitchCursor, song.pitchLists.data() + song.pitchLists.size());
    EXPECT_EQ(synth::State.paletteCursor, song.palettes.data() + song.palettes.size());
    EXPECT_EQ(synth::State.timingCursor, song.timing.data() + song.timing.size());
    EXPECT_EQ(synth::State.noteCursor, song.notes.data() + song.notes.size());
  }
  // The notes are heard: the stem is not silence.
  bool sound = false;
  synth::loadSong(song.data());
  synth::resetSynth();
  synth::renderSongStem(9);
  for (int i = 0; i < 2 * kNoteFrames && !sound; ++i) sound = synth::OutputBuffer[i] != 0;
  EXPECT_TRUE(sound);
}

}  // namespace
