#include "synth/clock.h"

#include "synth/synth.h"

namespace synth {

void startPlayback(const int16_t* samples, uint32_t bytes) { platform::startAudio(samples, bytes); }

long double clockFromBytes(int32_t byteCount) {
  // Widened before the lead is added: the largest count the clock reports,
  // INT32_MAX, must not wrap to a negative time.
  return (static_cast<long double>(byteCount) + kPositionLead) / static_cast<long double>(kBytesPerTick);
}

long double songClock() { return clockFromBytes(platform::audioPositionBytes()); }

float beatsFromClock(long double clock) {
  return static_cast<float>(clock / static_cast<long double>(kTicksPerSecond) *
                            static_cast<long double>(kBeatsPerSecond));
}

}  // namespace synth
