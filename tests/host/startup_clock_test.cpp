// The start-up wait and the playback clock.
#include <gtest/gtest.h>

#include <cstdint>

#include "player/show.h"
#include "player/timeline.h"
#include "synth/clock.h"

namespace {

// A tick counter that starts just below the wrap and advances 1 ms per read.
uint32_t fakeTicks;
int reads;
uint32_t advancingTicks() {
  ++reads;
  return fakeTicks++;
}

TEST(StartupWait, LastsAtLeast250MsEvenWhenTheCounterWraps) {
  const uint32_t starts[] = {0u, 1000u, 0xFFFFFFFFu - 100u, 0xFFFFFFFFu};
  for (uint32_t start : starts) {
    fakeTicks = start;
    reads = 0;
    show::startupWait(&advancingTicks);
    // One read for t0, then reads at t0+1 ... t0+250: the wait ends at 250 ms.
    EXPECT_EQ(reads, 251) << "start " << start;
  }
}

TEST(StartupWait, EndsExactlyAt250Ms) {
  const struct {
    uint32_t t0, now;
    bool over;
  } cases[] = {
      {0, 249, false}, {0, 250, true}, {0xFFFFFF00u, 0xFFFFFF00u + 249u, false},
      {0xFFFFFF00u, 0x000000FAu, true},  // wrapped: 0x100 + 0xFA = 506 ms
      {0xFFFFFFFFu, 0x000000F9u, true},  // wrapped: exactly 250 ms
      {0xFFFFFFFFu, 0x000000F8u, false},
  };
  for (const auto& c : cases) EXPECT_EQ(show::startupWaitOver(c.t0, c.now), c.over) << c.t0 << " -> " << c.now;
}

TEST(SongClock, TicksAndBeatsFromTheDevicePosition) {
  const struct {
    int32_t bytes;
    long double ticks;
    float beats;
    double tolerance;  // half a unit of the last stated digit
  } cases[] = {
      {0, 1.0835979L, 0.13545f, 5e-8},
      {52288, 8.0L, 1.0f, 0.0},
      {34603008, 4578.2011L, 572.2751f, 5e-5},
      // The largest position the clock reports (after 3.4 hours on the
      // counter): far past the timeline's end, not wrapped to a negative time.
      {INT32_MAX, 284059.767063L, 35507.4709f, 5e-4},
  };
  for (const auto& c : cases) {
    const long double ticks = synth::clockFromBytes(c.bytes);
    EXPECT_NEAR(double(ticks), double(c.ticks), c.tolerance) << c.bytes;
    EXPECT_NEAR(synth::beatsFromClock(ticks), c.beats, float(c.tolerance * 10 + 6e-5)) << c.bytes;
  }
  EXPECT_EQ(synth::beatsFromClock(synth::clockFromBytes(52288)), 1.0f) << "one beat is exactly 60480 bytes";
  int scene = 0;
  float local = 0;
  EXPECT_FALSE(timeline::selectScene(synth::beatsFromClock(synth::clockFromBytes(INT32_MAX)), scene, local))
      << "the show must end, not start again at scene " << scene;
}

}  // namespace
