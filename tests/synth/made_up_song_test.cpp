// The synthesizer on its own: a song made here, handed over as data, rendered
// through the song's order of work. This executable links the synthesizer and
// nothing else.
#include <gtest/gtest.h>

#include <vector>

#include "synth/synth.h"
#include "tests/synth/made_up_song.h"
#include "tests/synth/test_render.h"

namespace {

synth::SongRender& render = testrender::render();

using madeupsong::kNoteFrames;
using MadeUpSong = madeupsong::Song;

// A dry instrument's stem skips the reverb, so the output is its notes alone;
// every other instrument's data is walked past without a sound.
TEST(SynthMadeUpSong, StemsOfDryInstrumentsHoldTheirNotesOnly) {
  synth::ensureRandomTable();
  const MadeUpSong song({6, 8});
  for (int stem : {6, 8, 7}) {
    render.load(song.data());
    render.reset();
    render.render(testrender::kFrames, stem);
    synth::setFpuDefaultState();
    std::vector<double> mix = stem == 7 ? std::vector<double>() : song.expectedMix(render, stem);
    for (size_t i = 0; i < 2 * static_cast<size_t>(testrender::kFrames); ++i) {
      const int16_t want = i < mix.size() ? synth::convertSample(mix[i]) : 0;
      ASSERT_EQ(render.output[i], want) << "stem " << stem << ", sample " << i;
    }
    // The walk reached the end of every stream.
    EXPECT_EQ(render.state.instrumentCursor, song.instruments.data() + song.instruments.size()) << "stem " << stem;
    EXPECT_EQ(render.state.pitchCursor, song.pitchLists.data() + song.pitchLists.size());
    EXPECT_EQ(render.state.paletteCursor, song.palettes.data() + song.palettes.size());
    EXPECT_EQ(render.state.timingCursor, song.timing.data() + song.timing.size());
    EXPECT_EQ(render.state.noteCursor, song.notes.data() + song.notes.size());
  }
  // The notes are heard: the stem is not silence.
  bool sound = false;
  render.load(song.data());
  render.reset();
  render.render(testrender::kFrames, 8);
  for (int i = 0; i < 2 * kNoteFrames && !sound; ++i) sound = render.output[i] != 0;
  EXPECT_TRUE(sound);
}

}  // namespace
