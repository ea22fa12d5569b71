// playback_clock.h: the audio position the show runs on, kept on the music
// through a device that starts late, pauses or stops.
//
// The show takes all its timing from the bytes of the song the audio device
// has consumed. A real device does not always move: the output may start
// late or pause (a headset or receiver waking up, the default device
// changing, the sound service restarting), or stop for good (a hung driver).
// The clock therefore reads the device every frame and reports:
//   - while the device position moves: the device position;
//   - once it has not moved for more than kStallMilliseconds (short of the
//     song's end): the last device position plus the time on the system's
//     monotonic counter since that position was first seen, at the song's
//     byte rate (176400 bytes per second), which is where the sound would be
//     had it kept playing. A dead device thus never freezes the show;
//   - when the device moves again: the position already shown, held until
//     the device passes it, then the device again. The picture waits for the
//     music instead of running ahead of it for the rest of the show;
//   - with no device at all: the counter from byte 0, counted from the moment
//     playback was started.
// The reported position never steps back. A working device moves in steps
// of a few to a few tens of milliseconds, so one second is far beyond any
// healthy step and beyond the start-up latency of a sound server, yet short
// enough that a stall shows as one brief hold of the picture.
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

  // Device: the device's position. Waiting: the device moves again after a
  // stall, and the position shown is held until it passes. Stalled: the
  // device has not moved for a second, the counter runs on. NoDevice: the
  // counter from the start.
  enum class Source { Device, Waiting, Stalled, NoDevice };

  // Playback starts now (counter value `now`, `frequency` counts per second);
  // `deviceOpen` is false when no device took the song.
  void start(int64_t now, int64_t frequency, int32_t songBytes, bool deviceOpen) {
    frequency_ = frequency > 0 ? frequency : 1;
    songBytes_ = songBytes;
    source_ = deviceOpen ? Source::Device : Source::NoDevice;
    lastPosition_ = 0;
    lastChange_ = now;
    shown_ = 0;
    stalls_ = 0;
  }

  // The position to report, given what the device says now (ignored without
  // a device) and the counter value now.
  int32_t position(int32_t device, int64_t now) {
    int64_t next = 0;
    if (source_ == Source::NoDevice) {
      next = bytesIn(elapsed(now));
    } else if (device != lastPosition_) {
      lastPosition_ = device;
      lastChange_ = now;
      next = device;
      source_ = device < shown_ ? Source::Waiting : Source::Device;
    } else if (device >= songBytes_ || elapsed(now) * 1000 <= kStallMilliseconds * frequency_) {
      // Moving, finished, or standing still for a moment only.
      next = device;
    } else {
      if (source_ != Source::Stalled) ++stalls_;
      source_ = Source::Stalled;
      next = lastPosition_ + bytesIn(elapsed(now));
    }
    if (next > shown_) shown_ = next > INT32_MAX ? INT32_MAX : static_cast<int32_t>(next);
    return shown_;
  }

  Source source() const { return source_; }
  // The last device position, the base of the counter after a stall.
  int32_t lastDevicePosition() const { return lastPosition_; }
  // How many times the device has stalled so far.
  int stalls() const { return stalls_; }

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
  int32_t shown_ = 0;              // the largest position reported so far
  int stalls_ = 0;
};

}  // namespace platform
