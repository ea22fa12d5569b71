// uniform_history.h: the animated uniforms as playing the show would leave them.
//
// Each frame the passes upload the current scene's track values to their
// programs; a uniform the current scene does not animate keeps, per program,
// the value the last scene animating it uploaded. A tool or player that jumps
// to a scene without playing up to it calls restoreUniformHistory to give
// every program those values. The show itself never calls it.
#pragma once
#include "player/timeline.h"

namespace uniform_history {

// Sets every animated uniform of every program to zero (its value after the
// program is built), then evaluates each scene before `scene` at the last
// float time before its end and uploads its track values to the programs its
// pass list runs under the frame rule, in timeline order. The caller
// evaluates the scene it draws. Needs the programs built.
void restoreUniformHistory(int scene, int screenWidth, int screenHeight);

// Where a jump to timeline time t lands: the scene holding t and the local time.
struct Position {
  int scene;    // -1 when t is past the show
  float local;
};

// Jumps to time t as a run from the start would arrive there: selects the
// scene, restores the uniform history up to it and evaluates its tracks at t
// into the state returned (its scene is -1 when t is past the show). Needs
// the programs built.
timeline::SceneState seekTo(float t, int screenWidth, int screenHeight);

// Uploads the TrackValue slots of the evaluated scene `state` to the programs
// of its pass list that run under the frame rule.
void uploadSceneUniforms(const timeline::SceneState& state);

}  // namespace uniform_history
