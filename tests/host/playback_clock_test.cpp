// The playback clock's guard: the device position while it moves, the
// monotonic counter when there is no device or the device stalls.
#include "platform/playback_clock.h"

#include <gtest/gtest.h>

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
      // A device that resumes is no longer followed: the picture never steps back.
      {5000, 2100, 1000 + 2 * kSecond, Source::Stalled}}},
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
      {0, 4 * 3600 * kGHz, INT32_MAX, Source::NoDevice}}},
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
