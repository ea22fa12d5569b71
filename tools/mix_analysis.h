// mix_analysis.h: the measurements of the mix report (demotool mix).
//
// Signals are 16-bit interleaved stereo renders of the song (or of one
// instrument alone), read as values in [-1, 1) (sample / 32768). Levels are in
// dB of mean-square power relative to a full-scale square wave, so a sine of
// peak amplitude A reads 20 log10(A / sqrt 2) (a full-scale sine: -3.01 dB).
// Loudness and true peak come from libebur128 (EBU R128 / ITU-R BS.1770),
// spectra from FFTW's real-input transforms.
//
// Terms: a tick is 1890 frames, a beat 8 ticks (15120 frames); the spectrum
// of a tick is taken over a Hann window of two ticks centred on it, both
// channels' powers averaged.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "synth/song_time.h"

namespace mix {

// The song's units, from the time module.
constexpr int kRate = songtime::kFramesPerSecond;
constexpr int kTickFrames = songtime::kFramesPerTick;
constexpr int kBeatFrames = songtime::kFramesPerBeat;

// Mean-square power of x[0..n) between lo and hi Hz (lo <= f < hi): a Hann
// window, zero padding to a power of two of at least 4096, the one-sided bins
// in the band, scaled so that a sine well inside the band reads A^2 / 2.
double bandPower(const float* x, int n, double lo, double hi);

// Power to dB (10 log10), with a floor of -200 dB for silence.
double toDb(double power);

// Median of the values (0 for none); the input is copied.
double median(std::vector<double> values);

// A frequency band with a name, for the tables and the plot.
struct Band {
  const char* name;
  double lo, hi;
};
// The named bands of the stem table.
const std::vector<Band>& namedBands();
// Third-octave bands, centres 1000 * 10^(k/10) Hz from 25 Hz to 20 kHz.
const std::vector<Band>& thirdOctaveBands();

// Per-tick band powers of a stereo render: for every tick of the song, the
// power in each band (both channels averaged). `bands` are looked up on the
// spectrum bins of a 4096-point transform of a 3780-frame Hann window.
struct TickBands {
  int ticks = 0;
  int bandCount = 0;
  std::vector<double> power;  // ticks * bandCount, tick-major
  double at(int tick, int band) const { return power[static_cast<size_t>(tick) * bandCount + band]; }
  // Mean power of a band over ticks [from, to).
  double mean(int band, int from, int to) const;
};
TickBands tickBands(const int16_t* stereo, int frames, const std::vector<Band>& bands);

// Mean of (L + R) / 2 over frames [from, to), as a fraction of full scale.
double dcOffset(const int16_t* stereo, int from, int to);
// Samples at full scale (|v| >= 32767), both channels.
long clippedSamples(const int16_t* stereo, int frames);
// Sum of squares of both channels over frames [from, to), values in [-1, 1).
double energy(const int16_t* stereo, int from, int to);

// EBU R128 loudness of frames [from, to) of a stereo render: integrated
// loudness (LUFS, -inf for silence) and true peak (dBTP), one meter per
// segment; `integratedOver` gives the integrated loudness of several
// segments together (gating over all their blocks).
struct Loudness {
  double integrated;  // LUFS
  double truePeak;    // dBTP, over both channels
};
class LoudnessMeter {
 public:
  // Segments as frame boundaries: segment i is [bounds[i], bounds[i + 1]).
  LoudnessMeter(const int16_t* stereo, const std::vector<int>& bounds);
  ~LoudnessMeter();
  LoudnessMeter(const LoudnessMeter&) = delete;
  LoudnessMeter& operator=(const LoudnessMeter&) = delete;
  Loudness segment(int i) const;
  double integratedOverAll() const;
  double truePeakOverAll() const;

 private:
  std::vector<void*> states_;  // ebur128_state*
};

// Momentary loudness (400 ms window, LUFS) at the end of each step of
// `stepFrames` frames through the render.
std::vector<double> momentaryLoudness(const int16_t* stereo, int frames, int stepFrames);

}  // namespace mix
