// playback_clock.h: the audio position the show runs on: the device's, with
// the picture waiting for a device that pauses and going on without one that
// is gone.
//
// The show takes all its timing from the bytes of the song the audio device
// has consumed, read once per frame. A real device does not always move: it
// may start late or pause for a few seconds (a headset or receiver waking up,
// the default device changing, the sound service restarting), or stop for
// good (a hung driver, a sound server that never comes back). The clock
// reports:
//   - while the device position moves: the device position;
//   - while it has not moved for up to kGoneMilliseconds: that same position.
//     The picture waits at its beat and stays with the sound, while the frame
//     loop goes on drawing, answering the window and testing Escape;
//   - once it has not moved for longer, short of the song's end: the device
//     is taken as gone, and the position runs on from the last device
//     position at the song's byte rate (176400 bytes per second) on the
//     system's monotonic counter, counted from the end of the wait, so a dead
//     device never freezes the show and the picture does not jump;
//   - when the device moves again behind the position shown (after it was
//     taken as gone, or when it steps back): the position shown, held until
//     the device passes it, then the device again;
//   - with no device at all: the counter from byte 0, counted from the moment
//     playback was started.
// The reported position never steps back. Pauses of one to a few seconds are
// common (devices waking up or switching) and the picture stays on the music
// through them; five seconds is past those, yet short enough that a show
// whose sound has died does not seem to hang.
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
  // Still for longer than this: the device is taken as gone.
  static constexpr int64_t kGoneMilliseconds = 5000;
  // Still for longer than this, the device is reported as paused: beyond any
  // step or scheduling delay of a working device. The position is the same
  // either way; only what the layer tells the user differs.
  static constexpr int64_t kPausedMilliseconds = 500;

  // Device: the device's position, moving (or standing for a moment only,
  // or at the song's end). Paused: the device has not moved for a while,
  // and the picture waits at its position. Gone: the device has not moved
  // for longer than kGoneMilliseconds, and the counter runs on from its last
  // position. CatchingUp: the device moves again behind the position shown,
  // which is held until it passes. NoDevice: the counter from the start.
  enum class Source { Device, Paused, Gone, CatchingUp, NoDevice };

  // Playback starts now (counter value `now`, `frequency` counts per second);
  // `deviceOpen` is false when no device took the song.
  void start(int64_t now, int64_t frequency, int32_t songBytes, bool deviceOpen) {
    frequency_ = frequency > 0 ? frequency : 1;
    pausedCounts_ = countsIn(kPausedMilliseconds);
    goneCounts_ = countsIn(kGoneMilliseconds);
    songBytes_ = songBytes;
    source_ = deviceOpen ? Source::Device : Source::NoDevice;
    lastPosition_ = 0;
    lastChange_ = now;
    shown_ = 0;
    pauses_ = 0;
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
      source_ = device < shown_ ? Source::CatchingUp : Source::Device;
    } else if (device >= songBytes_) {
      next = device;  // finished, not paused
    } else if (const int64_t still = elapsed(now); still > goneCounts_) {
      source_ = Source::Gone;
      next = lastPosition_ + bytesIn(still - goneCounts_);
    } else {
      next = device;
      if (still > pausedCounts_ && (source_ == Source::Device || source_ == Source::CatchingUp)) {
        source_ = Source::Paused;
        ++pauses_;
      }
    }
    if (next > shown_) shown_ = next > INT32_MAX ? INT32_MAX : static_cast<int32_t>(next);
    return shown_;
  }

  Source source() const { return source_; }
  // The last device position: where the picture waits, the base of the
  // counter once the device is gone.
  int32_t lastDevicePosition() const { return lastPosition_; }
  // How many times the device has been reported as paused so far.
  int pauses() const { return pauses_; }

 private:
  int64_t elapsed(int64_t now) const { return now > lastChange_ ? now - lastChange_ : 0; }
  int64_t countsIn(int64_t milliseconds) const {
    return milliseconds / 1000 * frequency_ + milliseconds % 1000 * frequency_ / 1000;
  }
  // Whole seconds and the remainder apart, so the product cannot overflow
  // even with a counter running at several GHz.
  int64_t bytesIn(int64_t counts) const {
    return counts / frequency_ * kBytesPerSecond + counts % frequency_ * kBytesPerSecond / frequency_;
  }

  int64_t frequency_ = 1;          // counter counts per second
  int64_t pausedCounts_ = 0;       // kPausedMilliseconds in counts
  int64_t goneCounts_ = 0;         // kGoneMilliseconds in counts
  int32_t songBytes_ = 0;          // the device stops here: not a pause
  Source source_ = Source::NoDevice;
  int32_t lastPosition_ = 0;       // device position last seen to change (0 before the first)
  int64_t lastChange_ = 0;         // counter when it was first seen; the no-device origin
  int32_t shown_ = 0;              // the largest position reported so far
  int pauses_ = 0;
};

}  // namespace platform
