// The song render on several threads against the literal order of work:
// instruments 0-5, the 64 passes, instruments 6-13, the conversion, one
// after another on one thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "content/content.h"
#include "content/song_size.h"
#include "synth/sha256.h"
#include "synth/synth.h"
#include "synth/voice_fast.h"
#include "tests/host/bit_compare.h"
#include "tests/synth/small_song.h"
#include "app/app.h"

namespace {

using smallsong::capture;
using smallsong::Outcome;
using synth::KernelLevel;

// The small made-up song (tests/synth/small_song.h): 10 small instruments
// over 196000 frames (about 104 ticks), two pitches each, one lane of notes
// from 8192 to 24576 frames that cross the render's chunk boundaries (every
// 32 ticks), half of the lanes with a fixed envelope length; rendered by the
// program's render object (app::songRender()), the one the exe plays from.
class SynthThreadedSong : public ::testing::Test {
 protected:
  static constexpr int kFrames = smallsong::kFrames;

  static void SetUpTestSuite() { synth::ensureRandomTable(); }

  void TearDown() override {
    app::songRender().setThreads(0);
    synth::setReverbKeptFrames(app::songRender(), 1 << 30);
    synth::setKernelLevel(synth::bestKernelLevel());
    app::songRender().load(content::song());
    app::songRender().reset();
  }

  void rewind() {
    app::songRender().load(song.data());
    app::songRender().reset();
  }

  // The literal order of work on this thread, with the literal reverb.
  Outcome inOrder(int stem) {
    rewind();
    smallsong::renderInOrder(app::songRender(), stem, kFrames);
    return capture(app::songRender(), kFrames);
  }

  const smallsong::Song song;
};

struct Report {
  synth::SongPhase phase;
  float fraction;
  std::thread::id thread;
};

void record(synth::SongPhase phase, float fraction, void* context) {
  static_cast<std::vector<Report>*>(context)->push_back({phase, fraction, std::this_thread::get_id()});
}

TEST_F(SynthThreadedSong, EveryThreadCountGivesTheLiteralBits) {
  struct Case {
    int threads;
    int stem;
    KernelLevel level;
  };
  const Case cases[] = {
      {1, -1, synth::bestKernelLevel()},    {2, -1, synth::bestKernelLevel()},
      {3, -1, synth::bestKernelLevel()},    {4, -1, synth::bestKernelLevel()},
      {7, -1, synth::bestKernelLevel()},    {3, -1, KernelLevel::Reference},
      {3, 2, synth::bestKernelLevel()},     {2, 9, synth::bestKernelLevel()},
  };
  // Later passes read back the first pass's line input over 65536 frames
  // only, so the recomputed segments are reached too.
  synth::setReverbKeptFrames(app::songRender(), 65536);
  const Outcome all = inOrder(-1), stem2 = inOrder(2), stem9 = inOrder(9);
  ASSERT_GT(std::count_if(all.wet.begin(), all.wet.end(), [](double v) { return v != 0.0; }), kFrames);
  for (const Case& c : cases) {
    const std::string what = "threads " + std::to_string(c.threads) + ", stem " + std::to_string(c.stem) + ", " +
                             synth::kernelLevelName(c.level);
    rewind();
    synth::setKernelLevel(c.level);
    app::songRender().setThreads(c.threads);
    std::vector<Report> reports;
    app::songRender().setObserver(&record, &reports);
    app::songRender().render(kFrames, c.stem);
    app::songRender().setObserver(nullptr, nullptr);
    const Outcome got = capture(app::songRender(), kFrames);
    const Outcome& expected = c.stem < 0 ? all : c.stem == 2 ? stem2 : stem9;
    EXPECT_EQ(firstDifference(got.output, expected.output), -1) << what;
    EXPECT_EQ(firstDifference(got.dry, expected.dry), -1) << what;
    EXPECT_EQ(firstDifference(got.wet, expected.wet), -1) << what;
    EXPECT_EQ(firstDifference(got.line, expected.line), -1) << what;
    EXPECT_EQ(firstDifference(got.states, expected.states), -1) << what;

    // Progress: on the calling thread, phases in order, fractions rising
    // within a phase, ending with Done.
    ASSERT_FALSE(reports.empty()) << what;
    EXPECT_EQ(reports.back().phase, synth::SongPhase::Done) << what;
    for (size_t i = 0; i < reports.size(); ++i) {
      EXPECT_EQ(reports[i].thread, std::this_thread::get_id()) << what;
      EXPECT_GE(reports[i].fraction, 0.0f) << what;
      EXPECT_LE(reports[i].fraction, 1.0f) << what;
      if (i > 0) {
        EXPECT_GE(reports[i].phase, reports[i - 1].phase) << what;
        if (reports[i].phase == reports[i - 1].phase) {
          EXPECT_GE(reports[i].fraction, reports[i - 1].fraction) << what;
        }
      }
    }
  }
}

// The whole song (label "long"): the literal order of work on one thread,
// then the threaded render at 1, 2, 3, 4 and 8 threads, all the same song.
TEST(SongLongThreads, EveryThreadCountRendersTheSameSong) {
  synth::ensureRandomTable();
  app::songRender().reset();
  synth::renderSongInOrder(app::songRender(), content::kSongFrames);
  const std::string inOrder = synth::sha256Hex(app::songRender().output, content::kSongBytes);
  for (int threads : {1, 2, 3, 4, 8}) {
    app::songRender().reset();
    app::songRender().setThreads(threads);
    app::songRender().render(content::kSongFrames);
    EXPECT_EQ(synth::sha256Hex(app::songRender().output, content::kSongBytes), inOrder) << threads << " threads";
  }
  app::songRender().setThreads(0);
  app::songRender().reset();
}

}  // namespace
