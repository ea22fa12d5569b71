// passes.h: render targets and the pass graph.
//
// Terms: a target is one of the tables' framebuffers (index -1 is the window); a
// pass draws one program over one whole target with glRecti; a pass list is a
// run of passes a scene plays each frame. Under the precalculation rule every
// pass into a render target runs (the window pass does not); under the frame
// rule the window pass and passes into per-frame targets run, so the three
// precalculated textures are drawn exactly once.
#pragma once
#include <cstdint>

#include "player/player.h"
#include "player/timeline.h"

namespace passes {

enum class Rule { Precalculation, Frame };

struct Size {
  int width;
  int height;
};

// Size rule: (width, height) / divisor, or the screen size / divisor when the
// target's width field is 0; integer division truncates.
Size targetSize(int target, int screenWidth, int screenHeight);

// Whether a pass runs under a rule.
bool passRuns(int pass, Rule rule);

// Creates the tables' framebuffers and textures for the given screen size.
// Framebuffer entry -1 (the window) is 0.
void createRenderTargets(int screenWidth, int screenHeight);

// Runs one pass with the exact binding and upload order: program, framebuffer,
// draw buffers, viewport, Y, aI, inputs, the scene's tracks, uV, aZ, (h, i
// under the precalculation rule), glRecti. `state` is the evaluated scene
// whose tracks, TrackValue slots and camera are uploaded.
void runPass(int pass, Rule rule, float time, const timeline::SceneState& state);

// Uploads one value of `components` floats (1 to 4) to the uniform `name` of
// `program` with glUniform1fv..4fv; a name the program lacks is skipped.
void uploadUniform(uint32_t program, const char* name, int components, const float* value);

// Uploads the TrackValue slots of `state` to `program`, track by track: the
// location of the track's uniform name, then glUniform1fv..4fv by its
// component count.
void uploadTracks(uint32_t program, const timeline::SceneState& state);

// The passes of the list at `offset`: how many, and the k-th (0-based).
int listLength(int offset);
int listPass(int offset, int k);

// Runs every pass of the list at `offset` that the rule lets run, in order.
void runPassList(int offset, Rule rule, float time, const timeline::SceneState& state);

// Runs the passes of the list at `offset` under the frame rule up to the end
// of `stage`; returns the target the last of them drew into (-1: the window).
int runPassListTo(int offset, Stage stage, float time, const timeline::SceneState& state);

uint32_t textureName(int n);         // texture 0 .. textureCount-1
uint32_t framebufferName(int r);     // target -1 .. targetCount-1 (-1 = window = 0)
uint32_t targetTexture(int target);  // texture of a target's attachment 0
Size currentTargetSize(int target);  // size rule at the size the targets were created with

}  // namespace passes
