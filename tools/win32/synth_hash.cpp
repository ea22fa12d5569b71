// synth_hash.exe [--level reference|sse2|avx2|avx512]: renders the song on the
// Windows build and prints the same "sha256: <hex>" line as `demotool song`,
// so a test under Wine can compare the two builds bit for bit. Then the kernel
// level, the thread count (every processor the process may use), the render
// time and the process's CPU time over all its threads (the steadier figure on
// a shared machine). Without --level it uses the fastest kernels the processor
// offers; a level it cannot run ends with a one-line reason and code 2.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "app/song.h"
#include "content/song_size.h"
#include "synth/sha256.h"
#include "synth/synth.h"
#include "synth/voice_fast.h"
#include "synth/song_render.h"

namespace {

double processCpuSeconds() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  const auto ticks = [](const FILETIME& t) {
    return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
  };
  return (ticks(kernel) + ticks(user)) * 1e-7;  // 100 ns units
}

}  // namespace

int main(int argc, char** argv) {
  synth::KernelLevel level = synth::bestKernelLevel();
  if (argc == 3 && std::strcmp(argv[1], "--level") == 0) {
    if (!synth::kernelLevelFromName(argv[2], level)) {
      std::fprintf(stderr, "synth_hash: --level must be reference, sse2, avx2 or avx512\n");
      return 2;
    }
    if (!synth::kernelLevelAvailable(level)) {
      std::fprintf(stderr, "synth_hash: --level %s: this processor cannot run it\n", argv[2]);
      return 2;
    }
  } else if (argc != 1) {
    std::fprintf(stderr, "usage: synth_hash [--level reference|sse2|avx2|avx512]\n");
    return 2;
  }
  synth::setKernelLevel(level);
  app::loadContent();
  synth::fillRandomTable();
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = processCpuSeconds();
  app::SongPart whole;
  app::renderSong({}, whole);
  const double cpu = processCpuSeconds() - cpuStart;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("sha256: %s\n", synth::sha256Hex(app::songRender().output, content::kSongBytes).c_str());
  std::printf("kernels: %s\n", synth::kernelLevelName(synth::kernelLevel()));
  std::printf("threads: %d\n", app::songRender().threads());
  std::printf("render: %.3f s\n", seconds);
  std::printf("render cpu: %.3f s\n", cpu);
  return 0;
}
