// playback_clock.h: the audio position the show runs on, guarded against a
// device that never plays or stops reporting progress.
//
// The show takes all its timing from the bytes of the song the audio device
// has consumed. Two faults would freeze the picture for ever: no device at
// all, and a device whose position stops moving while the song still plays
// (a suspended sound server, a hung driver). Both switch the clock, for the
// rest of the run, to the system's monotonic counter at the song's byte rate
// (176400 bytes per second):
//   - no device: from byte 0, counted from the moment playback was started;
//   - stalled device: from the last position the device reported, counted
//     from the moment that position was first seen, which is where the sound
//     would be had it kept playing. A position that has not moved for more
//     than kStallMilliseconds while it is short of the song's end counts as
//     a stall. A working device moves in steps of a few to a few tens of
//     milliseconds, so one second is far beyond any healthy step and
//     beyond the start-up latency of a sound server, yet short enough that
//     a stall shows as one brief hold of the picture. A false alarm costs
//     nothing: the counter goes on at the rate the device was playing.
// The switch is one-way: a device that resumes after a stall lags the time
// already shown, and the picture never steps back.
//
// Pure arithmetic on the counter values the platform layer passes in, so the
// rule is the same in every layer and is tested without a device.
#pragma once
#include <cstdint>

#include "synth/song_time.h"

namespace platform {

class PlaybackClock {
 public:
  static constexpr int64_t kBytesPerSecond = songtime::kBytesPerSecond;
  static constexpr int64_t kStallMilliseconds = 1000;

  enum class Source { Device, NoDevice, Stalled };

  // Playback starts now (counter value `now`, `frequency` counts per second);
  // `deviceOpen` is false when no device took the song.
  void start(int64_t now, int64_t frequency, int32_t songBytes, bool deviceOpen) {
    frequency_ = frequency > 0 ? frequency : 1;
    songBytes_ = songBytes;
    source_ = deviceOpen ? Source::Device : Source::NoDevice;
    lastPosition_ = 0;
    lastChange_ = now;
  }

  // The position to report, given what the device says now (ignored once the
  // clock runs on the counter) and the counter value now.
  int32_t position(int32_t device, int64_t now) {
    if (source_ == Source::Device) {
      if (device != lastPosition_) {
        lastPosition_ = device;
        lastChange_ = now;
        return device;
      }
      if (device >= songBytes_ || elapsed(now) * 1000 <= kStallMilliseconds * frequency_) return device;
      source_ = Source::Stalled;
    }
    const int64_t bytes = lastPosition_ + bytesIn(elapsed(now));
    return bytes > INT32_MAX ? INT32_MAX : static_cast<int32_t>(bytes);
  }

  Source source() const { return source_; }
  // The last device position, the base of the counter after a stall.
  int32_t lastDevicePosition() const { return lastPosition_; }

 private:
  int64_t elapsed(int64_t now) const { return now > lastChange_ ? now - lastChange_ : 0; }
  // Whole seconds and the remainder apart, so the product cannot overflow
  // even with a counter running at several GHz.
  int64_t bytesIn(int64_t counts) const {
    return counts / frequency_ * kBytesPerSecond + counts % frequency_ * kBytesPerSecond / frequency_;
  }

  int64_t frequency_ = 1;          // counter counts per second
  int32_t songBytes_ = 0;          // the device stops here: not a stall
  Source source_ = Source::NoDevice;
  int32_t lastPosition_ = 0;       // device position last seen to change (0 before the first)
  int64_t lastChange_ = 0;         // counter when it was first seen; the no-device origin
};

}  // namespace platform
