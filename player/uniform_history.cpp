/*
 * Rebuilds the per-program values of animated uniforms that playing up to a scene would leave.
 * First every animated uniform is zeroed in every program. Then each earlier scene is evaluated at
 * its last moment, and its track values are uploaded to its frame-rule programs in timeline order,
 * so later scenes overwrite earlier ones. seekTo combines this with evaluating the scene it lands
 * in.
 */
#include "player/uniform_history.h"

#include <cmath>
#include <vector>

#include "player/gl.h"
#include "player/passes.h"
#include "player/player.h"
#include "player/programs.h"
#include "player/timeline.h"

namespace uniform_history {
namespace {

// Zero for every (uniform, width) pair any scene animates, in every program.
void zeroAnimatedUniforms() {
  static const float kZero[4] = {0, 0, 0, 0};
  const int stringCount = player::tables().stringCount;
  std::vector<int> width(size_t(stringCount), 0);  // components of each animated StringTable name, 0 if none
  for (int scene = 0; scene < timeline::sceneCount(); ++scene)
    for (int j = 0; j < timeline::trackCount(scene); ++j) {
      const Track& track = timeline::sceneTrack(scene, j);
      // Indexed by StringTable slot; the last scene animating a slot decides the width uploaded.
      width[track.uniformSlot] = track.componentCount;
    }
  for (int k = 0; k < player::tables().programCount; ++k) {
    const GLuint program = programs::programName(k);
    GL_PROC(PFNGLUSEPROGRAMPROC, glUseProgram)(program);
    for (int slot = 0; slot < stringCount; ++slot)
      if (width[slot] != 0) passes::uploadUniform(program, player::tables().strings[slot], width[slot], kZero);
  }
}

}  // namespace

void uploadSceneUniforms(const timeline::SceneState& state) {
  const int offset = timeline::passListOffset(state.scene);
  // passLists[offset] holds the count, and the pass indices follow at offset+1 through
  // offset+count.
  for (int k = 1; k <= player::tables().passLists[offset]; ++k) {
    const int pass = player::tables().passLists[offset + k];
    if (!passes::passRuns(pass, passes::Rule::Frame)) continue;
    const GLuint program = programs::programName(player::tables().passes[pass].program);
    GL_PROC(PFNGLUSEPROGRAMPROC, glUseProgram)(program);
    passes::uploadTracks(program, state);
  }
}

timeline::SceneState seekTo(float t, int screenWidth, int screenHeight) {
  timeline::SceneState state;
  int scene = 0;
  float local = 0.0f;
  // Past the end, the default state (scene -1) is returned and no uniform is touched.
  if (!timeline::selectScene(t, scene, local)) return state;
  restoreUniformHistory(scene, screenWidth, screenHeight);
  timeline::evaluateScene(scene, local, screenWidth, screenHeight, state);
  return state;
}

void restoreUniformHistory(int scene, int screenWidth, int screenHeight) {
  zeroAnimatedUniforms();
  timeline::SceneState state;
  // The sceneCount test keeps a scene number past the last one from reading beyond the tables.
  for (int s = 0; s < scene && s < timeline::sceneCount(); ++s) {
    const float start = player::tables().sceneStarts[s];
    // The largest float below the next scene's start is the last time still inside scene s. For
    // example, a scene from 8 to 16 gives last = 15.999999 and local 7.999999.
    const float last = std::nextafter(player::tables().sceneStarts[s + 1], start);
    timeline::evaluateScene(s, last - start, screenWidth, screenHeight, state);
    uploadSceneUniforms(state);
  }
}

}  // namespace uniform_history
