// The score reload on made-up songs: the reload's thread builds, checks and
// renders a new song into the spare render object while the caller polls it
// and the playing object's song stays as it is, a reload asked for while a
// render runs waits its turn, two reloads follow each other (the objects
// trading places each time), and a song that changes its lanes' shapes or
// passes a limit of the render is refused before it plays. scripts/check.sh
// runs these built with ThreadSanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "app/song_reload.h"
#include "synth/sha256.h"
#include "synth/threads.h"
#include "tests/synth/packed_song.h"
#include "tests/synth/test_render.h"

namespace {

using app::live::Outcome;
using app::live::OwnedSong;
using app::live::SongReload;
using app::live::SongStage;
using packedsong::Song;

constexpr int kFrames = testrender::kFrames;
const std::string kScore = "content/composition.cpp";

SongReload::Build building(const Song& song) {
  return [song](OwnedSong& out, std::string&) {
    out.instruments = song.instruments;
    out.pitchLists = song.pitchLists;
    out.palettes = song.palettes;
    out.timing = song.timing;
    out.notes = song.notes;
    return true;
  };
}

// The render objects: the two the reload switches between, and one for the
// reference renders.
testrender::Render objectA, objectB, reference;

std::string outputDigest(const synth::SongRender& render) {
  return synth::sha256Hex(render.output, 2 * sizeof render.output[0] * kFrames);
}

// The song rendered here, as the reload should leave it.
std::string renderedDigest(const Song& song) {
  reference.load(song.data());
  reference.reset(kFrames);
  reference.render(kFrames, -1);
  return outputDigest(reference);
}

// The made-up song with its notes moved: the same lanes, other bits.
Song moved(int ticks) {
  Song song = packedsong::madeUp();
  for (packedsong::Part& part : song.parts) part.lanes[0].events[1].first = ticks;
  song.pack();
  return song;
}

class SongReloadTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { synth::ensureRandomTable(); }

  // The playing song, rendered into objectA.
  void SetUp() override {
    playing = packedsong::madeUp();
    objectA.load(playing.data());
    objectA.reset(kFrames);
    objectA.render(kFrames, -1);
    playingDigest = outputDigest(objectA);
  }

  // Polls until the reload is over (bounded: ThreadSanitizer is slow).
  SongStage waitForEnd(SongReload& reload) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    SongStage stage;
    while ((stage = reload.progress().stage) != SongStage::Ready && stage != SongStage::Failed &&
           std::chrono::steady_clock::now() < deadline)
      synth::napThread(1);
    return stage;
  }

  Song playing;
  std::string playingDigest;
};

TEST_F(SongReloadTest, AReloadAskedForWhileARenderRunsWaitsItsTurn) {
  const Song first = moved(8), second = moved(9);
  const std::string firstDigest = renderedDigest(first), secondDigest = renderedDigest(second);
  ASSERT_NE(firstDigest, secondDigest);

  SongReload reload(objectA, objectB, kFrames);
  ASSERT_TRUE(reload.start(building(first), kScore));
  while (reload.progress().stage == SongStage::Compiling) synth::relaxThread();
  // Rendering (or just done): another reload is refused until this one is
  // finished, and the progress can be read meanwhile.
  float share = 0.0f;
  while (reload.progress().stage == SongStage::Rendering) {
    EXPECT_FALSE(reload.start(building(second), kScore));
    share = std::max(share, reload.progress().share);
  }
  EXPECT_FALSE(reload.start(building(second), kScore));
  ASSERT_EQ(waitForEnd(reload), SongStage::Ready);
  // Until the reload is finished the old song plays, as it was.
  EXPECT_EQ(&reload.playing(), &objectA);
  EXPECT_EQ(outputDigest(objectA), playingDigest);
  const Outcome done = reload.finish();
  EXPECT_TRUE(done.ok) << done.message;
  EXPECT_EQ(done.message.substr(0, 71), "sha256 " + firstDigest);
  EXPECT_EQ(&reload.playing(), &objectB);
  EXPECT_EQ(outputDigest(objectB), firstDigest);

  // The next song renders into the object that no longer plays.
  ASSERT_TRUE(reload.start(building(second), kScore));
  while (reload.progress().stage == SongStage::Compiling) synth::relaxThread();
  // Read while the new song renders (under ThreadSanitizer too): the playing
  // object is not written.
  EXPECT_EQ(outputDigest(reload.playing()), firstDigest);
  ASSERT_EQ(waitForEnd(reload), SongStage::Ready);
  EXPECT_EQ(outputDigest(objectB), firstDigest);
  EXPECT_TRUE(reload.finish().ok);
  EXPECT_EQ(&reload.playing(), &objectA);
  EXPECT_EQ(outputDigest(objectA), secondDigest);
}

TEST_F(SongReloadTest, TwoReloadsInARowLeaveTheSecondSong) {
  const Song first = moved(6), second = moved(5);
  const std::string secondDigest = renderedDigest(second);

  SongReload reload(objectA, objectB, kFrames);
  ASSERT_TRUE(reload.start(building(first), kScore));
  ASSERT_EQ(waitForEnd(reload), SongStage::Ready);
  EXPECT_TRUE(reload.finish().ok);
  ASSERT_TRUE(reload.start(building(second), kScore));
  ASSERT_EQ(waitForEnd(reload), SongStage::Ready);
  const Outcome done = reload.finish();
  EXPECT_TRUE(done.ok) << done.message;
  EXPECT_EQ(outputDigest(reload.playing()), secondDigest);
  EXPECT_EQ(reload.digest(), secondDigest);
}

// Each refusal names the score and the reason in one line, and leaves the
// playing render object as it was.
TEST_F(SongReloadTest, ASongThatChangesItsLanesOrPassesALimitIsRefusedBeforeItPlays) {
  struct Case {
    const char* what;
    std::function<void(Song&)> change;
    std::string line;
  };
  const Case cases[] = {
      {"a note more in a lane", [](Song& s) { s.parts[2].lanes[0].events.insert(s.parts[2].lanes[0].events.begin() + 1, {2, 1}); },
       "lane 2 (instrument 2) has 4 notes where the song has 3"},
      {"a note less in a lane", [](Song& s) { s.parts[9].lanes[0].events[2].second = 0; },
       "lane 9 (instrument 9) has 2 notes where the song has 3"},
      {"a lane more", [](Song& s) { s.parts[5].lanes.push_back(s.parts[5].lanes[0]); }, "11 lanes where the song has 10"},
      {"a note moved to another lane",
       [](Song& s) {
         s.parts[4].lanes[0].events[2].second = 0;
         s.parts[6].lanes[0].events.insert(s.parts[6].lanes[0].events.begin() + 1, {2, 1});
       },
       "lane 4 (instrument 4) has 2 notes where the song has 3"},
      {"past the render's notes",
       [](Song& s) { s.parts[0].lanes[0].events.insert(s.parts[0].lanes[0].events.begin() + 1, 4082, {1, 1}); },
       "4,112 notes; the render holds 4,096"},
  };
  const synth::SynthState state = objectA.state;

  SongReload reload(objectA, objectB, kFrames);
  for (const Case& c : cases) {
    Song song = packedsong::madeUp();
    c.change(song);
    song.pack();
    ASSERT_TRUE(reload.start(building(song), kScore)) << c.what;
    ASSERT_EQ(waitForEnd(reload), SongStage::Failed) << c.what;
    const Outcome refused = reload.finish();
    EXPECT_FALSE(refused.ok) << c.what;
    EXPECT_EQ(refused.message, kScore + ": " + c.line) << c.what;
    EXPECT_EQ(&reload.playing(), &objectA) << c.what;
    EXPECT_EQ(outputDigest(objectA), playingDigest) << c.what;
    EXPECT_EQ(objectA.state.noteCursor, state.noteCursor) << c.what;
  }
  // A build that fails says why, as it is.
  ASSERT_TRUE(reload.start([](OwnedSong&, std::string& why) { return why = "score.cpp:3: no", false; }, kScore));
  ASSERT_EQ(waitForEnd(reload), SongStage::Failed);
  EXPECT_EQ(reload.finish().message, "score.cpp:3: no");
}

}  // namespace
