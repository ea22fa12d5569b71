#include "player/uniform_history.h"

#include <cmath>

#include "player/gl.h"
#include "player/passes.h"
#include "player/player.h"
#include "player/programs.h"
#include "player/timeline.h"

namespace uniform_history {
namespace {

void upload(GLuint program, const char* name, int components, const float* value) {
  const GLint loc = GL_PROC(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)(program, name);
  if (loc < 0) return;
  switch (components) {
    case 1: GL_PROC(PFNGLUNIFORM1FVPROC, glUniform1fv)(loc, 1, value); break;
    case 2: GL_PROC(PFNGLUNIFORM2FVPROC, glUniform2fv)(loc, 1, value); break;
    case 3: GL_PROC(PFNGLUNIFORM3FVPROC, glUniform3fv)(loc, 1, value); break;
    default: GL_PROC(PFNGLUNIFORM4FVPROC, glUniform4fv)(loc, 1, value); break;
  }
}

// Zero for every (uniform, width) pair any scene animates, in every program.
void zeroAnimatedUniforms() {
  static const float kZero[4] = {0, 0, 0, 0};
  int width[kStringCount] = {};  // components of each animated StringTable name, 0 if none
  for (int scene = 0; scene < timeline::kSceneCount; ++scene)
    for (int j = 0; j < timeline::trackCount(scene); ++j) {
      const Track& track = timeline::sceneTrack(scene, j);
      width[track.uniformSlot] = track.componentCount;
    }
  for (int k = 0; k < kProgramCount; ++k) {
    const GLuint program = programs::programName(k);
    GL_PROC(PFNGLUSEPROGRAMPROC, glUseProgram)(program);
    for (int slot = 0; slot < kStringCount; ++slot)
      if (width[slot] != 0) upload(program, player::tables().strings[slot], width[slot], kZero);
  }
}

}  // namespace

void uploadSceneUniforms(int scene) {
  const int offset = timeline::passListOffset(scene);
  for (int k = 1; k <= player::tables().passLists[offset]; ++k) {
    const int pass = player::tables().passLists[offset + k];
    if (!passes::passRuns(pass, passes::Rule::Frame)) continue;
    const GLuint program = programs::programName(player::tables().passes[pass].program);
    GL_PROC(PFNGLUSEPROGRAMPROC, glUseProgram)(program);
    passes::uploadTracks(program, scene);
  }
}

Position seekTo(float t, int screenWidth, int screenHeight) {
  Position at{-1, 0.0f};
  if (!timeline::selectScene(t, at.scene, at.local)) return {-1, 0.0f};
  restoreUniformHistory(at.scene, screenWidth, screenHeight);
  timeline::evaluateScene(at.scene, at.local, screenWidth, screenHeight);
  return at;
}

void restoreUniformHistory(int scene, int screenWidth, int screenHeight) {
  zeroAnimatedUniforms();
  for (int s = 0; s < scene && s < timeline::kSceneCount; ++s) {
    const float start = player::tables().sceneStarts[s];
    const float last = std::nextafter(player::tables().sceneStarts[s + 1], start);
    timeline::evaluateScene(s, last - start, screenWidth, screenHeight);
    uploadSceneUniforms(s);
  }
}

}  // namespace uniform_history
