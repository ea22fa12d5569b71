#include "app/session.h"

#include <cstring>

#include "player/passes.h"
#include "player/platform.h"
#include "player/show.h"
#include "player/timeline.h"
#include "synth/synth.h"

namespace app {

uniform_history::Position seekTo(float beat) {
  return uniform_history::seekTo(beat, platform::screenWidth(), platform::screenHeight());
}

int renderStage(float beat, Stage stage, int* scene) {
  const int at = seekTo(beat).scene;
  if (scene) *scene = at;
  if (at < 0) return -1;
  return passes::runPassListTo(timeline::passListOffset(at), stage, beat, at);
}

uniform_history::Position drawFrameAfter(int lastScene, float beat) {
  int scene = 0;
  float local = 0.0f;
  if (!timeline::selectScene(beat, scene, local)) return {-1, 0.0f};
  if (scene != lastScene && scene != lastScene + 1)
    uniform_history::restoreUniformHistory(scene, platform::screenWidth(), platform::screenHeight());
  show::drawFrame(beat);
  return {scene, local};
}

namespace {

bool programChanged(int program, const char* const* strings, const char* const* previous) {
  const ShowTables& t = player::tables();
  const ProgramDesc& desc = t.programs[program];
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
  if (!previous) {
    show::runPrecalculation();
    return failures;
  }
  // The precalculated targets whose passes (in the list the precalculation
  // step runs) use a changed program.
  int scene = 0;
  float local = 0.0f;
  if (!timeline::selectScene(0.0f, scene, local)) return failures;
  const ShowTables& t = player::tables();
  const int offset = timeline::passListOffset(scene);
  bool redraw[kTargetCount] = {};
  for (int k = 1; k <= t.passLists[offset]; ++k) {
    const int pass = t.passLists[offset + k];
    const int target = t.passes[pass].targetPlus1 - 1;
    if (target >= 0 && t.targets[target].precalculated && programChanged(t.passes[pass].program, strings, previous))
      redraw[target] = true;
  }
  for (int target = 0; target < kTargetCount; ++target)
    if (redraw[target]) redrawTarget(target);
  return failures;
}

void redrawTarget(int target) {
  synth::setFpuDefaultState();  // the timeline's extended-precision arithmetic
  int scene = 0;
  float local = 0.0f;
  if (!timeline::selectScene(0.0f, scene, local)) return;
  timeline::evaluateScene(scene, local, platform::screenWidth(), platform::screenHeight());
  const int offset = timeline::passListOffset(scene);
  const ShowTables& t = player::tables();
  for (int k = 1; k <= t.passLists[offset]; ++k) {
    const int pass = t.passLists[offset + k];
    if (t.passes[pass].targetPlus1 - 1 == target && passes::passRuns(pass, passes::Rule::Precalculation))
      passes::runPass(pass, passes::Rule::Precalculation, 0.0f, scene);
  }
}

}  // namespace app
