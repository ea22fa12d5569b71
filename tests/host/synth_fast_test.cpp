// The fast kernels against the literal ones, bit for bit, on every kernel
// level this processor offers: the voices of all song instruments, synthetic
// partial tables at the edges of the arithmetic, and the reverb passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "content/score_format.h"
#include "content/song_size.h"
#include "synth/sha256.h"
#include "synth/voice_fast.h"
#include "tests/host/bit_compare.h"
#include "app/app.h"
#include "synth/song_render.h"

namespace {

using synth::KernelLevel;

std::vector<KernelLevel> fastLevels() {
  std::vector<KernelLevel> levels;
  for (KernelLevel level : {KernelLevel::Sse2, KernelLevel::Avx2, KernelLevel::Avx512})
    if (synth::kernelLevelAvailable(level)) levels.push_back(level);
  return levels;
}

class SynthFastVoice : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { synth::ensureRandomTable(); }
  void SetUp() override { synth::setFpuDefaultState(); }

  // Renders `frames` frames of `table` at `level` (a copy: the literal loop
  // advances the table it is given).
  static std::vector<double> render(KernelLevel level, std::vector<synth::Partial> table,
                                    const synth::Instrument& in, int frames, bool bothHalves) {
    std::vector<double> out((bothHalves ? 2 : 1) * static_cast<size_t>(frames), -1.0);
    synth::synthesizePartialsAt(level, table.data(), static_cast<int>(table.size()), in, out.data(), frames,
                                bothHalves);
    return out;
  }

  static void expectSameAsReference(const std::vector<synth::Partial>& table, const synth::Instrument& in,
                                    int frames, const std::string& what, bool bothHalves = false) {
    const std::vector<double> reference = render(KernelLevel::Reference, table, in, frames, bothHalves);
    for (KernelLevel level : fastLevels()) {
      const long at = firstDifference(render(level, table, in, frames, bothHalves), reference);
      EXPECT_EQ(at, -1) << what << " at level " << synth::kernelLevelName(level) << ": first difference at "
                        << at;
    }
  }
};

TEST_F(SynthFastVoice, TheMachineOffersAtLeastTheFloor) {
  EXPECT_TRUE(synth::kernelLevelAvailable(KernelLevel::Sse2));
  EXPECT_EQ(synth::bestKernelLevel(), fastLevels().back());
}

// Every song instrument at its first and last pitch: the edge glides, still
// edges with unit and non-unit gains, silent partials, both normaliser shapes.
// 3000 frames cross several step chunks inside and after each block's ramp.
TEST_F(SynthFastVoice, SongInstrumentsMatchTheLiteralKernel) {
  const uint8_t* cursor = synth::PitchLists;
  for (int k = 0; k < content::kInstrumentCount; ++k) {
    std::vector<int> pitches;
    int pitch = *cursor++;
    pitches.push_back(pitch);
    while (*cursor < 0x80) pitches.push_back(pitch += *cursor++);
    ++cursor;
    const synth::Instrument& in = synth::InstrumentTable[k];
    for (int p : {pitches.front(), pitches.back()}) {
      std::vector<synth::Partial> table(static_cast<size_t>(in.layerCount) * in.partialsPerLayer);
      synth::setupPartials(p, in, table.data());
      expectSameAsReference(table, in, 3000, "instrument " + std::to_string(k) + " pitch " + std::to_string(p),
                            p == pitches.front());
    }
  }
}

// Hand-made tables at the edges of the arithmetic.
TEST_F(SynthFastVoice, EdgeCasesMatchTheLiteralKernel) {
  auto instrument = [](float slopeA, float glideA, float slopeB, float glideB, float saturation) {
    synth::Instrument in{};
    in.edgeASlope = slopeA;
    in.edgeAGlide = glideA;
    in.edgeBSlope = slopeB;
    in.edgeBGlide = glideB;
    in.saturation = saturation;
    return in;
  };
  // A spread of oscillators: decaying, undamped, fast and slow.
  auto partials = [](int count, double gainA, double gainB, double gainStep = 0.0) {
    std::vector<synth::Partial> table(count);
    for (int i = 0; i < count; ++i) {
      const double w = 0.01 + 0.37 * i, g = 1.0 - 1e-5 * (i % 5);
      table[i] = {g * std::cos(w), g * std::sin(w), 0.5 * std::cos(1.3 * i), 0.5 * std::sin(1.3 * i),
                  gainA + gainStep * i, gainB - gainStep * i};
    }
    return table;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();

  struct Case {
    const char* what;
    synth::Instrument in;
    std::vector<synth::Partial> table;
  };
  std::vector<Case> cases = {
      {"one partial", instrument(0, 0, 0, 0, 1), partials(1, 1, 1)},
      {"counts off the lane widths", instrument(0, 0, 0, 0, 1), partials(37, 1, 1)},
      {"still gains between 0 and 1", instrument(0, 0, 0, 0, 2), partials(45, -0.5, 1.5, 0.05)},
      // Gains that cross 0 and 1 while the edges glide, both ways.
      {"gliding gains clamp", instrument(1, 0.001f, -1, 0.0005f, 3), partials(29, -0.7, 1.2, 0.06)},
      {"gains of +0 and -0", instrument(0, 0, 0, 0, 1), {{0.6, 0.8, 1, 0, -0.0, 0.0}, {0.6, 0.8, 1, 0, 0.0, -0.0},
                                                        {0.6, 0.8, 1, 0, 0.0, 0.0}, {0.6, 0.8, 1, 0, 1.0, 1.0}}},
      {"gliding from -0", instrument(1, 0.0001f, 0, 0, 1), {{0.6, 0.8, 1, 0, -0.0, 2.0}, {0.6, 0.8, 1, 0, 0.0, -0.0}}},
      {"zero rotator", instrument(0, 0, 0, 0, 1), {{0, 0, 0.5, 0.5, 1, 1}, {0.6, 0.8, 1, 0, 1, 1}, {0, 0, -1, 2, 1, 1}}},
      {"saturation below 1", instrument(0, 0, 0, 0, 0.5f), partials(9, 1, 1)},
      {"subnormal phasors", instrument(0, 0, 0, 0, 1), {{0.6, 0.8, 3e-310, -2e-310, 1, 1}, {0.6, 0.8, 1e-300, 0, 1, 1}}},
      // Silent for the whole voice: left out, and the sums must not notice.
      {"silent partials among sounding ones", instrument(0.5f, -0.001f, -0.25f, 0.0f, 1),
       partials(50, -0.2, 1.0, 0.02)},
      // Silent by its gain, but growing until re*0 is NaN: it must stay in.
      {"a silent partial that overflows", instrument(0, 0, 0, 0, 1),
       {{1.5, 1.5, 1, 0, 0, 1}, {0.6, 0.8, 1, 0, 1, 1}}},
      {"infinite and NaN gains", instrument(0, 0, 0, 0, 1), {{0.6, 0.8, 1, 0, inf, 0.5}, {0.6, 0.8, 1, 0, nan, 0.5},
                                                              {0.6, 0.8, 1, 0, 0.5, nan}, {0.6, 0.8, 1, 0, -inf, 1}}},
      // NaN decides the operand order of the clamp: min(NaN, b) is b, max(NaN, 0) is 0.
      {"NaN gains while gliding", instrument(1, 0.001f, 0, 0, 1), {{0.6, 0.8, 1, 0, nan, 0.5}, {0.6, 0.8, 1, 0, 0.5, nan},
                                                                   {0.6, 0.8, 1, 0, 0.25, 0.5}}},
      {"no partials at all", instrument(0, 0, 0, 0, 1), {}},
  };
  for (Case& c : cases) expectSameAsReference(c.table, c.in, 2500, c.what);
}

TEST_F(SynthFastVoice, FastLevelsLeaveTheTableAndWriteOnlyTheirFrames) {
  const synth::Instrument& in = synth::InstrumentTable[0];
  std::vector<synth::Partial> table(static_cast<size_t>(in.layerCount) * in.partialsPerLayer);
  synth::setupPartials(57, in, table.data());
  const std::vector<synth::Partial> before = table;
  for (KernelLevel level : fastLevels()) {
    std::vector<double> out(2 * 100 + 3, 7.0);
    synth::synthesizePartialsAt(level, table.data(), static_cast<int>(table.size()), in, out.data(), 100, true);
    EXPECT_EQ(std::memcmp(table.data(), before.data(), table.size() * sizeof(synth::Partial)), 0);
    EXPECT_EQ(out[200], 7.0) << synth::kernelLevelName(level);
    for (int f = 0; f < 100; ++f) ASSERT_EQ(out[2 * f], out[2 * f + 1]) << synth::kernelLevelName(level);
  }
}

// The reverb passes over a short signal: the wet mix, the line and the four
// filter states must all match the literal passes.
class SynthFastReverb : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { synth::ensureRandomTable(); }
  void SetUp() override { synth::setFpuDefaultState(); }

  struct Result {
    std::vector<double> wet, line, states;
  };

  static void clearShared() {
    std::memset(app::songRender().combLine, 0, sizeof app::songRender().combLine);
    std::fill(std::begin(app::songRender().state.filterStates), std::end(app::songRender().state.filterStates), 0.0);
  }
  static Result capture(std::vector<double> wet) {
    Result r{std::move(wet), std::vector<double>(app::songRender().combLine, app::songRender().combLine + synth::kCombCapacity),
             std::vector<double>(std::begin(app::songRender().state.filterStates), std::end(app::songRender().state.filterStates))};
    clearShared();
    return r;
  }
  static Result literal(const std::vector<double>& dry, int frames) {
    clearShared();
    std::vector<double> wet(dry.size(), 0.0);
    const synth::ReverbPlan plan = synth::planReverb();
    for (int pass = 0; pass < synth::kCombCount; ++pass)
      synth::combPass(app::songRender(), plan.lengths[pass], pass % 2, plan.gains[pass], dry.data(), wet.data(), frames);
    return capture(std::move(wet));
  }
  static Result fast(const std::vector<double>& dry, int frames) {
    clearShared();
    std::vector<double> wet(dry.size(), 0.0);
    synth::reverbPassesFast(app::songRender(), dry.data(), wet.data(), frames);
    return capture(std::move(wet));
  }
};

TEST_F(SynthFastReverb, PassesMatchTheLiteralOnes) {
  const int frames = 12000;
  auto signal = [&](bool mono, double level) {
    std::vector<double> dry(2 * frames, 0.0);
    for (int n = 0; n < frames; ++n) {
      // A tone, a burst of noise-like values and a stretch of silence.
      double v = level * std::sin(0.031 * n) + (n % 4000 < 500 ? level * std::sin(n * 12.9898) : 0.0);
      if (n > 9000) v = 0.0;
      dry[2 * n] = v;
      dry[2 * n + 1] = mono ? v : 0.5 * v + 1.0;
    }
    return dry;
  };
  struct Case {
    const char* what;
    std::vector<double> dry;
  };
  const Case cases[] = {
      {"mono signal: later passes follow the recorded input filter", signal(true, 3000.0)},
      {"stereo signal: the right channel runs its input filter live", signal(false, 3000.0)},
      {"quiet signal: states near the (y + 1) - 1 floor", signal(true, 1e-17)},
      {"silence", std::vector<double>(2 * frames, 0.0)},
  };
  for (const Case& c : cases) {
    const Result a = literal(c.dry, frames), b = fast(c.dry, frames);
    EXPECT_EQ(firstDifference(b.wet, a.wet), -1) << c.what;
    EXPECT_EQ(firstDifference(b.line, a.line), -1) << c.what;
    EXPECT_EQ(firstDifference(b.states, a.states), -1) << c.what;
  }
}

}  // namespace

// The whole song at every level against the literal kernels (label "long").
TEST(SongLongFastKernels, RenderTheLiteralSongBitForBit) {
  synth::ensureRandomTable();
  auto render = [](KernelLevel level) {
    app::songRender().reset();
    synth::setKernelLevel(level);
    app::songRender().render(content::kSongFrames);
    return synth::sha256Hex(app::songRender().output, content::kSongBytes);
  };
  const std::string reference = render(KernelLevel::Reference);
  for (KernelLevel level : fastLevels()) EXPECT_EQ(render(level), reference) << synth::kernelLevelName(level);
  synth::setKernelLevel(synth::bestKernelLevel());
  app::songRender().reset();
}
