// The song's rounding rules: seeks land on the first frame the clock shows at
// or after the beat, sound cuts on the nearest frame.
#include "synth/song_time.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t kSongBytes = 34603008;

TEST(SongTime, StartByteIsTheFirstWholeFrameAtOrAfterTheBeat) {
  struct Case {
    double beat;
    int32_t byte;
  };
  const Case cases[] = {
      {0.0, 0},                       // before the lead: clamped to the start
      {8192.0 / 60480.0, 0},          // the clock reads this at byte 0
      {1.0, 52288},                   // 60480 - 8192, a whole frame
      {1.0 + 1e-9, 52292},            // just past: the next frame, never the one before
      {1.0 - 1e-9, 52288},
      {559.984375, 33859664},         // the last 64th of a beat of the show
      {600.0, kSongBytes - 4},        // past the song: its last frame
  };
  for (const Case& c : cases) EXPECT_EQ(songtime::startByte(c.beat, kSongBytes), c.byte) << c.beat;
}

TEST(SongTime, TheClockReadsTheBeatFirstAtTheStartByte) {
  for (double beat = 0.25; beat < 560.0; beat += 3.7) {
    const int32_t byte = songtime::startByte(beat, kSongBytes);
    EXPECT_EQ(byte % 4, 0) << beat;
    EXPECT_GE(songtime::beatAtByte(byte), beat) << beat;
    EXPECT_LT(songtime::beatAtByte(byte - 4), beat) << beat;
  }
}

TEST(SongTime, NearestFrameRoundsHalvesAway) {
  struct Case {
    double beat;
    long long frame;
  };
  const Case cases[] = {{0.0, 0}, {1.0, 15120}, {0.5 / 15120.0, 1}, {0.49 / 15120.0, 0}, {560.0, 8467200}};
  for (const Case& c : cases) EXPECT_EQ(songtime::nearestFrame(c.beat), c.frame) << c.beat;
}

}  // namespace
