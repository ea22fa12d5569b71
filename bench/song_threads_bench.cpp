// ReverbFloor: the reverb's least work, the floor of the song render: the
// whole song's 64 comb passes at the fast kernel with every pass's input
// computed beforehand (the dry mix of instruments 0-5 and the first pass's
// line input, 83 MiB, are made outside the timing). One run, wall time;
// items are comb steps.
// SongThreads/threads:N: the whole song render at 1, 2, ... N threads (N:
// DEMO_THREADS, else every hardware thread), one render each, wall time,
// from buffers as a new process has them (their pages not yet touched).
// Counters: speedup over the 1-thread render of the same run, the reverb's
// wall seconds and share of the render, the process's CPU seconds, the wall
// time over the floor measured in the same run (seconds and ratio), and the
// calling thread's CPU seconds (main_cpu_s, as ReverbFloor's: the critical
// path's own work, steadier than wall time on a shared machine); a render
// whose SHA-256 differs from the literal order of work (instruments 0-5,
// reverb, 6-13, conversion on one thread, rendered first) is an error.
// Run alone: synth_bench --benchmark_filter='ReverbFloor|SongThreads'
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "content/song_size.h"
#include "synth/sha256.h"
#include "synth/synth.h"
#include "synth/threads.h"
#include "synth/voice_fast.h"
#include "bench/bench_render.h"

namespace {

double cpuSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}
double processCpuSeconds() { return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }
// The calling thread's: on a shared machine, the critical path's own work.
double threadCpuSeconds() { return cpuSeconds(CLOCK_THREAD_CPUTIME_ID); }

using Clock = std::chrono::steady_clock;

// Gives the whole pages inside [p, p + bytes) back to the system: the next
// touch finds them as a new process does (reads see the shared zero page,
// the first write faults a page in).
void releasePages(void* p, size_t bytes) {
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(p) + page - 1) / page * page;
  const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes) / page * page;
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

// The song's buffers as a new process has them: zero, and not yet touched.
void freshBuffers() {
  benchRender().reset();
  releasePages(benchRender().output, content::kSongBytes);
  releasePages(benchRender().dry, sizeof(double) * content::kSongSamples);
  releasePages(benchRender().wet, sizeof(double) * content::kSongSamples);
  releasePages(benchRender().noteSlots, sizeof benchRender().noteSlots);
}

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
    benchRender().reset();
    synth::renderSongInOrder(benchRender(), content::kSongFrames);
    return synth::sha256Hex(benchRender().output, content::kSongBytes);
  }();
  return digest;
}

double OneThreadSeconds = 0.0;
double FloorSeconds = 0.0;

void BM_ReverbFloor(benchmark::State& state) {
  synth::ensureRandomTable();
  synth::setKernelLevel(synth::bestKernelLevel());
  benchRender().reset();
  synth::setFpuDefaultState();
  for (int k = 0; k < synth::kReverbInstruments; ++k) synth::renderInstrument(benchRender());
  std::vector<unsigned char> input(synth::kReverbInputBytes * static_cast<size_t>(content::kSongFrames));
  const int head = synth::reverbInputStates(benchRender(), benchRender().dry, content::kSongFrames, input.data());
  if (head == 0) {
    state.SkipWithError("the later passes' input states never meet the first pass's");
    return;
  }
  double wall = 0.0, cpu = 0.0;
  for (auto _ : state) {
    std::memset(benchRender().wet, 0, sizeof(double) * content::kSongSamples);
    std::memset(benchRender().combLine, 0, sizeof benchRender().combLine);
    benchRender().state.filterStates[2] = benchRender().state.filterStates[3] = 0.0;
    const double cpuStart = threadCpuSeconds();
    const Clock::time_point start = Clock::now();
    synth::reverbPassesGiven(benchRender(), input.data(), head, benchRender().wet, content::kSongFrames);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    cpu += threadCpuSeconds() - cpuStart;
    state.SetIterationTime(seconds);
    wall += seconds;
  }
  FloorSeconds = wall / static_cast<double>(state.iterations());
  state.counters["main_cpu_s"] = cpu / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * int64_t{synth::kCombCount} * content::kSongFrames);
  state.SetLabel("comb steps");
  benchRender().reset();
}

void BM_SongThreads(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  const std::string& expected = inOrderDigest();
  double wall = 0.0, cpu = 0.0, reverb = 0.0, mainCpu = 0.0;
  for (auto _ : state) {
    freshBuffers();
    benchRender().setThreads(threads);
    ReverbTimes times;
    benchRender().setObserver(&observe, &times);
    const double cpuStart = processCpuSeconds(), mainStart = threadCpuSeconds();
    const Clock::time_point start = Clock::now();
    benchRender().render(content::kSongFrames);
    const Clock::time_point end = Clock::now();
    cpu += processCpuSeconds() - cpuStart;
    mainCpu += threadCpuSeconds() - mainStart;
    benchRender().setObserver(nullptr, nullptr);
    wall += std::chrono::duration<double>(end - start).count();
    reverb += std::chrono::duration<double>(times.end - times.start).count();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    if (synth::sha256Hex(benchRender().output, content::kSongBytes) != expected) {
      state.SkipWithError("the song differs from the literal order of work");
      break;
    }
  }
  benchRender().setThreads(0);
  const double n = static_cast<double>(state.iterations());
  if (threads == 1) OneThreadSeconds = wall / n;
  state.counters["speedup"] = OneThreadSeconds > 0.0 ? OneThreadSeconds / (wall / n) : 0.0;
  state.counters["reverb_s"] = reverb / n;
  state.counters["reverb_share"] = reverb / wall;
  state.counters["cpu_s"] = cpu / n;
  state.counters["main_cpu_s"] = mainCpu / n;
  if (FloorSeconds > 0.0) {
    state.counters["over_floor_s"] = wall / n - FloorSeconds;
    state.counters["x_floor"] = wall / n / FloorSeconds;
  }
}

// ReverbKept/kept_mib:M: the 64 passes on one thread with M MiB of the first
// pass's line input kept for the later passes (10 bytes a frame, in a lent
// buffer as large as the output buffer and the reverb's own array, as in the
// song render; 83 MiB keeps the whole song); beyond them every pass
// recomputes its input. What each MiB of kept input buys. Counter:
// over_floor_s.
void BM_ReverbKept(benchmark::State& state) {
  const int mib = static_cast<int>(state.range(0));
  synth::ensureRandomTable();
  synth::setKernelLevel(synth::bestKernelLevel());
  benchRender().reset();
  synth::setFpuDefaultState();
  for (int k = 0; k < synth::kReverbInstruments; ++k) synth::renderInstrument(benchRender());
  synth::setReverbKeptFrames(benchRender(), static_cast<int>(std::min<long long>(int64_t{mib} * (1 << 20) / synth::kReverbInputBytes,
                                                                  content::kSongFrames)));
  std::vector<unsigned char> lent(content::kSongBytes);
  const synth::ReverbFollow follow{nullptr, nullptr, nullptr, lent.data(), lent.size()};
  double wall = 0.0, cpu = 0.0;
  for (auto _ : state) {
    std::memset(benchRender().wet, 0, sizeof(double) * content::kSongSamples);
    std::memset(benchRender().combLine, 0, sizeof benchRender().combLine);
    std::fill(std::begin(benchRender().state.filterStates), std::end(benchRender().state.filterStates), 0.0);
    const double cpuStart = threadCpuSeconds();
    const Clock::time_point start = Clock::now();
    synth::reverbPassesFollowing(benchRender(), benchRender().dry, true, benchRender().wet, content::kSongFrames, &follow);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    cpu += threadCpuSeconds() - cpuStart;
    state.SetIterationTime(seconds);
    wall += seconds;
  }
  state.counters["main_cpu_s"] = cpu / static_cast<double>(state.iterations());
  synth::setReverbKeptFrames(benchRender(), 1 << 30);
  const double n = static_cast<double>(state.iterations());
  if (FloorSeconds > 0.0) state.counters["over_floor_s"] = wall / n - FloorSeconds;
  state.SetItemsProcessed(state.iterations() * int64_t{synth::kCombCount} * content::kSongFrames);
  benchRender().reset();
}

const bool Registered = [] {
  const int most = synth::defaultWorkerCount() < synth::kMaxSongThreads ? synth::defaultWorkerCount()
                                                                       : synth::kMaxSongThreads;
  benchmark::RegisterBenchmark("ReverbFloor", BM_ReverbFloor)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
  benchmark::RegisterBenchmark("ReverbKept", BM_ReverbKept)
      ->Arg(1)
      ->Arg(16)
      ->Arg(32)
      ->Arg(48)
      ->Arg(64)
      ->Arg(83)
      ->ArgName("kept_mib")
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kSecond);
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
