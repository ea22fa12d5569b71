// SongThreads/threads:N: the whole song render at 1, 2, ... N threads (N:
// DEMO_THREADS, else every hardware thread), one render each, wall time.
// Counters: speedup over the 1-thread render of the same run, the reverb's
// wall seconds and share of the render, the process's CPU seconds; a render
// whose SHA-256 differs from the literal order of work (instruments 0-5,
// reverb, 6-13, conversion on one thread, rendered first) is an error.
// Run alone: synth_bench --benchmark_filter=SongThreads
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <string>

#include "synth/sha256.h"
#include "synth/synth.h"
#include "synth/threads.h"

namespace {

double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

using Clock = std::chrono::steady_clock;

// When the reverb began and ended, as the render reports it.
struct ReverbTimes {
  Clock::time_point start, end;
};

void observe(synth::SongPhase phase, float fraction, void* context) {
  ReverbTimes& t = *static_cast<ReverbTimes*>(context);
  if (phase == synth::SongPhase::Reverb && fraction == 0.0f) t.start = Clock::now();
  if (phase == synth::SongPhase::Reverb && fraction >= 1.0f) t.end = Clock::now();
}

const std::string& inOrderDigest() {
  static const std::string digest = [] {
    synth::ensureRandomTable();
    synth::resetSynth();
    synth::renderSongInOrder();
    return synth::sha256Hex(synth::OutputBuffer, synth::kSongBytes);
  }();
  return digest;
}

double OneThreadSeconds = 0.0;

void BM_SongThreads(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  const std::string& expected = inOrderDigest();
  double wall = 0.0, cpu = 0.0, reverb = 0.0;
  for (auto _ : state) {
    synth::resetSynth();
    synth::setSongThreads(threads);
    ReverbTimes times;
    synth::setSongObserver(&observe, &times);
    const double cpuStart = processCpuSeconds();
    const Clock::time_point start = Clock::now();
    synth::renderSong();
    const Clock::time_point end = Clock::now();
    cpu += processCpuSeconds() - cpuStart;
    synth::setSongObserver(nullptr, nullptr);
    wall += std::chrono::duration<double>(end - start).count();
    reverb += std::chrono::duration<double>(times.end - times.start).count();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    if (synth::sha256Hex(synth::OutputBuffer, synth::kSongBytes) != expected) {
      state.SkipWithError("the song differs from the literal order of work");
      break;
    }
  }
  synth::setSongThreads(0);
  const double n = static_cast<double>(state.iterations());
  if (threads == 1) OneThreadSeconds = wall / n;
  state.counters["speedup"] = OneThreadSeconds > 0.0 ? OneThreadSeconds / (wall / n) : 0.0;
  state.counters["reverb_s"] = reverb / n;
  state.counters["reverb_share"] = reverb / wall;
  state.counters["cpu_s"] = cpu / n;
}

const bool Registered = [] {
  const int most = synth::defaultWorkerCount() < synth::kMaxSongThreads ? synth::defaultWorkerCount()
                                                                       : synth::kMaxSongThreads;
  for (int threads = 1; threads <= most; ++threads)
    benchmark::RegisterBenchmark("SongThreads", BM_SongThreads)
        ->Arg(threads)
        ->ArgName("threads")
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
  return true;
}();

}  // namespace
