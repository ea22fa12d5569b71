#include "player/tracks.h"

namespace tracks {

float evaluateComponent(const uint32_t* keyTable, int32_t first, int32_t count, float t) {
  const uint32_t* k = keyTable + first;
  if (count == 1) return keyValue(k[0]);
  if (keyTime(k[0]) >= t) return keyValue(k[0]);

  // First key at or after t; the scan restarts on every call (runs are short).
  int32_t j = 1;
  while (j < count && keyTime(k[j]) < t) ++j;
  if (j == count) return keyValue(k[count - 1]);

  const float t1 = keyTime(k[j]);
  if (t1 == t) return keyValue(k[j]);

  const uint32_t start = k[j - 1];
  const float v0 = keyValue(start);
  if (keyHold(start)) return v0;

  // Here keyTime(start) < t < t1, so the divisor is positive.
  const float t0 = keyTime(start);
  const float s = (t - t0) / (t1 - t0);
  const float d = keyValue(k[j]) - v0;
  const float a = keyEase(start) ? 0.0f : d;  // tangent leaving key j-1
  const float b = keyEase(k[j]) ? 0.0f : d;   // tangent arriving at key j
  // Hermite form in a fixed nesting: 3d = d+d+d, 3d-2a-b = ((3d-a)-a)-b,
  // a+b-2d = ((b+a)-d)-d. Each line is one single-precision rounding step.
  const float d3 = d + d + d;
  const float c2 = ((d3 - a) - a) - b;
  const float c3 = ((b + a) - d) - d;
  return v0 + s * (a + s * (c2 + s * c3));
}

void evaluateTrack(const uint32_t* keyTable, const Track& track, float t, float out[4]) {
  for (int32_t c = 0; c < track.componentCount; ++c)
    out[c] = evaluateComponent(keyTable, track.keys[2 * c], track.keys[2 * c + 1], t);
}

}  // namespace tracks
