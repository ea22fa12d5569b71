#include "app/startup.h"

#include <atomic>

#include "app/song.h"

#include "content/song_size.h"
#include "player/passes.h"
#include "player/platform.h"
#include "player/programs.h"
#include "player/show.h"
#include "synth/synth.h"
#include "synth/threads.h"
#include "app/app.h"
#include "synth/song_render.h"

namespace app {

const char* phaseName(Phase phase) {
  static const char* const kNames[kPhaseCount] = {"random table", "song",           "display",       "wait",
                                                  "programs",     "render targets", "precalculation"};
  return kNames[static_cast<int>(phase)];
}

namespace {

void runPhase(Phase phase, const StartupPlan& plan) {
  switch (phase) {
    case Phase::RandomTable: synth::fillRandomTable(); break;
    case Phase::Song: {
      SongPart whole;
      renderSong({.observer = plan.songObserver, .context = plan.songContext}, whole);
      break;
    }
    case Phase::Display: platform::openDisplay(); break;
    case Phase::Wait: show::startupWait(&platform::tickCount); break;
    case Phase::Programs: programs::buildPrograms(); break;
    case Phase::Targets: passes::createRenderTargets(platform::screenWidth(), platform::screenHeight()); break;
    case Phase::Precalculation: show::runPrecalculation(); break;
  }
}

// The song rendering in the background, its progress shared with the
// calling thread (the render's observer runs on the render's own thread).
struct SongAside {
  const StartupPlan& plan;
  std::atomic<float> share{0.0f};

  static void observe(synth::SongPhase phase, float fraction, void* context) {
    SongAside& self = *static_cast<SongAside*>(context);
    self.share.store(synth::songRenderShare(phase, fraction));
    if (self.plan.songObserver) self.plan.songObserver(phase, fraction, self.plan.songContext);
  }
};

constexpr int kProgressEveryMs = 30;

// The song phase of a display-first start-up: the render runs on its own
// threads (this one starts and joins them) while this thread tells the
// observer its share every 30 ms.
void renderSongAside(const StartupPlan& plan) {
  SongAside aside{plan};
  synth::ensureRandomTable();
  synth::SongRender& song = songRender();
  song.setObserver(&SongAside::observe, &aside);
  song.start(content::kSongFrames, -1);
  while (!song.finished()) {
    const float share = aside.share.load();
    if (plan.observer) plan.observer(plan.context, Phase::Song, share < 0.999f ? share : 0.999f, platform::tickCount());
    synth::napThread(kProgressEveryMs);
  }
  song.finish();
  song.setObserver(nullptr, nullptr);
}

}  // namespace

void startUp(const StartupPlan& plan) {
  const Phase shipped[kPhaseCount] = {Phase::RandomTable, Phase::Song,    Phase::Display,       Phase::Wait,
                                      Phase::Programs,    Phase::Targets, Phase::Precalculation};
  const Phase displayFirst[kPhaseCount] = {Phase::Display,  Phase::RandomTable, Phase::Song,          Phase::Wait,
                                           Phase::Programs, Phase::Targets,     Phase::Precalculation};
  // The span is by the shipped order; opened first, the display takes the
  // random table's place in it.
  const auto rank = [&plan](Phase phase) {
    return plan.displayFirst && phase == Phase::Display ? static_cast<int>(Phase::RandomTable)
                                                        : static_cast<int>(phase);
  };
  for (Phase phase : plan.displayFirst ? displayFirst : shipped) {
    if (rank(phase) < rank(plan.first) || rank(phase) > rank(plan.last) || (phase == Phase::Wait && !plan.wait))
      continue;
    if (plan.observer) plan.observer(plan.context, phase, 0.0f, platform::tickCount());
    if (phase == Phase::Song && plan.displayFirst)
      renderSongAside(plan);
    else
      runPhase(phase, plan);
    if (plan.observer) plan.observer(plan.context, phase, 1.0f, platform::tickCount());
  }
}

}  // namespace app
