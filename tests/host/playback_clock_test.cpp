// The playback clock's guard: the device position while it moves, the
// monotonic counter when there is no device or the device stalls.
#include "platform/playback_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using platform::PlaybackClock;
using Source = PlaybackClock::Source;

struct Read {
  int32_t device;    // what the device reports
  int64_t now;       // counter value
  int32_t expected;  // position the clock gives
  Source source;     // where it comes from afterwards
};

struct Case {
  const char* name;
  int64_t frequency;
  int64_t start;  // counter when playback starts
  bool deviceOpen;
  std::vector<Read> reads;
};

constexpr int32_t kSong = 1000000;
constexpr int64_t kMs = 1000;                 // a millisecond counter
constexpr int64_t kGHz = 3000000000LL;        // a counter at 3 GHz
constexpr int32_t kSecond = 176400;           // bytes per second

const Case kCases[] = {
    {"no device: counter from byte 0 at the start",
     kMs, 5000,
     false,
     {{0, 5000, 0, Source::NoDevice},
      {999, 6000, kSecond, Source::NoDevice},
      {0, 6500, kSecond * 3 / 2, Source::NoDevice}}},
    {"a moving device is reported as is, however slow the frames",
     kMs, 0,
     true,
     {{0, 0, 0, Source::Device},
      {4096, 20, 4096, Source::Device},
      {4096, 900, 4096, Source::Device},
      {1000000 - 4, 4000, 1000000 - 4, Source::Device}}},
    {"held exactly one second is not yet a stall; a moment more is, and the counter goes on from the "
     "moment the position was first seen",
     kMs, 0,
     true,
     {{0, 0, 0, Source::Device},
      {1000, 100, 1000, Source::Device},
      {1000, 1100, 1000, Source::Device},
      {1000, 1101, 1000 + kSecond + kSecond / 1000, Source::Stalled},
      {1000, 2100, 1000 + 2 * kSecond, Source::Stalled}}},
    {"a device that moves again: the position shown is held until the device passes it",
     kMs, 0,
     true,
     {{1000, 0, 1000, Source::Device},
      {1000, 2000, 1000 + 2 * kSecond, Source::Stalled},
      {5000, 2010, 1000 + 2 * kSecond, Source::Waiting},
      {1000 + 2 * kSecond, 4000, 1000 + 2 * kSecond, Source::Device},
      {1001 + 2 * kSecond, 4010, 1001 + 2 * kSecond, Source::Device}}},
    {"waiting for the device, which stalls again: the counter from its new position",
     kMs, 0,
     true,
     {{1000, 0, 1000, Source::Device},
      {1000, 3000, 1000 + 3 * kSecond, Source::Stalled},
      {2000, 3100, 1000 + 3 * kSecond, Source::Waiting},
      {2000, 4000, 1000 + 3 * kSecond, Source::Waiting},
      {2000, 4101, 1000 + 3 * kSecond, Source::Stalled},
      {2000, 8100, 2000 + 5 * kSecond, Source::Stalled}}},
    {"a device that steps back (restarted) is followed only once it is past the position shown",
     kMs, 0,
     true,
     {{90000, 0, 90000, Source::Device},
      {0, 10, 90000, Source::Waiting},
      {89996, 600, 90000, Source::Waiting},
      {90004, 620, 90004, Source::Device}}},
    {"a device that never starts: the counter from byte 0 after one second",
     kMs, 0,
     true,
     {{0, 0, 0, Source::Device}, {0, 1000, 0, Source::Device}, {0, 1500, kSecond * 3 / 2, Source::Stalled}}},
    {"a device at the song's end is finished, not stalled",
     kMs, 0,
     true,
     {{kSong - 100, 0, kSong - 100, Source::Device},
      {kSong, 10, kSong, Source::Device},
      {kSong, 60000, kSong, Source::Device}}},
    {"a GHz counter: exact bytes, no overflow, clamped at the largest position",
     kGHz, 0,
     false,
     {{0, 10 * kGHz, 10 * kSecond, Source::NoDevice},
      {0, 10 * kGHz + kGHz / 2, 10 * kSecond + kSecond / 2, Source::NoDevice},
      {0, 4 * 3600 * kGHz, INT32_MAX, Source::NoDevice},
      {0, 5 * 3600 * kGHz, INT32_MAX, Source::NoDevice}}},
    {"a stalled device on a GHz counter: clamped, never wrapped",
     kGHz, 0,
     true,
     {{4000, 0, 4000, Source::Device}, {4000, 4 * 3600 * kGHz, INT32_MAX, Source::Stalled}}},
    {"a counter that steps back is no stall",
     kMs, 5000,
     true,
     {{800, 5000, 800, Source::Device}, {800, 100, 800, Source::Device}, {800, 5900, 800, Source::Device}}},
};

TEST(PlaybackClock, FollowsTheDeviceAndFallsBackToTheCounter) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PlaybackClock clock;
    clock.start(c.start, c.frequency, kSong, c.deviceOpen);
    for (size_t i = 0; i < c.reads.size(); ++i) {
      SCOPED_TRACE(i);
      const Read& r = c.reads[i];
      EXPECT_EQ(clock.position(r.device, r.now), r.expected);
      EXPECT_EQ(clock.source(), r.source);
    }
  }
}

}  // namespace

// Whole shows against a simulated device that plays, pauses and stops as the
// row says, read once per frame. The device reports its position in steps of
// 512 frames, like a sound server's buffer, and plays the song at the byte
// rate while it plays.
struct Pause {
  int64_t at, length;  // milliseconds from the start of playback; length -1: for good
};

struct Show {
  const char* name;
  bool deviceOpen;
  std::vector<Pause> pauses;
  // The picture reaches the show's end with the sound heard (true), or, on
  // the counter, where the sound would be had it played without a pause.
  bool endsWithTheSound;
  int64_t longestHold;  // the longest time the picture stands still (ms)
  Source endSource;
};

constexpr int64_t kFrameMs = 16;
constexpr int32_t kSongBytes = 34603008;
constexpr int32_t kShowEnd = 560 * 60480 - 8192;  // device byte of beat 560
constexpr int64_t kStep = 2048;

const Show kShows[] = {
    {"a device that plays through", true, {}, true, 0, Source::Device},
    {"no device: the counter from the start", false, {}, false, 0, Source::NoDevice},
    // One second still, two on the counter, then three held while the
    // device catches up from its first byte.
    {"a device late by 3 s", true, {{0, 3000}}, true, 3000, Source::Device},
    {"a 2 s pause in the middle", true, {{90000, 2000}}, true, 2000, Source::Device},
    {"a device that resumes after 20 s", true, {{60000, 20000}}, true, 20000, Source::Device},
    {"two short pauses, each below the stall limit", true, {{30000, 800}, {60000, 900}}, true, 900, Source::Device},
    {"a pause across the show's end", true, {{190000, 5000}}, false, 1000, Source::Stalled},
    // The counter carries the picture on to where the sound would be.
    {"a device that never starts", true, {{0, -1}}, false, 1000, Source::Stalled},
    {"a device that stops short of the end", true, {{100000, -1}}, false, 1000, Source::Stalled},
};

// Milliseconds of sound played by time t (ms), the pauses taken out.
int64_t playedMs(const Show& show, int64_t t) {
  int64_t paused = 0;
  for (const Pause& p : show.pauses) {
    if (t <= p.at) break;
    paused += p.length < 0 ? t - p.at : std::min(p.length, t - p.at);
  }
  return t - paused;
}

int32_t devicePosition(const Show& show, int64_t t) {
  const int64_t bytes = std::min<int64_t>(playedMs(show, t) * PlaybackClock::kBytesPerSecond / 1000, kSongBytes);
  return static_cast<int32_t>(bytes / kStep * kStep);
}

TEST(PlaybackClock, KeepsThePictureOnTheMusic) {
  for (const Show& show : kShows) {
    SCOPED_TRACE(show.name);
    PlaybackClock clock;
    clock.start(0, 1000, kSongBytes, show.deviceOpen);
    int32_t previous = 0;
    int64_t still = 0, longest = 0, pictureEnd = -1, soundEnd = -1;
    for (int64_t t = 0; t < 400000 && pictureEnd < 0; t += kFrameMs) {
      const int32_t device = show.deviceOpen ? devicePosition(show, t) : 0;
      const int32_t shown = clock.position(device, t);
      ASSERT_GE(shown, previous) << "stepped back at " << t << " ms";
      still = shown == previous && t > 0 ? still + kFrameMs : 0;
      longest = std::max(longest, still);
      previous = shown;
      if (soundEnd < 0 && playedMs(show, t) * PlaybackClock::kBytesPerSecond / 1000 >= kShowEnd) soundEnd = t;
      if (shown >= kShowEnd) pictureEnd = t;
    }
    ASSERT_GE(pictureEnd, 0) << "the picture never reached the end";
    // Within a frame and a device step.
    const double tolerance = kFrameMs + 12;
    if (show.endsWithTheSound) {
      ASSERT_GE(soundEnd, 0);
      EXPECT_NEAR(double(pictureEnd), double(soundEnd), tolerance);
    } else {
      EXPECT_NEAR(double(pictureEnd), double(kShowEnd) * 1000 / PlaybackClock::kBytesPerSecond, tolerance);
    }
    EXPECT_NEAR(double(longest), double(show.longestHold), 2 * tolerance);
    EXPECT_EQ(clock.source(), show.endSource);
  }
}
