// voice.cpp: additive synthesis of one pitch of one instrument.
//
// Set-up (extended precision) draws, per layer, a frequency multiplier, an
// amplitude and a decay from RandomTable, and per partial a detune and a
// phase; synthesis (double precision) rotates every partial's phasor once per
// frame, weighs it by the two gliding spectral edges, sums and normalises.
#include "synth/song_render.h"
#include "synth/extended_math.h"
#include "synth/voice_fast.h"
#include "synth/x87.h"

namespace synth {

namespace {

inline long double absExtended(long double x) { return x < 0 ? -x : x; }

// clamp(min(gA, gB), 0, 1) as three comparisons (no branches after -O2).
inline double edgeGain(double gA, double gB, double one) {
  double g = gA < gB ? gA : gB;
  g = g > 0.0 ? g : 0.0;
  return g < one ? g : one;
}

}  // namespace

// Every step of the set-up rounds to the 64-bit significand; only the
// finished record fields are rounded to double.
namespace {

inline long double randomValue(int layer, const Instrument& in, int n) {
  const int32_t word = static_cast<int32_t>(RandomTable[256 * layer + in.randomBase + n]);
  return static_cast<long double>(word) * static_cast<long double>(kConstants.randomScale);
}

}  // namespace

LayerSetup setupLayer(const Instrument& in, int layer) {
  const long double twelve = kConstants.semitonesPerOctave;
  LayerSetup L;
  L.a = absExtended(randomValue(layer, in, 0));
  L.M = exp2Extended(L.a * static_cast<long double>(in.layerSpread) / twelve);
  L.H = L.M + (x87::roundEven(L.M) - L.M) * static_cast<long double>(in.harmonicity);
  L.S = twelve * log2Extended(L.H);
  L.A = exp2Extended(L.S * static_cast<long double>(in.spectralSlope) / twelve);
  L.amp = L.A * randomValue(layer, in, 1);
  // The 4096th root as twelve successive square roots.
  L.G = L.a * static_cast<long double>(in.decayRange) + static_cast<long double>(in.decayBase);
  for (int i = 0; i < 12; ++i) L.G = x87::sqrt(L.G);
  return L;
}

PartialSetup setupPartial(const Instrument& in, int layer, const LayerSetup& L, int j, int pitch) {
  const long double twelve = kConstants.semitonesPerOctave;
  const long double one = kConstants.unitPair[0];
  PartialSetup P;
  P.T = L.S + randomValue(layer, in, 2 + 2 * j) * static_cast<long double>(in.detune);
  P.omega = exp2Extended((P.T + static_cast<long double>(pitch)) / twelve) * static_cast<long double>(kConstants.baseStep);
  P.phi = kPiExtended * randomValue(layer, in, 3 + 2 * j);
  long double sine, cosine;
  Partial& p = P.record;
  sinCosExtended(P.omega, sine, cosine);
  p.rotatorRe = static_cast<double>(L.G * cosine);
  p.rotatorIm = static_cast<double>(L.G * sine);
  sinCosExtended(P.phi, sine, cosine);
  p.phasorRe = static_cast<double>(L.amp * cosine);
  p.phasorIm = static_cast<double>(L.amp * sine);
  p.gainA = static_cast<double>(one + (P.T - static_cast<long double>(in.edgeAPivot)) *
                                          static_cast<long double>(in.edgeASlope));
  p.gainB = static_cast<double>(one + (P.T - static_cast<long double>(in.edgeBPivot)) *
                                          static_cast<long double>(in.edgeBSlope));
  return P;
}

int setupPartials(int pitch, const Instrument& in, Partial* table) {
  int n = 0;
  for (int k = 0; k < in.layerCount; ++k) {
    const LayerSetup layer = setupLayer(in, k);
    for (int j = 0; j < in.partialsPerLayer; ++j) table[n++] = setupPartial(in, k, layer, j, pitch).record;
  }
  return n;
}

double normalise(double s, double saturation, double partialCount) {
  const double one = kConstants.unitPair[1];
  return s / __builtin_sqrt(((saturation - one) * s * s + partialCount) / saturation);
}

void synthesizePartials(Partial* table, int count, const Instrument& in, double* out, int frames,
                        bool bothHalves) {
  const double dA = static_cast<double>(in.edgeASlope) * static_cast<double>(in.edgeAGlide);
  const double dB = static_cast<double>(in.edgeBSlope) * static_cast<double>(in.edgeBGlide);
  const double saturation = in.saturation;
  const double partialCount = count;
  const double one = kConstants.unitPair[0];
  for (int t = 0; t < frames; ++t) {
    double s = 0.0;
    for (int i = 0; i < count; ++i) {
      Partial& p = table[i];
      // Rotate first: frame 0 already carries one rotation.
      const double re = p.phasorRe * p.rotatorRe - p.phasorIm * p.rotatorIm;
      const double im = p.phasorRe * p.rotatorIm + p.phasorIm * p.rotatorRe;
      p.phasorRe = re;
      p.phasorIm = im;
      s += re * edgeGain(p.gainA, p.gainB, one);
      p.gainA += dA;
      p.gainB += dB;
    }
    const double v = normalise(s, saturation, partialCount);
    if (bothHalves) {
      out[2 * t] = v;
      out[2 * t + 1] = v;
    } else {
      out[t] = v;
    }
  }
}

void renderVoice(SongRender& render, int pitch, const Instrument& instrument, double* slot) {
  const int count = setupPartials(pitch, instrument, render.partials);
  // The kernel level in force: the literal loop or a vectorised one, same bits.
  synthesizePartialsAt(kernelLevel(), render.partials, count, instrument, slot, instrument.noteFrames, true);
}

}  // namespace synth
