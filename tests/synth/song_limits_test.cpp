// A song past one of the render's fixed limits is refused with one line that
// names the limit and the figure; a song within them all passes. Each case
// takes the made-up song just past one limit.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/synth/packed_song.h"
#include "tests/synth/test_render.h"

namespace {

synth::SongRender& render = testrender::render();
constexpr int kFrames = testrender::kFrames;

using packedsong::Lane;
using packedsong::Song;

// A lane of instrument k: a rest of one tick, then one note after each of
// `ticks` (no fixed length: each its own envelope), then the last note.
Lane notesApart(const std::vector<int>& ticks) {
  Lane lane;
  lane.events.push_back({1, 0});
  for (int t : ticks) lane.events.push_back({t, 1});
  lane.events.push_back({0, 1});
  return lane;
}

std::vector<int> oneTo(int n) {
  std::vector<int> v;
  for (int i = 1; i <= n; ++i) v.push_back(i);
  return v;
}

TEST(SynthSongLimits, ASongPastALimitIsNamedWithItsFigure) {
  struct Case {
    const char* limit;
    std::function<void(Song&)> change;
    std::string line;
    int frames = kFrames;
  };
  const Case cases[] = {
      {"within every limit", [](Song&) {}, ""},
      // The render object's storage: 256,000 frames, 16 instruments.
      {"frames", [](Song&) {}, "256,001 frames; the render holds 256,000", testrender::kCapacity + 1},
      {"instruments", [](Song& s) { s = packedsong::madeUp(17); }, "17 instruments; the render holds 16"},
      // 4082 notes of instrument 0 a tick apart, and 9 x 3 more.
      {"notes", [](Song& s) { s.parts[0].lanes = {notesApart(std::vector<int>(4081, 1))}; },
       "4,109 notes; the render holds 4,096"},
      {"pitches", [](Song& s) { s.parts[0].pitches = oneTo(116); }, "134 pitches; the render holds 128"},
      // 14 envelopes per instrument (1 to 13 ticks, and the last note's 0).
      {"envelope ramps",
       [](Song& s) {
         for (packedsong::Part& part : s.parts) part.lanes = {notesApart(oneTo(13))};
       },
       "140 envelope ramps (instrument and length); the render holds 128", testrender::kCapacity},
      // 100 ramps of 170 doubles (notes of 160,000 frames, 84 ticks and a
      // part, in lanes of fixed lengths 1 to 100 ticks), and 3 each of 10, 18
      // or 28 doubles for the other 9.
      {"ramp doubles",
       [](Song& s) {
         s.parts[0].instrument.noteFrames = 160000;
         s.parts[0].pitches = {1};  // a low running sum, so that 100 lanes fit the terminator
         s.parts[0].lanes.clear();
         for (int length = 1; length <= 100; ++length) s.parts[0].lanes.push_back(Lane{length, {{0, 3}}, {{0, 1}}});
       },
       "17,504 doubles of envelope ramps; the render holds 16,384"},
      {"partials",
       [](Song& s) {
         s.parts[3].instrument.layerCount = 101;
         s.parts[3].instrument.partialsPerLayer = 100;
       },
       "instrument 3: 10,100 partials; the render holds 10,069"},
      // Layer 1's last partial reads word 256 + base + 2 * 3 + 1.
      {"random words", [](Song& s) { s.parts[3].instrument.randomBase = 262000; },
       "instrument 3: random words up to 262,263; the table holds 262,144"},
      {"random base", [](Song& s) { s.parts[3].instrument.randomBase = -1; },
       "instrument 3: random base -1; the table starts at 0"},
      {"note length", [](Song& s) { s.parts[3].instrument.noteFrames = 0; },
       "instrument 3: notes of 0 frames; a note needs 1 or more"},
      {"note slots", [](Song& s) { s.parts[3].instrument.noteFrames = 1300000; },
       "instrument 3: 2 voices of 1,300,000 frames (2,600,000); the note slots hold 2,424,832"},
      // A note of 8192 frames at tick 100 (frame 189,000).
      {"song frames", [](Song& s) { s.parts[3].lanes = {Lane{0, {{0, 3}}, {{100, 0}, {0, 1}}}}; },
       "instrument 3: a note sounds to frame 197,192; the song holds 196,000 frames"},
      {"pitch slots", [](Song& s) { s.parts[3].lanes[0].palette = {{0, 3}, {2, 5}}; },
       "instrument 3: a note plays slot 2 of 2 pitches"},
  };
  render.load(packedsong::madeUp().data());
  const synth::SynthState before = render.state;
  for (const Case& c : cases) {
    Song song = packedsong::madeUp();
    c.change(song);
    song.pack();
    EXPECT_EQ(synth::songLimitExceeded(render, song.data(), c.frames), c.line) << c.limit;
    EXPECT_EQ(render.state.noteCursor, before.noteCursor) << c.limit << ": the loaded song's cursors moved";
  }
}

}  // namespace
