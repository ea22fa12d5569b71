// The mix report's measurements against signals of known level: band power
// of tones inside and outside a band (transforms of two sizes, in any order),
// the per-tick bands, DC, clipping, and the libebur128 meter on a 1 kHz tone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/mix_analysis.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<float> sine(double hz, double amplitude, int frames) {
  std::vector<float> x(frames);
  for (int i = 0; i < frames; ++i) x[i] = static_cast<float>(amplitude * std::sin(2 * kPi * hz * i / mix::kRate));
  return x;
}

// Interleaved 16-bit stereo of the same value in both channels.
std::vector<int16_t> stereo(const std::vector<double>& mono) {
  std::vector<int16_t> out;
  for (double v : mono) {
    const auto s = static_cast<int16_t>(std::lround(std::clamp(v * 32768.0, -32768.0, 32767.0)));
    out.push_back(s);
    out.push_back(s);
  }
  return out;
}

std::vector<double> sineValues(double hz, double amplitude, int frames, double offset = 0.0) {
  std::vector<double> x(frames);
  for (int i = 0; i < frames; ++i) x[i] = offset + amplitude * std::sin(2 * kPi * hz * i / mix::kRate);
  return x;
}

TEST(MixAnalysis, BandPowerOfTonesInsideAndOutsideTheBand) {
  struct Case {
    double hz, amplitude;
    int frames;
    double lo, hi;
    double expectDb;  // within 0.1 dB; below it when `below`
    bool below;
  };
  const double half = 20 * std::log10(0.5 / std::sqrt(2.0));  // -9.03 dB
  const Case cases[] = {
      {1000, 0.5, 15120, 400, 1500, half, false},   // a beat of the lead's band
      {1000, 0.5, 15120, 3000, 6000, -80, true},    // far outside it
      {60, 0.5, 2205, 40, 100, half, false},        // 50 ms of a kick-band tone
      {250, 0.5, 2205, 40, 100, -40, true},         // a tone above the kick band
      {70, 0.05, 2205, 40, 100, half - 20, false},  // 20 dB quieter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.hz) + " Hz in " + std::to_string(c.lo) + "-" + std::to_string(c.hi));
    const std::vector<float> x = sine(c.hz, c.amplitude, c.frames);
    const double power = mix::bandPower(x.data(), c.frames, c.lo, c.hi);
    const double db = mix::toDb(power);
    if (c.below) EXPECT_LT(db, c.expectDb);
    else EXPECT_NEAR(db, c.expectDb, 0.1);
    // Transforms of another size in between leave the next one of this size unchanged.
    const std::vector<float> other = sine(300, 0.3, c.frames == 2205 ? 15120 : 2205);
    mix::bandPower(other.data(), static_cast<int>(other.size()), 100, 1000);
    EXPECT_EQ(mix::bandPower(x.data(), c.frames, c.lo, c.hi), power);
  }
  EXPECT_EQ(mix::toDb(0.0), -200.0);
}

TEST(MixAnalysis, TickBandsPlaceAToneInItsThirdOctave) {
  const int frames = 40 * mix::kTickFrames;
  const std::vector<int16_t> s = stereo(sineValues(1000, 0.25, frames));
  const std::vector<mix::Band>& bands = mix::thirdOctaveBands();
  const mix::TickBands tb = mix::tickBands(s.data(), frames, bands);
  ASSERT_EQ(tb.ticks, 40);
  int oneK = -1;
  for (size_t b = 0; b < bands.size(); ++b)
    if (bands[b].lo < 1000 && bands[b].hi > 1000) oneK = static_cast<int>(b);
  ASSERT_GE(oneK, 0);
  EXPECT_STREQ(bands[oneK].name, "1k");
  // Away from the song's ends the whole tone falls in its band.
  EXPECT_NEAR(mix::toDb(tb.mean(oneK, 2, 38)), 20 * std::log10(0.25 / std::sqrt(2.0)), 0.1);
  EXPECT_LT(mix::toDb(tb.mean(oneK + 3, 2, 38)), -70);
  EXPECT_LT(mix::toDb(tb.mean(oneK - 3, 2, 38)), -70);
}

TEST(MixAnalysis, DcClippingAndEnergy) {
  const int frames = 44100;
  const std::vector<int16_t> s = stereo(sineValues(100, 0.5, frames, -0.002));
  EXPECT_NEAR(mix::dcOffset(s.data(), 0, frames), -0.002, 2e-5);
  EXPECT_EQ(mix::clippedSamples(s.data(), frames), 0);
  EXPECT_NEAR(mix::energy(s.data(), 0, frames) / (2.0 * frames), 0.125 + 0.002 * 0.002, 1e-4);
  const std::vector<int16_t> loud = stereo(sineValues(100, 1.2, frames));
  // The peaks of a sine at 1.2 times full scale are clamped: both channels count.
  const long clipped = mix::clippedSamples(loud.data(), frames);
  EXPECT_GT(clipped, 0);
  EXPECT_EQ(clipped % 2, 0);
}

TEST(MixAnalysis, MeterReadsAOneKilohertzToneAndItsTruePeak) {
  // A 1 kHz sine of -20 dBFS peak in both channels reads -20 LUFS (a
  // full-scale one in one channel reads -3.01 LUFS).
  const int frames = 5 * mix::kRate;
  const std::vector<int16_t> s = stereo(sineValues(997, 0.1, frames));
  const mix::LoudnessMeter meter(s.data(), {0, frames / 2, frames});
  EXPECT_NEAR(meter.segment(0).integrated, -20.0, 0.1);
  EXPECT_NEAR(meter.integratedOverAll(), -20.0, 0.1);
  EXPECT_NEAR(meter.truePeakOverAll(), -20.0, 0.1);
  // A quieter second half lowers the whole but not the first segment.
  std::vector<double> v = sineValues(997, 0.1, frames);
  for (int i = frames / 2; i < frames; ++i) v[i] *= 0.5;
  const std::vector<int16_t> q = stereo(v);
  const mix::LoudnessMeter two(q.data(), {0, frames / 2, frames});
  EXPECT_NEAR(two.segment(0).integrated, -20.0, 0.1);
  EXPECT_NEAR(two.segment(1).integrated, -20.0 - 6.02, 0.1);
  // Both halves pass the relative gate: the whole is their mean power.
  EXPECT_NEAR(two.integratedOverAll(), -20.0 + 10 * std::log10(0.625), 0.1);
  const std::vector<double> m = mix::momentaryLoudness(s.data(), frames, mix::kRate / 2);
  EXPECT_NEAR(m.back(), -20.0, 0.1);
}

TEST(MixAnalysis, MedianOfOddAndEvenCounts) {
  EXPECT_EQ(mix::median({3, 1, 2}), 2);
  EXPECT_EQ(mix::median({4, 1, 2, 3}), 2.5);
  EXPECT_EQ(mix::median({}), 0);
}

}  // namespace
