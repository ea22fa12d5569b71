// demotool startup [--size WxH] [--reference]: the start-up sequence of the
// player, timed step by step on the headless context: random table, song,
// display, the 16 program builds, render targets and the precalculation step
// (the start-up wait is left out: it is a fixed 250 ms). Each step ends with
// glFinish, so a step's time includes the GPU work it queued.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "app/startup.h"
#include "platform/headless/headless.h"
#include "player/gl.h"
#include "synth/synth.h"
#include "synth/voice_fast.h"
#include "tools/demotool.h"
#include "tools/song_progress.h"
#include "app/app.h"
#include "synth/song_render.h"

namespace {

int runStartup(int argc, char** argv) {
  demotool::Options options(argc, argv, {"reference"});
  if (!options.ok() || !options.onlyKnown({"size", "reference"})) return demotool::fail(options.error());
  int width = 1280, height = 720;
  if (options.has("size") && !options.size("size", width, height)) return demotool::fail(options.error());
  synth::setKernelLevel(options.has("reference") ? synth::KernelLevel::Reference : synth::bestKernelLevel());
  std::printf("kernels: %s\n", synth::kernelLevelName(synth::kernelLevel()));
  std::printf("threads: %d\n", app::songRender().threads());

  // CPU time is of the whole process (llvmpipe draws on its own threads).
  demotool::SongProgress progress("song");
  struct Clock {
    demotool::SongProgress& progress;
    std::chrono::steady_clock::time_point wall;
    double cpu = 0.0;
    double totalWall = 0.0;
  } clock{progress, {}, 0.0, 0.0};
  auto observe = [](void* context, app::Phase phase, float progress, uint32_t) {
    Clock& c = *static_cast<Clock*>(context);
    if (progress == 0.0f) {
      c.wall = std::chrono::steady_clock::now();
      c.cpu = demotool::processCpuSeconds();
      return;
    }
    // The GL phases are timed to the completion of what they asked of the GL.
    if (phase >= app::Phase::Programs) gl::core11.finish();
    if (phase == app::Phase::Song) c.progress.stop();
    const double w = std::chrono::duration<double>(std::chrono::steady_clock::now() - c.wall).count();
    c.totalWall += w;
    const std::string name = std::string(app::phaseName(phase)) + ":";
    std::printf("%-16s %8.3f s wall %8.3f s cpu\n", name.c_str(), w, demotool::processCpuSeconds() - c.cpu);
  };

  headless::setScreenSize(width, height);
  app::StartupPlan plan{.wait = false, .observer = observe, .context = &clock};
  progress.follow(plan);
  app::startUp(plan);
  std::printf("total:           %8.3f s wall (plus the 250 ms start-up wait)\n", clock.totalWall);
  return 0;
}

const demotool::Command reg{"startup", "startup [--size WxH] [--reference]", &runStartup};

}  // namespace
