// demotool startup [--size WxH] [--reference]: the start-up sequence of the
// player, timed step by step on the headless context: random table, song,
// display, the 16 program builds, render targets and the precalculation step
// (the start-up wait is left out: it is a fixed 250 ms). Each step ends with
// glFinish, so a step's time includes the GPU work it queued.
#include <chrono>
#include <cstdio>
#include <ctime>

#include "player/gl.h"
#include "player/passes.h"
#include "player/platform.h"
#include "player/programs.h"
#include "player/show.h"
#include "player/timeline.h"
#include "synth/synth.h"
#include "synth/voice_fast.h"
#include "tools/demotool.h"
#include "tools/song_progress.h"

namespace {

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

int runStartup(int argc, char** argv) {
  demotool::Options options(argc, argv, {"reference"});
  if (!options.ok() || !options.onlyKnown({"size", "reference"})) return demotool::fail(options.error());
  int width = 1280, height = 720;
  if (options.has("size") && !options.size("size", width, height)) return demotool::fail(options.error());
  synth::setKernelLevel(options.has("reference") ? synth::KernelLevel::Reference : synth::bestKernelLevel());
  std::printf("kernels: %s\n", synth::kernelLevelName(synth::kernelLevel()));
  std::printf("threads: %d\n", synth::songThreads());

  // CPU time is of the whole process (llvmpipe draws on its own threads).
  auto wall = std::chrono::steady_clock::now();
  double cpu = cpuSeconds();
  double totalWall = 0.0;
  auto step = [&](const char* name) {
    const auto now = std::chrono::steady_clock::now();
    const double w = std::chrono::duration<double>(now - wall).count(), c = cpuSeconds() - cpu;
    totalWall += w;
    std::printf("%-16s %8.3f s wall %8.3f s cpu\n", name, w, c);
    wall = std::chrono::steady_clock::now();
    cpu = cpuSeconds();
  };

  synth::fillRandomTable();
  step("random table:");
  {
    demotool::SongProgress progress("song");
    synth::renderSong();
  }
  step("song:");
  demotool::openGl(width, height);
  step("display:");
  programs::buildPrograms();
  gl::core11.finish();
  step("programs:");
  passes::createRenderTargets(platform::screenWidth(), platform::screenHeight());
  gl::core11.finish();
  step("render targets:");
  show::runPrecalculation();
  gl::core11.finish();
  step("precalculation:");
  std::printf("total:           %8.3f s wall (plus the 250 ms start-up wait)\n", totalWall);
  return 0;
}

const demotool::Command reg{"startup", "startup [--size WxH] [--reference]", &runStartup};

}  // namespace
