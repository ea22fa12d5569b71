// tracks.h: keyframe tracks.
//
// Everything that moves (camera, field of view, scene and post-processing
// parameters) is a Track: up to four components, each a short time-sorted run
// of PackedKeys in the shared key table. A track is evaluated at a scene's
// local time (beats) into a TrackValue slot of four floats.
//
// PackedKey (one 32-bit word):
//   bits 31..17  value: the top 15 bits of an IEEE single (sign, exponent, 6 mantissa bits)
//   bit  16      hold: the value stays until the next key
//   bits 15..1   time: the top 15 bits of an IEEE single, same layout
//   bit  0       ease: the curve is level at this key
// Values and times therefore carry 7 significant bits (16.25 is exact, 0.15 is not).
//
// All evaluation arithmetic is single precision, in a fixed order, so the
// Linux and the 32-bit Windows builds give the same bits.
#pragma once
#include <bit>
#include <cstdint>

#include "player/player.h"

namespace tracks {

constexpr uint32_t kValueMask = 0xFFFE0000u;
constexpr uint32_t kHoldBit = 0x00010000u;
constexpr uint32_t kTimeMask = 0x0000FFFEu;
constexpr uint32_t kEaseBit = 0x00000001u;

constexpr float keyValue(uint32_t key) { return std::bit_cast<float>(key & kValueMask); }
constexpr float keyTime(uint32_t key) {
  return std::bit_cast<float>(static_cast<uint32_t>((key & 0xFFFFFFFEu) << 16));
}
constexpr bool keyHold(uint32_t key) { return (key & kHoldBit) != 0; }
constexpr bool keyEase(uint32_t key) { return (key & kEaseBit) != 0; }

// Value of one component with `count` keys starting at keys[first], at local time t.
// Before the first key the first value holds, after the last the last value;
// a key's hold flag steps its value until the next key; otherwise a cubic
// Hermite segment whose end tangents are flattened by the ease flags.
float evaluateComponent(const uint32_t* keyTable, int32_t first, int32_t count, float t);

// Writes floats 0 .. componentCount-1 of `out`; the rest keep their old contents.
void evaluateTrack(const uint32_t* keyTable, const Track& track, float t, float out[4]);

}  // namespace tracks
