// song_time.h: the song's units and the one set of conversions between them.
//
// Units: a frame is one stereo sample pair (44100 a second); a device byte
// counts the 16-bit stereo song buffer (4 bytes a frame); a tick is 1890
// frames; a beat is 8 ticks (15120 frames, 175 a minute). The show's clock
// reads a device position `bytes` as (bytes + 8192) / 60480 beats: it runs
// 8192 bytes (46.4 ms) ahead of what the device reports.
//
// Rounding rules, one per use, so every front end cuts the same way:
//   nearestFrame  the frame nearest a beat (ties away from zero): where a
//                 sound file or a capture's soundtrack starts and ends.
//   startByte     the first whole-frame device byte whose clock reading is at
//                 or after a beat, inside the song: where playback starts
//                 for a seek or a later start.
//   beatAtByte    the clock reading of a device position, in double: reports.
// The show's own frame clock (synth/clock.h) keeps its exact float steps.
#pragma once
#include <cmath>
#include <cstdint>

namespace songtime {

constexpr int kFramesPerSecond = 44100;
constexpr int kBytesPerFrame = 4;
constexpr int kBytesPerSecond = kFramesPerSecond * kBytesPerFrame;  // 176400
constexpr int kFramesPerTick = 1890;
constexpr int kTicksPerBeat = 8;
constexpr int kFramesPerBeat = kFramesPerTick * kTicksPerBeat;  // 15120
constexpr int kBytesPerTick = kFramesPerTick * kBytesPerFrame;  // 7560
constexpr int kBytesPerBeat = kFramesPerBeat * kBytesPerFrame;  // 60480
constexpr int32_t kPositionLead = 8192;                        // bytes the clock runs ahead
constexpr double kBeatsPerSecond = 175.0 / 60.0;

inline long long nearestFrame(double beat) { return std::llround(beat * kFramesPerBeat); }

inline int32_t startByte(double beat, int32_t songBytes) {
  const double exact = beat * kBytesPerBeat - kPositionLead;
  double byte = std::ceil(exact / kBytesPerFrame) * kBytesPerFrame;
  byte = std::fmin(std::fmax(byte, 0.0), static_cast<double>(songBytes) - kBytesPerFrame);
  return static_cast<int32_t>(byte);
}

inline double beatAtByte(int32_t bytes) {
  return (static_cast<double>(bytes) + kPositionLead) / kBytesPerBeat;
}

}  // namespace songtime
