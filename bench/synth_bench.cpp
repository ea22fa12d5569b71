// synth_bench: throughput of the synthesizer's reference kernels.
//   voice   partial updates per second (the bulk of the song render)
//   comb    reverb steps per second (one channel, one line)
//   note    note-mixing frames per second
#include <benchmark/benchmark.h>

#include <vector>

#include "synth/synth.h"

namespace {

void BM_VoiceKernel(benchmark::State& state) {
  synth::ensureRandomTable();
  synth::setFpuDefaultState();
  const synth::Instrument& in = synth::InstrumentTable[state.range(0)];
  const int frames = 1024;
  std::vector<synth::Partial> table(static_cast<size_t>(in.layerCount) * in.partialsPerLayer);
  std::vector<double> out(frames);
  const int count = synth::setupPartials(57, in, table.data());
  for (auto _ : state) {
    synth::synthesizePartials(table.data(), count, in, out.data(), frames, false);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t{count} * frames);
  state.SetLabel("partial updates");
}
BENCHMARK(BM_VoiceKernel)->Arg(0)->Arg(4)->Arg(13)->Unit(benchmark::kMillisecond);

void BM_CombPass(benchmark::State& state) {
  synth::setFpuDefaultState();
  const int frames = 1 << 16;
  std::vector<double> dry(2 * frames), wet(2 * frames, 0.0);
  for (int n = 0; n < 2 * frames; ++n) dry[n] = (n * 7919 % 2001) - 1000.0;
  for (auto _ : state) {
    synth::combPass(2749, 0, 0.92L, dry.data(), wet.data(), frames);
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

}  // namespace

BENCHMARK_MAIN();
