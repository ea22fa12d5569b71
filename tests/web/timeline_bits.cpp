// timeline_bits: the show's timeline state, as bits, at every 7561st byte of
// the song: the beat the clock reads, the scene's local time, the camera
// matrix and the field-of-view pair. Built natively and for the web edition
// (WebAssembly, whose long double is the quadruple format, not x87's), the
// two must print the same line (tests/web/timeline_bits.sh).
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "player/timeline.h"
#include "synth/clock.h"
#include "synth/synth.h"

int main() {
  app::loadShow();
  synth::setFpuDefaultState();
  uint64_t hash = 0xcbf29ce484222325ull;
  long states = 0;
  for (int32_t byte = 0;; byte += 7561) {
    const float t = synth::beatsFromClock(synth::clockFromBytes(byte));
    int scene = 0;
    float local = 0.0f;
    if (!timeline::selectScene(t, scene, local)) break;
    timeline::SceneState state{};
    timeline::evaluateScene(scene, local, 1280, 720, state);
    uint32_t words[20];
    std::memcpy(&words[0], &t, 4);
    std::memcpy(&words[1], &local, 4);
    std::memcpy(&words[2], state.cameraMatrix, 64);
    std::memcpy(&words[18], state.fieldOfView, 8);
    for (uint32_t w : words) {
      hash ^= w;
      hash *= 0x100000001b3ull;
    }
    ++states;
  }
  std::printf("%ld states, FNV-1a %016llx\n", states, static_cast<unsigned long long>(hash));
  return states > 0 ? 0 : 1;
}
