// frame_render.h: final and intermediate pictures of the show for the
// developer tool's picture commands (frame, storyboard, review).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "player/passes.h"
#include "player/player.h"
#include "tools/support/image.h"

namespace framerender {

struct StageDesc {
  const char* name;
  Stage stage;
  bool linear;  // linear colour, shown through the grade's tone curve
};

// scene, lens, composite, grade, final; nullptr for any other name.
const StageDesc* findStage(const std::string& name);
const StageDesc& finalStage();

// The scene's kind in capitals, as the reports print it: "RING", "TUNNEL" or "CITY".
std::string sceneKind(int scene);

using Picture = demotool::Image;

// The show after its precalculation step, rendering frames at any timeline
// time with the uniform history that playing up to it would have left.
class Renderer {
 public:
  Renderer(int width, int height);
  // Renders timeline time t (before the end beat) up to the end of `stage`
  // and returns the picture, display-encoded; `sceneOut` and `stateOut`
  // (optional) get the scene and its evaluation at t.
  Picture render(float t, const StageDesc& stage, int* sceneOut = nullptr, timeline::SceneState* stateOut = nullptr);
};

}  // namespace framerender
