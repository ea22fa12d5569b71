// clock.h: audio playback and the clock that all show timing derives from.
//
// The song buffer is handed to the audio device once; the clock is the device's
// byte position, read once per frame, taken 8192 bytes (46.4 ms) ahead of what
// the device reports. One tick is 7560 bytes (1890 stereo frames); one beat is
// 8 ticks.
#pragma once
#include <cstdint>

#include "synth/song_time.h"

// The audio device, implemented by each platform layer next to the rest of
// its contract (player/platform.h).
namespace platform {

// Hands the whole song buffer to the audio device, played once from its start.
// Never fails visibly: without a device the layer falls back to a monotonic
// clock started here, so the show plays silently.
void startAudio(const int16_t* samples, uint32_t byteCount);

// Bytes of the song buffer consumed so far (signed 32-bit, as the device reports).
int32_t audioPositionBytes();

}  // namespace platform

namespace synth {

constexpr int32_t kPositionLead = songtime::kPositionLead;  // bytes
constexpr int32_t kBytesPerTick = songtime::kBytesPerTick;
constexpr float kTicksPerSecond = 23.333334f;  // bits 0x41BAAAAB
constexpr float kBeatsPerSecond = 2.9166667f;  // bits 0x403AAAAB

// Hands the song's samples (`bytes` of them) to the audio device, played
// once from their start.
void startPlayback(const int16_t* samples, uint32_t bytes);

// Playback position in ticks, in extended precision, from a device byte count.
long double clockFromBytes(int32_t byteCount);

// Playback position in ticks now.
long double songClock();

// Timeline time in beats: clock / ticksPerSecond * beatsPerSecond in extended
// precision, rounded to a float.
float beatsFromClock(long double clock);

}  // namespace synth
