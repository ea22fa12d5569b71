// Jumping back in the timeline must leave every program's animated uniforms
// as playing from the start would, not with values of scenes after the jump.
#include "player/uniform_history.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "content/graph.h"
#include "content/timeline_data.h"
#include "player/gl.h"
#include "player/programs.h"
#include "player/timeline.h"
#include "tests/gl/gl_env.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;

// Every animated uniform of every program, in a fixed order (absent ones skipped).
std::vector<float> animatedUniforms() {
  std::vector<float> values;
  for (int k = 0; k < kProgramCount; ++k) {
    const GLuint program = programs::programName(k);
    for (int slot = 0; slot < kStringCount; ++slot) {
      bool animated = false;
      for (int s = 0; s < timeline::sceneCount() && !animated; ++s)
        for (int j = 0; j < timeline::trackCount(s); ++j)
          animated = animated || timeline::sceneTrack(s, j).uniformSlot == slot;
      if (!animated) continue;
      const GLint loc = GL_PROC(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)(program, StringTable[slot]);
      if (loc < 0) continue;
      float v[4] = {0, 0, 0, 0};
      GL_PROC(PFNGLGETUNIFORMFVPROC, glGetUniformfv)(program, loc, v);
      values.insert(values.end(), v, v + 4);
    }
  }
  return values;
}

// Newly built programs given scenes 0 .. scene-1, each at its last moment, in order.
void playFreshTo(int scene) {
  programs::buildPrograms();
  for (int s = 0; s < scene; ++s) {
    const float start = showdata::sceneStarts[s];
    timeline::SceneState state;
    timeline::evaluateScene(s, std::nextafter(showdata::sceneStarts[s + 1], start) - start, kWidth, kHeight, state);
    uniform_history::uploadSceneUniforms(state);
  }
}

TEST(UniformHistory, JumpingBackGivesThePlayedValues) {
  testgl::ensureContext();
  constexpr int kTarget = 6;  // a city scene: later city scenes animate uniforms it does not
  playFreshTo(kTarget);
  const std::vector<float> played = animatedUniforms();

  playFreshTo(timeline::sceneCount());
  const std::vector<float> atTheEnd = animatedUniforms();
  ASSERT_NE(atTheEnd, played) << "the later scenes change nothing: the test would not see a stale value";
  uniform_history::restoreUniformHistory(kTarget, kWidth, kHeight);
  EXPECT_EQ(animatedUniforms(), played);
}

}  // namespace
