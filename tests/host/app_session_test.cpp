// The core session's start-up and song requests.
#include <gtest/gtest.h>

#include <vector>

#include "app/song.h"
#include "app/startup.h"
#include "content/song_size.h"
#include "goldens.h"
#include "synth/sha256.h"
#include "synth/synth.h"
#include "app/app.h"
#include "synth/song_render.h"

namespace {

TEST(SongPart, BeatsRoundToTheNearestFrameInsideTheSong) {
  struct Case {
    double from, to;
    bool ok;
    int first, end;
  };
  const int all = content::kSongFrames;
  const Case cases[] = {
      {0.0, app::kSongBeats, true, 0, all},
      {1.0, 2.0, true, 15120, 30240},
      {1.0 / 30240.0, 1.0, true, 1, 15120},        // half a frame rounds away from zero
      {0.4 / 15120.0, 0.6 / 15120.0, true, 0, 1},  // under one frame: the nearest frames
      {100.0, 1e300, true, 1512000, all},          // past the end: clamped
      {-0.5, 2.0, false, 0, 30240},                // before the song
      {3.0, 3.0, false, 45360, 45360},             // empty
      {5.0, 4.0, false, 75600, 60480},             // reversed
      {app::kSongBeats, 1e9, false, all, all},     // nothing left
  };
  for (const Case& c : cases) {
    app::SongPart part;
    EXPECT_EQ(app::songPart({.fromBeat = c.from, .toBeat = c.to}, part), c.ok) << c.from << " " << c.to;
    EXPECT_EQ(part.first, c.first) << c.from;
    EXPECT_EQ(part.end, c.end) << c.to;
  }
}

TEST(SongPart, NoRenderForAnEmptyPartOrAnUnknownInstrument) {
  app::SongPart part;
  EXPECT_FALSE(app::renderSong({.fromBeat = 2.0, .toBeat = 1.0}, part));
  EXPECT_FALSE(app::renderSong({.stem = content::kInstrumentCount}, part));
  EXPECT_FALSE(app::renderSong({.stem = -2}, part));
}

struct Report {
  app::Phase phase;
  float progress;
};

// The Linux player's order: the display opens first, the song renders on a
// worker while the calling thread hears its progress, and the song is the
// one rendered on the calling thread.
TEST(SongLongStartUp, DisplayFirstRendersTheSongAsideWithItsProgress) {
  app::songRender().reset();
  std::vector<Report> reports;
  int songSteps = 0;
  app::StartupPlan plan{.first = app::Phase::RandomTable, .last = app::Phase::Song, .displayFirst = true};
  plan.observer = [](void* context, app::Phase phase, float progress, uint32_t) {
    static_cast<std::vector<Report>*>(context)->push_back({phase, progress});
  };
  plan.context = &reports;
  plan.songObserver = [](synth::SongPhase, float, void* context) { ++*static_cast<int*>(context); };
  plan.songContext = &songSteps;
  app::startUp(plan);

  goldens::expectDigest("song", synth::sha256Hex(app::songRender().output, content::kSongBytes));
  EXPECT_GT(songSteps, 0) << "the song observer of the plan heard nothing";
  ASSERT_GE(reports.size(), 7u);
  const Report head[] = {{app::Phase::Display, 0.0f},     {app::Phase::Display, 1.0f}, {app::Phase::RandomTable, 0.0f},
                         {app::Phase::RandomTable, 1.0f}, {app::Phase::Song, 0.0f}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(reports[i].phase, head[i].phase) << "report " << i;
    EXPECT_EQ(reports[i].progress, head[i].progress) << "report " << i;
  }
  EXPECT_EQ(reports.back().phase, app::Phase::Song);
  EXPECT_EQ(reports.back().progress, 1.0f);
  // In between: the song's share so far, never going back, always below 1.
  float last = 0.0f;
  for (size_t i = 5; i + 1 < reports.size(); ++i) {
    EXPECT_EQ(reports[i].phase, app::Phase::Song);
    EXPECT_GE(reports[i].progress, last);
    EXPECT_LT(reports[i].progress, 1.0f);
    last = reports[i].progress;
  }
}

}  // namespace
