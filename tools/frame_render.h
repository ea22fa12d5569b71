// frame_render.h: final and intermediate pictures of the show for the
// developer tool's picture commands (frame, storyboard, review).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "player/passes.h"
#include "player/player.h"

namespace framerender {

struct StageDesc {
  const char* name;
  Stage stage;
  bool linear;  // linear colour, shown through the grade's tone curve
};

// scene, lens, composite, grade, final; nullptr for any other name.
const StageDesc* findStage(const std::string& name);
const StageDesc& finalStage();

// The scene's kind in capitals (the label font has no lower case): "RING", "TUNNEL" or "CITY".
std::string sceneKind(int scene);

// An 8-bit RGB picture, top row first.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  Picture() = default;
  Picture(int w, int h, uint8_t fill = 0) : width(w), height(h), rgb(size_t(w) * size_t(h) * 3, fill) {}
  uint8_t* at(int x, int y) { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
  const uint8_t* at(int x, int y) const { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
};

// The show after its precalculation step, rendering frames at any timeline
// time with the uniform history that playing up to it would have left.
class Renderer {
 public:
  Renderer(int width, int height);
  // Renders timeline time t (before the end beat) up to the end of `stage`
  // and returns the picture, display-encoded; `sceneOut` and `stateOut`
  // (optional) get the scene and its evaluation at t.
  Picture render(float t, const StageDesc& stage, int* sceneOut = nullptr, timeline::SceneState* stateOut = nullptr);

 private:
  // Attachment 0 of `framebuffer` (or the window's back buffer when `attachment` is false).
  Picture readBack(uint32_t framebuffer, bool attachment, passes::Size size);
};

// Draws `text` at (x, y) (top-left) in white on a black box in the tool's
// 3 x 5 pixel font (tools/pixel_font.h), each font pixel scale x scale
// picture pixels; clipped to the picture.
void drawLabel(Picture& pic, int x, int y, const std::string& text, int scale);

}  // namespace framerender
