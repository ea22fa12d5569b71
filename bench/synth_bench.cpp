// synth_bench: the synthesizer's kernels, literal and fast side by side.
//   Voice/<level>/<instrument>   partial updates per second of one voice
//   Reverb/<fast>                the 64 comb passes over a stretch of the song's dry mix
//   CombPass, MixNote            the literal pass and note mixing
//   VoiceSetup                   the extended-precision set-up of every pitch the song plays
// Run with --benchmark_enable_random_interleaving=true --benchmark_repetitions=N
// on a shared machine: reference and fast then alternate, and the minimum of
// the CPU times is the steadiest figure.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "content/content.h"
#include "content/score_format.h"
#include "content/song_size.h"
#include "synth/synth.h"
#include "synth/voice_fast.h"
#include "bench/bench_render.h"

namespace {

using synth::KernelLevel;

const KernelLevel kLevels[] = {KernelLevel::Reference, KernelLevel::Sse2, KernelLevel::Avx2, KernelLevel::Avx512};

// One voice of instrument range(1) at level range(0): the instrument's first
// pitch over 8192 frames (past the pipeline's ramp of every instrument).
void BM_Voice(benchmark::State& state) {
  const KernelLevel level = kLevels[state.range(0)];
  if (!synth::kernelLevelAvailable(level)) {
    state.SkipWithError("level not offered by this processor");
    return;
  }
  synth::ensureRandomTable();
  synth::setFpuDefaultState();
  const synth::Instrument& in = synth::InstrumentTable[state.range(1)];
  const int frames = 8192;
  std::vector<synth::Partial> table(static_cast<size_t>(in.layerCount) * in.partialsPerLayer);
  std::vector<synth::Partial> work(table.size());
  std::vector<double> out(frames);
  // The first pitch of the instrument's list.
  const uint8_t* cursor = synth::PitchLists;
  for (int k = 0; k < state.range(1); ++k) {
    while (*cursor < 0x80) ++cursor;
    ++cursor;
  }
  const int count = synth::setupPartials(*cursor, in, table.data());
  for (auto _ : state) {
    std::copy(table.begin(), table.end(), work.begin());  // the literal kernel advances its table
    synth::synthesizePartialsAt(level, work.data(), count, in, out.data(), frames, false);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t{count} * frames);
  state.SetLabel(synth::kernelLevelName(level));
}
BENCHMARK(BM_Voice)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1, 4, 7, 13}})
    ->ArgNames({"level", "instrument"})
    ->Unit(benchmark::kMillisecond);

// The reverb's input: the dry mix of instruments 0-5 as the song has it,
// 131072 frames from 60 s in (rendered once, with the fastest kernels).
const std::vector<double>& reverbInput() {
  static const std::vector<double> dry = [] {
    synth::ensureRandomTable();
    benchRender().reset();
    synth::setFpuDefaultState();
    for (int k = 0; k < synth::kReverbInstruments; ++k) synth::renderInstrument(benchRender());
    const size_t first = 2 * static_cast<size_t>(60 * 44100);
    std::vector<double> copy(benchRender().dry + first, benchRender().dry + first + 2 * 131072);
    benchRender().reset();
    return copy;
  }();
  return dry;
}

void BM_Reverb(benchmark::State& state) {
  const bool fast = state.range(0) != 0;
  const std::vector<double>& dry = reverbInput();
  const int frames = static_cast<int>(dry.size() / 2);
  std::vector<double> wet(dry.size());
  synth::setFpuDefaultState();
  for (auto _ : state) {
    std::fill(wet.begin(), wet.end(), 0.0);
    std::memset(benchRender().combLine, 0, sizeof benchRender().combLine);
    std::fill(std::begin(benchRender().state.filterStates), std::end(benchRender().state.filterStates), 0.0);
    if (fast) {
      synth::reverbPassesFast(benchRender(), dry.data(), wet.data(), frames);
    } else {
      const synth::ReverbPlan plan = synth::planReverb();
      for (int pass = 0; pass < synth::kCombCount; ++pass)
        synth::combPass(benchRender(), plan.lengths[pass], pass % 2, plan.gains[pass], dry.data(), wet.data(), frames);
    }
    benchmark::DoNotOptimize(wet.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t{synth::kCombCount} * frames);
  state.SetLabel(fast ? "fast, comb steps" : "reference, comb steps");
}
BENCHMARK(BM_Reverb)->Arg(0)->Arg(1)->ArgName("fast")->Unit(benchmark::kMillisecond);

void BM_CombPass(benchmark::State& state) {
  synth::setFpuDefaultState();
  const int frames = 1 << 16;
  std::vector<double> dry(2 * frames), wet(2 * frames, 0.0);
  for (int n = 0; n < 2 * frames; ++n) dry[n] = (n * 7919 % 2001) - 1000.0;
  for (auto _ : state) {
    synth::combPass(benchRender(), 2749, 0, 0.92L, dry.data(), wet.data(), frames);
    benchmark::DoNotOptimize(wet.data());
  }
  state.SetItemsProcessed(state.iterations() * frames);
  state.SetLabel("comb steps");
}
BENCHMARK(BM_CombPass)->Unit(benchmark::kMillisecond);

void BM_MixNote(benchmark::State& state) {
  synth::setFpuDefaultState();
  const int frames = 131072;
  std::vector<double> slot(2 * frames, 0.5), mix(2 * frames, 0.0);
  for (auto _ : state) {
    synth::mixNote(slot.data(), frames, 2048.0, 64 * 1890, -9.1552734e-05f, 0.006298544f, mix.data());
    benchmark::DoNotOptimize(mix.data());
  }
  state.SetItemsProcessed(state.iterations() * frames);
  state.SetLabel("note frames");
}
BENCHMARK(BM_MixNote)->Unit(benchmark::kMillisecond);

// The set-up (layer and partial records) of every played pitch of every
// instrument, as one song render runs it.
void BM_VoiceSetup(benchmark::State& state) {
  synth::ensureRandomTable();
  synth::setFpuDefaultState();
  const auto lists = score::decodePitchLists(synth::PitchLists, content::kInstrumentCount);
  int64_t partials = 0;
  for (auto _ : state) {
    partials = 0;
    for (int k = 0; k < content::kInstrumentCount; ++k)
      for (int pitch : lists[k].pitches)
        partials += synth::setupPartials(pitch, synth::InstrumentTable[k], benchRender().partials);
    benchmark::DoNotOptimize(benchRender().partials);
  }
  state.SetItemsProcessed(state.iterations() * partials);
  state.SetLabel("partials set up");
}
BENCHMARK(BM_VoiceSetup)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchRender().load(content::song());
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
