// The playback clock: the device position while it moves, the picture waiting
// for a paused device, the monotonic counter when there is no device or the
// device is gone.
#include "platform/playback_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using platform::PlaybackClock;
using Source = PlaybackClock::Source;

// --- single readings at the rule's edges ----------------------------------------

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
constexpr int64_t kMs = 1000;           // a millisecond counter
constexpr int64_t kGHz = 3000000000LL;  // a counter at 3 GHz
constexpr int32_t kSecond = 176400;     // bytes per second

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
      {8192, 900, 8192, Source::Device},
      {kSong - 4, 4000, kSong - 4, Source::Device}}},
    {"still for half a second is a step; a moment more is a pause, waited for up to 5 s exactly; a moment "
     "more and the device is gone: the counter runs on from its last position, without a jump",
     kMs, 0,
     true,
     {{0, 0, 0, Source::Device},
      {1000, 100, 1000, Source::Device},
      {1000, 600, 1000, Source::Device},
      {1000, 601, 1000, Source::Paused},
      {1000, 5100, 1000, Source::Paused},
      {1000, 5101, 1000 + kSecond / 1000, Source::Gone},
      {1000, 7100, 1000 + 2 * kSecond, Source::Gone}}},
    {"a paused device that moves again is followed at once",
     kMs, 0,
     true,
     {{1000, 0, 1000, Source::Device},
      {1000, 3000, 1000, Source::Paused},
      {5000, 3010, 5000, Source::Device}}},
    {"a gone device that moves again: the position shown is held until the device passes it",
     kMs, 0,
     true,
     {{1000, 0, 1000, Source::Device},
      {1000, 7000, 1000 + 2 * kSecond, Source::Gone},
      {5000, 7010, 1000 + 2 * kSecond, Source::CatchingUp},
      {1000 + 2 * kSecond, 9000, 1000 + 2 * kSecond, Source::Device},
      {1001 + 2 * kSecond, 9010, 1001 + 2 * kSecond, Source::Device}}},
    {"catching up, the device pauses again: waited for, then the counter from its new position",
     kMs, 0,
     true,
     {{1000, 0, 1000, Source::Device},
      {1000, 8000, 1000 + 3 * kSecond, Source::Gone},
      {2000, 8100, 1000 + 3 * kSecond, Source::CatchingUp},
      {2000, 8700, 1000 + 3 * kSecond, Source::Paused},
      {2000, 13100, 1000 + 3 * kSecond, Source::Paused},
      {2000, 13101, 1000 + 3 * kSecond, Source::Gone},
      {2000, 17100, 2000 + 4 * kSecond, Source::Gone}}},
    {"a device that steps back (restarted) is followed only once it is past the position shown",
     kMs, 0,
     true,
     {{90000, 0, 90000, Source::Device},
      {0, 10, 90000, Source::CatchingUp},
      {89996, 600, 90000, Source::CatchingUp},
      {90004, 620, 90004, Source::Device}}},
    {"a device that never starts: waited for 5 s at byte 0, then the counter from byte 0",
     kMs, 0,
     true,
     {{0, 0, 0, Source::Device},
      {0, 5000, 0, Source::Paused},
      {0, 6500, kSecond * 3 / 2, Source::Gone}}},
    {"a device at the song's end is finished, not paused",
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
    {"a GHz counter: the limits in counts, a gone device clamped, never wrapped",
     kGHz, 0,
     true,
     {{4000, 0, 4000, Source::Device},
      {4000, 5 * kGHz, 4000, Source::Paused},
      {4000, 6 * kGHz, 4000 + kSecond, Source::Gone},
      {4000, 4 * 3600 * kGHz, INT32_MAX, Source::Gone}}},
    {"a counter that steps back is no pause",
     kMs, 5000,
     true,
     {{800, 5000, 800, Source::Device}, {800, 100, 800, Source::Device}, {800, 5400, 800, Source::Device}}},
};

TEST(PlaybackClock, FollowsWaitsForAndOutlastsTheDevice) {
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

// --- whole shows ------------------------------------------------------------------

// Whole shows against a simulated device that plays, pauses and stops as the
// row says, read once per 16 ms frame. The device reports its position in
// steps of 512 frames, like a sound server's buffer, and plays the song at
// the byte rate while it plays.
struct Pause {
  int64_t at, length;  // milliseconds from the start of playback; length -1: for good
};

struct Show {
  const char* name;
  bool deviceOpen;
  std::vector<Pause> pauses;
  // Each time the picture stands still for 100 ms or more, in order (ms):
  // waiting for the device, or holding until it catches up.
  std::vector<int64_t> stills;
  // The clock's sources in the order they come, repeats left out.
  std::vector<Source> sources;
  // The picture reaches beat 560 with the sound (within a frame and a
  // device step); and how much later than in a show without pauses (ms).
  bool endsWithTheSound;
  int64_t lateMs;
};

constexpr int64_t kFrameMs = 16;
constexpr int32_t kSongBytes = 34603008;
constexpr int32_t kShowEnd = 560 * 60480 - 8192;  // device byte of beat 560
constexpr double kShowEndMs = kShowEnd * 1000.0 / PlaybackClock::kBytesPerSecond;
constexpr int64_t kStep = 2048;

const Show kShows[] = {
    {"a device that plays through", true, {}, {}, {Source::Device}, true, 0},
    {"no device: the counter from the start", false, {}, {}, {Source::NoDevice}, false, 0},
    {"a device late by 3 s: waits 3 s, then in sync with no hold",
     true, {{0, 3000}}, {3000}, {Source::Device, Source::Paused, Source::Device}, true, 3000},
    {"a 2 s pause: waits 2 s",
     true, {{90000, 2000}}, {2000}, {Source::Device, Source::Paused, Source::Device}, true, 2000},
    {"two short pauses: a step of 0.3 s is no pause, 0.9 s is; both waited for",
     true, {{30000, 300}, {60000, 900}}, {300, 900}, {Source::Device, Source::Paused, Source::Device}, true, 1200},
    {"a 20 s pause: waits 5 s, then the counter, then holds until the sound catches up",
     true, {{60000, 20000}}, {5000, 15000},
     {Source::Device, Source::Paused, Source::Gone, Source::CatchingUp, Source::Device}, true, 20000},
    {"a device that never starts: waits 5 s, then the counter from the start",
     true, {{0, -1}}, {5000}, {Source::Device, Source::Paused, Source::Gone}, false, 5000},
    {"a device that stops short of the end: waits 5 s, then the counter",
     true, {{100000, -1}}, {5000}, {Source::Device, Source::Paused, Source::Gone}, false, 5000},
    {"a 4 s pause across the end: waits, and ends with the sound",
     true, {{190000, 4000}}, {4000}, {Source::Device, Source::Paused, Source::Device}, true, 4000},
    {"a 10 s pause across the end: waits 5 s, then ends on the counter",
     true, {{190000, 10000}}, {5000}, {Source::Device, Source::Paused, Source::Gone}, false, 5000},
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
    int64_t still = 0, pictureEnd = -1, soundEnd = -1;
    std::vector<int64_t> stills;
    std::vector<Source> sources;
    for (int64_t t = 0; t < 400000 && pictureEnd < 0; t += kFrameMs) {
      const int32_t device = show.deviceOpen ? devicePosition(show, t) : 0;
      const int32_t shown = clock.position(device, t);
      ASSERT_GE(shown, previous) << "stepped back at " << t << " ms";
      if (t > 0 && shown == previous) {
        still += kFrameMs;
      } else {
        if (still >= 100) stills.push_back(still);
        still = 0;
      }
      previous = shown;
      if (sources.empty() || sources.back() != clock.source()) sources.push_back(clock.source());
      if (soundEnd < 0 && playedMs(show, t) * PlaybackClock::kBytesPerSecond / 1000 >= kShowEnd) soundEnd = t;
      if (shown >= kShowEnd) pictureEnd = t;
    }
    ASSERT_GE(pictureEnd, 0) << "the picture never reached the end";
    // Within two frames and a device step.
    const double tolerance = 2 * kFrameMs + 12;
    if (show.endsWithTheSound) {
      ASSERT_GE(soundEnd, 0);
      EXPECT_NEAR(double(pictureEnd), double(soundEnd), tolerance);
    }
    EXPECT_NEAR(double(pictureEnd), kShowEndMs + double(show.lateMs), tolerance);
    ASSERT_EQ(stills.size(), show.stills.size());
    for (size_t i = 0; i < stills.size(); ++i) EXPECT_NEAR(double(stills[i]), double(show.stills[i]), tolerance);
    EXPECT_EQ(sources, show.sources);
  }
}
