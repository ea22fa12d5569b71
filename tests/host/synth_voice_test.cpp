// Voice synthesis: the set-up of layers and partials, the synthesis kernel
// and the normaliser.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "content/score_format.h"
#include "content/song_size.h"
#include "goldens.h"
#include "synth/sha256.h"
#include "synth/synth.h"
#include "app/app.h"
#include "synth/song_render.h"

namespace {

class SynthVoice : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { synth::ensureRandomTable(); }
  void SetUp() override { synth::setFpuDefaultState(); }

  // A small instrument: one layer of `partials`, no edges, plain normaliser.
  static synth::Instrument plain(int partials) {
    synth::Instrument in{};
    in.layerCount = 1;
    in.partialsPerLayer = partials;
    in.randomBase = 11;
    in.layerSpread = 0;
    in.decayRange = 0.0f;
    in.decayBase = 1.0f;
    in.detune = 0.5f;
    in.saturation = 1.0f;
    in.noteFrames = 64;
    return in;
  }

  static std::vector<double> synthesize(const synth::Instrument& in, int pitch, int frames) {
    std::vector<synth::Partial> table(in.layerCount * in.partialsPerLayer);
    const int n = synth::setupPartials(pitch, in, table.data());
    std::vector<double> out(frames);
    synth::synthesizePartials(table.data(), n, in, out.data(), frames, false);
    return out;
  }
};

TEST_F(SynthVoice, Instrument0Pitch57Layer0SetUp) {
  const synth::Instrument& in = synth::InstrumentTable[0];
  const synth::LayerSetup L = synth::setupLayer(in, 0);
  struct Expect {
    const char* name;
    long double value, expected, tolerance;
  };
  const synth::PartialSetup P = synth::setupPartial(in, 0, L, 0, 57);
  const Expect table[] = {
      {"a", L.a, 0.0910823L, 5e-8L},        {"M", L.M, 1.445244L, 5e-7L},
      {"H", L.H, 1.0L, 0.0L},               {"S", L.S, 0.0L, 0.0L},
      {"A", L.A, 1.0L, 0.0L},               {"amp", L.amp, -0.511151L, 5e-7L},
      {"G", L.G, 0.99995397L, 5e-9L},       {"T", P.T, 0.0044516L, 5e-8L},
      {"omega", P.omega, 0.0627055L, 5e-8L}, {"phi", P.phi, 1.754138L, 5e-7L},
      {"gA", P.record.gainA, -4.99944L, 5e-6L}, {"gB", P.record.gainB, 2.99986L, 5e-6L},
  };
  for (const Expect& e : table) EXPECT_NEAR(static_cast<double>(e.value), static_cast<double>(e.expected),
                                            static_cast<double>(e.tolerance)) << e.name;
  // G is the 4096th root of the layer's decay factor a*decayRange + decayBase.
  EXPECT_NEAR(std::pow(static_cast<double>(L.G), 4096.0), 0.828174, 5e-7);
  // omega is 440.11 Hz at 44100 frames per second.
  EXPECT_NEAR(static_cast<double>(P.omega) * 44100.0 / (2.0 * M_PI), 440.11, 5e-3);
  // The record holds rotator G*e^(i omega) and phasor amp*e^(i phi).
  EXPECT_NEAR(P.record.rotatorRe, static_cast<double>(L.G) * std::cos(static_cast<double>(P.omega)), 1e-15);
  EXPECT_NEAR(P.record.rotatorIm, static_cast<double>(L.G) * std::sin(static_cast<double>(P.omega)), 1e-15);
  EXPECT_NEAR(P.record.phasorRe, static_cast<double>(L.amp) * std::cos(static_cast<double>(P.phi)), 1e-15);
  EXPECT_NEAR(P.record.phasorIm, static_cast<double>(L.amp) * std::sin(static_cast<double>(P.phi)), 1e-15);
}

TEST_F(SynthVoice, LayerMultiplierFollowsSpreadAndHarmonicity) {
  struct Case {
    int spread;
    float harmonicity;
    const char* expectation;
  };
  const Case cases[] = {{0, 0.0f, "H is 1"}, {70, 1.0f, "H is whole"}, {70, 0.0f, "H is M"}, {45, -0.5f, "H is pushed away"}};
  for (const Case& c : cases) {
    synth::Instrument in = plain(1);
    in.layerSpread = c.spread;
    in.harmonicity = c.harmonicity;
    for (int k = 0; k < 8; ++k) {
      const synth::LayerSetup L = synth::setupLayer(in, k);
      const long double rounded = std::nearbyintl(L.M);
      const long double expectedH = L.M + (rounded - L.M) * c.harmonicity;
      EXPECT_EQ(L.H, expectedH) << c.expectation << ", layer " << k;
      if (c.spread == 0) {
        EXPECT_EQ(L.H, 1.0L) << "layer " << k;
      }
      if (c.harmonicity == 1.0f) {
        EXPECT_EQ(L.H, rounded) << "layer " << k;
      }
      if (c.harmonicity == 0.0f) {
        EXPECT_EQ(L.H, L.M) << "layer " << k;
      }
      EXPECT_NEAR(static_cast<double>(L.S), 12.0 * std::log2(static_cast<double>(L.H)), 1e-12);
    }
  }
}

TEST_F(SynthVoice, FrameZeroCarriesOneRotation) {
  const synth::Instrument in = plain(1);
  synth::Partial p[1];
  synth::setupPartials(57, in, p);
  const double initial = p[0].phasorRe;
  const double expected = p[0].phasorRe * p[0].rotatorRe - p[0].phasorIm * p[0].rotatorIm;
  double out[2];
  synth::synthesizePartials(p, 1, in, out, 2, false);
  EXPECT_EQ(out[0], expected);  // N = 1, saturation 1: v = s
  EXPECT_NE(out[0], initial);
  EXPECT_EQ(out[1], p[0].phasorRe);  // the phasor after two rotations
}

TEST_F(SynthVoice, ZeroDecayIsSilentFromFrameZero) {
  synth::Instrument in = plain(4);
  in.layerCount = 3;
  in.decayBase = 0.0f;
  in.decayRange = 0.0f;
  for (double v : synthesize(in, 57, 32)) EXPECT_EQ(v, 0.0);
}

TEST_F(SynthVoice, UndampedPartialsKeepTheirMagnitude) {
  synth::Instrument in = plain(3);
  std::vector<synth::Partial> table(3);
  synth::setupPartials(45, in, table.data());
  std::vector<double> magnitude(3);
  for (int i = 0; i < 3; ++i) magnitude[i] = std::hypot(table[i].phasorRe, table[i].phasorIm);
  std::vector<double> out(20000);
  synth::synthesizePartials(table.data(), 3, in, out.data(), 20000, false);
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(std::hypot(table[i].phasorRe, table[i].phasorIm), magnitude[i], 1e-9) << "partial " << i;
}

// Edge gains: a slope of 0 passes every partial at gain 1 for good; a partial
// gated to 0 keeps rotating, so when a gliding edge opens it, it sounds at
// the phase it would have had all along.
TEST_F(SynthVoice, EdgesGateWithoutStoppingTheOscillators) {
  synth::Instrument open = plain(1);
  std::vector<synth::Partial> p(1);
  synth::setupPartials(57, open, p.data());
  EXPECT_EQ(p[0].gainA, 1.0);
  EXPECT_EQ(p[0].gainB, 1.0);
  const std::vector<double> ungated = synthesize(open, 57, 200);

  synth::Instrument gated = open;
  gated.edgeAPivot = 10.0f;    // gain starts near 1 + (0 - 10) * 1 = -9 ...
  gated.edgeASlope = 1.0f;
  gated.edgeAGlide = 0.125f;   // ... and rises by 1/8 per frame: open from about frame 80
  const std::vector<double> out = synthesize(gated, 57, 200);
  for (int t = 0; t < 64; ++t) EXPECT_EQ(out[t], 0.0) << "frame " << t;
  for (int t = 100; t < 200; ++t) EXPECT_EQ(out[t], ungated[t]) << "frame " << t;
}

TEST_F(SynthVoice, NormaliserIsOddAndSaturates) {
  struct Case {
    double saturation;
    double limit;  // |v| for large |s|, 0 if unbounded
  };
  const Case cases[] = {{1.0, 0.0}, {8.0, std::sqrt(8.0 / 7.0)}, {64.0, std::sqrt(64.0 / 63.0)}, {0.5, 0.0}};
  const double N = 100.0;
  for (const Case& c : cases) {
    EXPECT_EQ(synth::normalise(0.0, c.saturation, N), 0.0);
    for (double s : {0.25, 3.0, 9.5, 12.0}) {
      const double v = synth::normalise(s, c.saturation, N);
      EXPECT_EQ(synth::normalise(-s, c.saturation, N), -v) << "saturation " << c.saturation << " s " << s;
      // Small sums pass with slope sqrt(saturation/N); larger ones are
      // compressed (saturation above 1) or expanded (below 1) from there.
      const double linear = s * std::sqrt(c.saturation / N);
      if (c.saturation == 1.0) {
        EXPECT_DOUBLE_EQ(v, linear);
      }
      if (c.saturation < 1.0) {
        EXPECT_GT(v, linear);
      }
      if (c.saturation > 1.0) {
        EXPECT_LT(v, linear);
      }
    }
    if (c.limit > 0.0) {
      EXPECT_NEAR(synth::normalise(1e9, c.saturation, N), c.limit, 1e-9);
      EXPECT_TRUE(std::isfinite(synth::normalise(1e150, c.saturation, N)));
    }
  }
}

TEST_F(SynthVoice, RenderVoiceFillsBothHalvesOfEachFrame) {
  synth::Instrument in = plain(5);
  in.layerCount = 2;
  in.saturation = 3.5f;
  std::vector<double> slot(2 * in.noteFrames, -1.0);
  synth::renderVoice(app::songRender(), 60, in, slot.data());
  const std::vector<double> mono = synthesize(in, 60, in.noteFrames);
  for (int t = 0; t < in.noteFrames; ++t) {
    EXPECT_EQ(slot[2 * t], mono[t]) << "frame " << t;
    EXPECT_EQ(slot[2 * t + 1], mono[t]) << "frame " << t;
  }
}

// Golden voices: the first 4096 frames of each song instrument's first pitch,
// hashed, against tests/goldens/synth.txt. They freeze the precision choices
// (extended set-up, double synthesis) that both builds share; a fast kernel
// must keep them.
TEST_F(SynthVoice, GoldenVoicesOfTheSongInstruments) {
  const auto lists = score::decodePitchLists(synth::PitchLists, content::kInstrumentCount);
  for (int k = 0; k < content::kInstrumentCount; ++k) {
    const int pitch = lists[k].pitches[0];
    const std::vector<double> v = synthesize(synth::InstrumentTable[k], pitch, 4096);
    goldens::expectDigest("voice " + std::to_string(k) + " pitch " + std::to_string(pitch),
                          synth::sha256Hex(v.data(), v.size() * sizeof(double)));
  }
}

}  // namespace
