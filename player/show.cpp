#include "player/show.h"

#include "player/gl.h"
#include "player/passes.h"
#include "player/platform.h"
#include "player/programs.h"
#include "player/timeline.h"
#include "synth/synth.h"

namespace show {
namespace {

// The frame loop's evaluated scene, filled and drawn by drawFrame.
timeline::SceneState frameState;

}  // namespace

bool startupWaitOver(uint32_t t0, uint32_t now) {
  const uint32_t elapsed = now - t0;  // unsigned: a wrapping counter still measures forward
  return !(static_cast<float>(elapsed) * 0.004f < 1.0f);
}

void startupWait(uint32_t (*tickCount)()) {
  const uint32_t t0 = tickCount();
  while (!startupWaitOver(t0, tickCount())) {
  }
}

int precalculationScene(timeline::SceneState& state) {
  // The timeline's extended-precision sines need the 64-bit significand; this
  // thread sets it itself rather than rely on the song render's thread.
  synth::setFpuDefaultState();
  int scene = 0;
  float local = 0.0f;
  if (!timeline::selectScene(0.0f, scene, local)) return -1;
  timeline::evaluateScene(scene, local, platform::screenWidth(), platform::screenHeight(), state);
  return scene;
}

void runPrecalculation() {
  const int scene = precalculationScene(frameState);
  if (scene >= 0)
    passes::runPassList(timeline::passListOffset(scene), passes::Rule::Precalculation, 0.0f, frameState);
}

bool drawFrame(float t) {
  int scene = 0;
  float local = 0.0f;
  if (!timeline::selectScene(t, scene, local)) return false;
  timeline::evaluateScene(scene, local, platform::screenWidth(), platform::screenHeight(), frameState);
  passes::runPassList(timeline::passListOffset(scene), passes::Rule::Frame, t, frameState);
  return true;
}

}  // namespace show
