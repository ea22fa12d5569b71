#include "app/startup.h"

#include "player/passes.h"
#include "player/platform.h"
#include "player/programs.h"
#include "player/show.h"
#include "synth/synth.h"

namespace app {

const char* phaseName(Phase phase) {
  static const char* const kNames[kPhaseCount] = {"random table", "song",           "display",       "wait",
                                                  "programs",     "render targets", "precalculation"};
  return kNames[static_cast<int>(phase)];
}

namespace {

void runPhase(Phase phase) {
  switch (phase) {
    case Phase::RandomTable: synth::fillRandomTable(); break;
    case Phase::Song: synth::renderSong(); break;
    case Phase::Display: platform::openDisplay(); break;
    case Phase::Wait: show::startupWait(&platform::tickCount); break;
    case Phase::Programs: programs::buildPrograms(); break;
    case Phase::Targets: passes::createRenderTargets(platform::screenWidth(), platform::screenHeight()); break;
    case Phase::Precalculation: show::runPrecalculation(); break;
  }
}

}  // namespace

void startUp(const StartupPlan& plan) {
  const Phase order[kPhaseCount] = {Phase::RandomTable, Phase::Song,    Phase::Display,       Phase::Wait,
                              Phase::Programs,    Phase::Targets, Phase::Precalculation};
  for (Phase phase : order) {
    if (phase < plan.first || phase > plan.last || (phase == Phase::Wait && !plan.wait)) continue;
    if (plan.observer) plan.observer(plan.context, phase, 0.0f, platform::tickCount());
    runPhase(phase);
    if (plan.observer) plan.observer(plan.context, phase, 1.0f, platform::tickCount());
  }
}

}  // namespace app
