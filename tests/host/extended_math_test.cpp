// The extended-precision transcendentals against a quad-precision reference:
// on every argument the song's voice set-up passes them, on the timeline's
// camera sines, and on random arguments over the ranges that occur. Each
// result must be the reference rounded to the 64-bit significand; arguments
// whose reference lies too close to a rounding midpoint to decide are left out.
#include <gtest/gtest.h>
#include <quadmath.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "content/score_format.h"
#include "content/song_size.h"
#include "synth/extended_math.h"
#include "synth/synth.h"

namespace {

enum class Fn { Sin, Cos, Exp2, Log2 };

const char* fnName(Fn f) {
  switch (f) {
    case Fn::Sin:
      return "sin";
    case Fn::Cos:
      return "cos";
    case Fn::Exp2:
      return "exp2";
    default:
      return "log2";
  }
}

long double ours(Fn f, long double x) {
  switch (f) {
    case Fn::Sin:
      return synth::sinExtended(x);
    case Fn::Cos:
      return synth::cosExtended(x);
    case Fn::Exp2:
      return synth::exp2Extended(x);
    default:
      return synth::log2Extended(x);
  }
}

__float128 reference(Fn f, long double x) {
  const __float128 q = x;
  switch (f) {
    case Fn::Sin:
      return sinq(q);
    case Fn::Cos:
      return cosq(q);
    case Fn::Exp2:
      return exp2q(q);
    default:
      return log2q(q);
  }
}

// One unit in the last place of a long double of the size of v.
__float128 ulpOf(__float128 v) {
  int e;
  frexpq(v, &e);
  return ldexpq(1.0Q, e - 64);
}

struct Tally {
  long inputs = 0, undecided = 0, misses = 0;
  double worstUlp = 0.0;
  long double worstArgument = 0.0L;
};

// Checks one argument. The reference carries 113 bits; where it lies within
// 2^-40 ulp of a midpoint between two long doubles it cannot decide.
void check(Fn f, long double x, Tally& t) {
  const __float128 ref = reference(f, x);
  const long double got = ours(f, x);
  ++t.inputs;
  if (ref == 0) {
    if (got != 0.0L) ++t.misses;
    return;
  }
  const __float128 ulp = ulpOf(ref);
  const long double nearest = static_cast<long double>(ref);
  const __float128 offMidpoint = fabsq(fabsq(ref - nearest) - ulp / 2) / ulp;
  const double error = static_cast<double>(fabsq(got - ref) / ulp);
  if (error > t.worstUlp) t.worstUlp = error, t.worstArgument = x;
  if (offMidpoint < 0x1p-40Q) {
    ++t.undecided;
    return;
  }
  if (got != nearest) ++t.misses;
}

void expectCorrectlyRounded(Fn f, const std::vector<long double>& arguments, const char* what) {
  Tally t;
  for (long double x : arguments) check(f, x, t);
  std::printf("%-5s %-22s %8ld inputs, %ld undecided, %ld not correctly rounded, worst %.4f ulp at %.21Lg\n",
              fnName(f), what, t.inputs, t.undecided, t.misses, t.worstUlp, t.worstArgument);
  EXPECT_EQ(t.misses, 0) << fnName(f) << " " << what << ": worst " << t.worstUlp << " ulp at "
                         << static_cast<double>(t.worstArgument);
  EXPECT_LT(t.worstUlp, 0.5 + 1e-9) << fnName(f) << " " << what;
}

// The arguments of the song's set-up, formed as the voice set-up forms them.
struct SongArguments {
  std::vector<long double> exp2, log2, sinCos;
};

SongArguments songArguments() {
  synth::ensureRandomTable();
  synth::setFpuDefaultState();
  SongArguments out;
  const auto lists = score::decodePitchLists(synth::PitchLists, content::kInstrumentCount);
  const long double twelve = synth::kConstants.semitonesPerOctave;
  for (int k = 0; k < content::kInstrumentCount; ++k) {
    const synth::Instrument& in = synth::InstrumentTable[k];
    for (int layer = 0; layer < in.layerCount; ++layer) {
      const synth::LayerSetup L = synth::setupLayer(in, layer);
      out.exp2.push_back(L.a * static_cast<long double>(in.layerSpread) / twelve);
      out.log2.push_back(L.H);
      out.exp2.push_back(L.S * static_cast<long double>(in.spectralSlope) / twelve);
      for (int pitch : lists[k].pitches)
        for (int j = 0; j < in.partialsPerLayer; ++j) {
          const synth::PartialSetup P = synth::setupPartial(in, layer, L, j, pitch);
          out.exp2.push_back((P.T + static_cast<long double>(pitch)) / twelve);
          out.sinCos.push_back(P.omega);
          if (pitch == lists[k].pitches[0]) out.sinCos.push_back(P.phi);  // the same for every pitch
        }
    }
  }
  return out;
}

std::vector<long double> uniform(long double lo, long double hi, int count, uint32_t seed) {
  std::mt19937_64 random(seed);
  std::vector<long double> v;
  for (int i = 0; i < count; ++i) {
    // 64 random bits of the fraction: arguments use the whole significand.
    const long double u = static_cast<long double>(random()) * 0x1p-64L;
    v.push_back(lo + (hi - lo) * u);
  }
  return v;
}

class ExtendedMath : public ::testing::Test {
 protected:
  void SetUp() override { synth::setFpuDefaultState(); }
};

TEST_F(ExtendedMath, CorrectlyRoundedOnTheSongsArguments) {
  const SongArguments a = songArguments();
  expectCorrectlyRounded(Fn::Exp2, a.exp2, "song set-up");
  expectCorrectlyRounded(Fn::Log2, a.log2, "song set-up");
  expectCorrectlyRounded(Fn::Sin, a.sinCos, "song set-up");
  expectCorrectlyRounded(Fn::Cos, a.sinCos, "song set-up");
}

// The camera's sines take single-precision angles (and the angle plus the
// quarter turn); the tracks stay within a few turns.
TEST_F(ExtendedMath, CorrectlyRoundedOnFloatAngles) {
  std::vector<long double> angles;
  for (long double x : uniform(-20.0L, 20.0L, 100000, 5)) angles.push_back(static_cast<float>(x));
  for (int i = -64; i <= 64; ++i) angles.push_back(static_cast<float>(i * 0.25));
  expectCorrectlyRounded(Fn::Sin, angles, "float angles");
}

TEST_F(ExtendedMath, CorrectlyRoundedOnRandomArguments) {
  struct Range {
    Fn f;
    long double lo, hi;
    const char* what;
  };
  const Range ranges[] = {
      {Fn::Exp2, -8.0L, 16.0L, "[-8, 16]"},
      {Fn::Exp2, -0x1p-20L, 0x1p-20L, "near 0"},
      {Fn::Log2, 0.5L, 128.0L, "[0.5, 128]"},
      {Fn::Log2, 1.0L - 0x1p-20L, 1.0L + 0x1p-20L, "near 1"},
      {Fn::Sin, -4.0L, 64.0L, "[-4, 64]"},
      {Fn::Cos, -4.0L, 64.0L, "[-4, 64]"},
      {Fn::Sin, -0x1p-20L, 0x1p-20L, "near 0"},
  };
  uint32_t seed = 1;
  for (const Range& r : ranges) expectCorrectlyRounded(r.f, uniform(r.lo, r.hi, 50000, seed++), r.what);
}

// Next to the multiples of pi/2 the reduced argument is tiny and the result
// depends on pi far beyond 64 bits: the long doubles nearest k*pi/2.
TEST_F(ExtendedMath, CorrectlyRoundedNextToMultiplesOfHalfPi) {
  std::vector<long double> v;
  for (int k = 1; k <= 4096; ++k) {
    const long double x = static_cast<long double>(k * (M_PIq / 2));
    for (int step = -2; step <= 2; ++step) v.push_back(nextafterl(nextafterl(x, 0.0L), x) + step * 0x1p-63L * x);
    v.push_back(-x);
  }
  expectCorrectlyRounded(Fn::Sin, v, "next to k*pi/2");
  expectCorrectlyRounded(Fn::Cos, v, "next to k*pi/2");
}

// Exact cases: powers of two and whole exponents, and pi correctly rounded.
TEST_F(ExtendedMath, ExactValues) {
  for (int n = -60; n <= 60; ++n) {
    EXPECT_EQ(synth::exp2Extended(n), ldexpl(1.0L, n)) << n;
    EXPECT_EQ(synth::log2Extended(ldexpl(1.0L, n)), static_cast<long double>(n)) << n;
  }
  EXPECT_EQ(synth::sinExtended(0.0L), 0.0L);
  EXPECT_EQ(synth::cosExtended(0.0L), 1.0L);
  EXPECT_EQ(synth::kPiExtended, static_cast<long double>(M_PIq));
}

}  // namespace
