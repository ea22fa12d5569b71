// The song render on several threads against the literal order of work
// (instruments 0-5, the 64 passes, instruments 6-13, the conversion, one
// after another on one thread), on a small made-up song. The thread count is
// the default one: DEMO_THREADS (scripts/check.sh runs these tests built with
// ThreadSanitizer at 2 and 4 threads), else every hardware thread.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "synth/threads.h"
#include "tests/host/bit_compare.h"
#include "tests/synth/literal_reverb.h"
#include "tests/synth/packed_song.h"
#include "tests/synth/small_song.h"
#include "tests/synth/test_render.h"

namespace {

synth::SongRender& render = testrender::render();

using smallsong::capture;
using smallsong::kFrames;
using smallsong::Outcome;
using synth::KernelLevel;

class SynthThreadedRender : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { synth::ensureRandomTable(); }

  void TearDown() override {
    render.setThreads(0);
    synth::setReverbKeptFrames(render, 1 << 30);
    synth::setKernelLevel(synth::bestKernelLevel());
  }

  // The literal order of work on this thread, with the literal reverb.
  Outcome inOrder(const smallsong::Song& song, int stem) {
    smallsong::rewind(render, song);
    smallsong::renderInOrder(render, stem, kFrames);
    return capture(render);
  }
};

// The default thread count, the fast kernels and the literal ones, a stem
// of each side of the reverb, songs of the reverb's instruments alone and of
// one dry instrument. Later passes read back the first pass's line
// input over 65536 frames only (the first 40 % of them from OutputBuffer,
// which the conversion overwrites behind the last pass) and recompute the
// rest.
TEST_F(SynthThreadedRender, DefaultThreadCountGivesTheLiteralBits) {
  struct Case {
    int instruments;
    int stem;
    KernelLevel level;
  };
  const Case cases[] = {{10, -1, synth::bestKernelLevel()}, {10, -1, KernelLevel::Reference},
                        {10, 2, synth::bestKernelLevel()},  {10, 9, synth::bestKernelLevel()},
                        {4, -1, synth::bestKernelLevel()},  {4, -1, KernelLevel::Reference},
                        {7, -1, synth::bestKernelLevel()}};
  synth::setReverbKeptFrames(render, 65536);
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.instruments) + " instruments, " + std::to_string(render.threads()) +
                             " threads, stem " + std::to_string(c.stem) + ", " + synth::kernelLevelName(c.level);
    const smallsong::Song song(c.instruments);
    const Outcome expected = inOrder(song, c.stem);
    smallsong::rewind(render, song);
    synth::setKernelLevel(c.level);
    render.render(kFrames, c.stem);
    synth::setKernelLevel(synth::bestKernelLevel());
    const Outcome got = capture(render);
    EXPECT_EQ(firstDifference(got.output, expected.output), -1) << what;
    EXPECT_EQ(firstDifference(got.dry, expected.dry), -1) << what;
    EXPECT_EQ(firstDifference(got.wet, expected.wet), -1) << what;
    EXPECT_EQ(firstDifference(got.line, expected.line), -1) << what;
    EXPECT_EQ(firstDifference(got.states, expected.states), -1) << what;
  }
}

// Songs at the edges of the render's shortcuts, against the literal order
// of work: a voice first heard in the render's last chunk of frames (chunks
// of 32 ticks: the last starts at tick 96), and an attack ramp that reaches
// one a frame after a tick starts (the ramps at a tick's start decide
// whether the tick is held at one).
TEST_F(SynthThreadedRender, SongsAtTheEdgesOfThePlanGiveTheLiteralBits) {
  struct Case {
    const char* what;
    std::function<void(packedsong::Song&)> change;
  };
  const Case cases[] = {
      {"voices first heard in the last chunk",
       [](packedsong::Song& s) {
         // Instruments 2 (heard by the reverb) and 9 (dry): entry 2 (the
         // second pitch) only at tick 97.
         for (int k : {2, 9}) s.parts[k].lanes[0].events = {{7, 1}, {90, 0}, {0, 2}};
       }},
      {"an attack ramp at 0.9995 a tick after the start",
       [](packedsong::Song& s) {
         for (int k : {3, 8}) {
           s.parts[k].instrument.attackSlope = 0.9995f / 1890.0f;
           s.parts[k].lanes[0].fixedLength = 5;
         }
       }},
  };
  for (const Case& c : cases) {
    packedsong::Song song = packedsong::madeUp();
    c.change(song);
    song.pack();
    smallsong::rewind(render, song.data());
    smallsong::renderInOrder(render, -1, kFrames);
    const Outcome expected = capture(render);
    smallsong::rewind(render, song.data());
    render.render(kFrames, -1);
    const Outcome got = capture(render);
    EXPECT_EQ(firstDifference(got.dry, expected.dry), -1) << c.what;
    EXPECT_EQ(firstDifference(got.output, expected.output), -1) << c.what;
  }
}

// With the output buffer lent, the later passes read back the first pass's
// line input of every frame (none recomputed), also when their input filters
// meet the first pass's late: here the reverb's instruments are silent for
// the first 10 ticks, and the later passes, which start from the first
// pass's end states, meet its states only once the sound starts (18,906
// frames in).
TEST_F(SynthThreadedRender, TheLaterPassesReadBackTheWholeKeptInput) {
  const packedsong::Song early = packedsong::madeUp();
  packedsong::Song late = packedsong::madeUp();
  for (int k = 0; k < synth::kReverbInstruments; ++k) late.parts[k].lanes[0].events[0].first = 10 + 3 * k;
  late.pack();
  const packedsong::Song* songs[] = {&early, &late};
  for (const packedsong::Song* song : songs) {
    smallsong::rewind(render, song->data());
    render.render(kFrames, -1);
    EXPECT_EQ(synth::reverbReadBackFrames(render), kFrames) << (song == &late ? "sound from tick 10" : "sound from tick 1");
  }
}

}  // namespace
