/*
 * Developer session calls on top of the player: seeking to a beat through the uniform history,
 * running a scene's passes up to a stage, and drawing a frame after a possible jump. It also
 * rebuilds the programs. When previous texts are given, a rebuild redraws only the precalculated
 * targets that a pass draws with a changed program, and it does so through redrawTarget's
 * precalculation evaluation.
 */
#include "app/session.h"

#include <cstring>

#include "content/content.h"

#include "player/passes.h"
#include "player/platform.h"
#include "player/show.h"
#include "player/timeline.h"
#include "synth/synth.h"

namespace app {

timeline::SceneState seekTo(float beat) {
  return uniform_history::seekTo(beat, platform::screenWidth(), platform::screenHeight());
}

int renderStage(float beat, Stage stage, int* scene, timeline::SceneState* state) {
  const timeline::SceneState at = seekTo(beat);
  if (scene) *scene = at.scene;
  if (state) *state = at;
  // Past the show no pass runs, but the scene (-1) and the state are still reported.
  if (at.scene < 0) return -1;
  return passes::runPassListTo(timeline::passListOffset(at.scene), stage, beat, at);
}

uniform_history::Position drawFrameAfter(int lastScene, float beat) {
  int scene = 0;
  float local = 0.0f;
  if (!timeline::selectScene(beat, scene, local)) return {-1, 0.0f};
  // Staying in a scene or moving to the next one needs no restore, since the frames just drawn
  // left the uniforms as a run would. Any other change, such as a jump back or past a scene,
  // rebuilds them from the history.
  if (scene != lastScene && scene != lastScene + 1)
    uniform_history::restoreUniformHistory(scene, platform::screenWidth(), platform::screenHeight());
  show::drawFrame(beat);
  return {scene, local};
}

const shader_compact::EmbeddedFile* shaderFileForString(int index) {
  return shader_compact::fileForString({content::shaderFiles, content::shaderFileCount}, index);
}

namespace {

bool programChanged(int program, const char* const* strings, const char* const* previous) {
  const ShowTables& t = player::tables();
  const ProgramDesc& desc = t.programs[program];
  // A program's fragments are the fragmentListEntries slots from firstSlot on, and a single
  // differing text among them counts as a change.
  for (int slot = desc.firstSlot; slot < desc.firstSlot + desc.fragmentCount; ++slot) {
    const int entry = t.fragmentListEntries[slot];
    if (std::strcmp(strings[entry], previous[entry]) != 0) return true;
  }
  return false;
}

}  // namespace

std::vector<programs::BuildFailure> rebuildPrograms(const char* const* strings, const char* const* previous) {
  std::vector<programs::BuildFailure> failures = programs::rebuildPrograms(strings);
  if (!failures.empty()) return failures;
  // Without previous texts, the full precalculation redraws every precalculated target.
  if (!previous) {
    show::runPrecalculation();
    return failures;
  }
  // The precalculated targets whose passes (in the list the precalculation
  // step runs) use a changed program.
  int scene = 0;
  float local = 0.0f;
  // The scene at beat 0 supplies the pass list checked below. Without such a scene, nothing is
  // redrawn.
  if (!timeline::selectScene(0.0f, scene, local)) return failures;
  const ShowTables& t = player::tables();
  const int offset = timeline::passListOffset(scene);
  // Targets are marked first and redrawn afterwards, so a target drawn by several changed passes
  // is redrawn only once.
  std::vector<bool> redraw(static_cast<size_t>(t.targetCount), false);
  for (int k = 1; k <= t.passLists[offset]; ++k) {
    const int pass = t.passLists[offset + k];
    // A targetPlus1 of 0 (the window) gives -1 and is skipped.
    const int target = t.passes[pass].targetPlus1 - 1;
    if (target >= 0 && t.targets[target].precalculated && programChanged(t.passes[pass].program, strings, previous))
      redraw[target] = true;
  }
  for (int target = 0; target < t.targetCount; ++target)
    if (redraw[target]) redrawTarget(target);
  return failures;
}

void redrawTarget(int target) {
  // The precalculation step's evaluation: the first scene at its local time.
  static timeline::SceneState state;
  const int scene = show::precalculationScene(state);
  if (scene < 0) return;
  const int offset = timeline::passListOffset(scene);
  const ShowTables& t = player::tables();
  for (int k = 1; k <= t.passLists[offset]; ++k) {
    const int pass = t.passLists[offset + k];
    // Only the passes that draw into `target` and run under the precalculation rule are run, in
    // list order, at time 0.
    if (t.passes[pass].targetPlus1 - 1 == target && passes::passRuns(pass, passes::Rule::Precalculation))
      passes::runPass(pass, passes::Rule::Precalculation, 0.0f, state);
  }
}

}  // namespace app
