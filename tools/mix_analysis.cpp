// mix_analysis.cpp: spectra (FFTW), bands, DC, clipping and the libebur128
// meters of the mix report.
#include "tools/mix_analysis.h"

#include <ebur128.h>
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>

namespace mix {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Doubles from 1 until it reaches n, e.g. 5000 gives 8192 and 4096 stays 4096; n <= 1 gives 1.
int powerOfTwoAtLeast(int n) {
  int size = 1;
  while (size < n) size *= 2;
  return size;
}

// A real-input transform of `size` points through FFTW: its buffers and plan
// are made once per size and reused by every spectrum of that size (the
// report takes over a hundred thousand). Not for concurrent use.
class RealTransform {
 public:
  // FFTW_ESTIMATE plans without trial transforms, so planning is quick and leaves the buffers
  // alone. The output holds size / 2 + 1 complex bins. A failed allocation or plan throws.
  explicit RealTransform(int size)
      : size_(size),
        in_(fftw_alloc_real(size_t(size))),
        out_(fftw_alloc_complex(size_t(size) / 2 + 1)),
        plan_(fftw_plan_dft_r2c_1d(size, in_, out_, FFTW_ESTIMATE)) {
    if (!in_ || !out_ || !plan_) throw std::runtime_error("FFTW could not plan a transform");
  }
  // The plan refers to both buffers, so it is destroyed first.
  ~RealTransform() {
    fftw_destroy_plan(plan_);
    fftw_free(out_);
    fftw_free(in_);
  }
  RealTransform(const RealTransform&) = delete;
  RealTransform& operator=(const RealTransform&) = delete;

  int size() const { return size_; }
  double* input() { return in_; }
  // Bins 0 to size / 2 of the unnormalised transform of input().
  const fftw_complex* run() {
    fftw_execute(plan_);
    return out_;
  }

  // Transforms live until the program ends, one per size. plans[size] inserts a null entry first;
  // if construction throws, the entry stays null and the next call tries again.
  static RealTransform& of(int size) {
    static std::map<int, std::unique_ptr<RealTransform>> plans;
    std::unique_ptr<RealTransform>& t = plans[size];
    if (!t) t = std::make_unique<RealTransform>(size);
    return *t;
  }

 private:
  int size_;
  double* in_;
  fftw_complex* out_;
  fftw_plan plan_;
};

// Sum of the one-sided bin powers of a transform of `size` points whose bins
// lie in [lo, hi).
double sumBins(const fftw_complex* spectrum, int size, double lo, double hi) {
  // Takes bins whose frequency k * binHz lies in [lo, hi). Bin 0 (DC) is skipped, and the top is
  // capped at the Nyquist bin size / 2. Example with binHz 10, lo 25 and hi 60: first = 3, last =
  // ceil(6) - 1 = 5, so 30, 40 and 50 Hz are summed and 60 Hz is left out.
  const double binHz = static_cast<double>(kRate) / size;
  const int first = std::max(1, static_cast<int>(std::ceil(lo / binHz)));
  const int last = std::min(size / 2, static_cast<int>(std::ceil(hi / binHz)) - 1);
  double sum = 0.0;
  for (int k = first; k <= last; ++k) sum += spectrum[k][0] * spectrum[k][0] + spectrum[k][1] * spectrum[k][1];
  return sum;
}

// Sampled at (i + 0.5) / n, so even the end weights are small but nonzero.
double hann(int i, int n) { return 0.5 - 0.5 * std::cos(2.0 * kPi * (i + 0.5) / n); }

}  // namespace

double bandPower(const float* x, int n, double lo, double hi) {
  if (n <= 0) return 0.0;
  // Uses at least 4096 points, so short signals still get fine bins. The samples after n stay zero
  // as padding; e.g. n = 3000 uses 4096 points and n = 5000 uses 8192.
  RealTransform& transform = RealTransform::of(powerOfTwoAtLeast(std::max(n, 4096)));
  const int size = transform.size();
  double* data = transform.input();
  std::fill(data, data + size, 0.0);
  double windowPower = 0.0;
  for (int i = 0; i < n; ++i) {
    const double w = hann(i, n);
    data[i] = x[i] * w;
    windowPower += w * w;
  }
  // Parseval: sum |X|^2 over all bins = size * sum (x w)^2; the one-sided
  // band counts each bin twice; dividing by sum w^2 undoes the window.
  return 2.0 * sumBins(transform.run(), size, lo, hi) / (static_cast<double>(size) * windowPower);
}

// Powers at or below 1e-20 (-200 dB) all read -200, which also keeps log10 away from zero.
double toDb(double power) { return power > 1e-20 ? 10.0 * std::log10(power) : -200.0; }

double median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t m = values.size() / 2;
  // An even count averages the middle pair, e.g. {4, 1, 3, 2} sorts to 1, 2, 3, 4 and gives 2.5.
  return values.size() % 2 ? values[m] : 0.5 * (values[m - 1] + values[m]);
}

const std::vector<Band>& namedBands() {
  static const std::vector<Band> bands = {
      {"sub", 20, 60}, {"bass", 60, 250}, {"mid", 250, 2000}, {"presence", 2000, 6000}, {"air", 6000, 22050}};
  return bands;
}

const std::vector<Band>& thirdOctaveBands() {
  static const std::vector<Band> bands = [] {
    static const char* names[] = {"25",   "31",   "40",   "50",   "63",   "80",  "100", "125",
                                  "160",  "200",  "250",  "315",  "400",  "500", "630", "800",
                                  "1k",   "1.25k", "1.6k", "2k",  "2.5k", "3.15k", "4k", "5k",
                                  "6.3k", "8k",   "10k",  "12.5k", "16k", "20k"};
    std::vector<Band> out;
    // k from -16 to 13 gives 30 centres, one per name, from 25.1 Hz up to 19953 Hz. The edges sit
    // at centre * 10^(±0.05), so neighbouring bands meet exactly; e.g. k = 0 spans 891 to 1122 Hz.
    // The top edge is capped at 22050.
    for (int k = -16; k <= 13; ++k) {
      const double centre = 1000.0 * std::pow(10.0, k / 10.0);
      out.push_back({names[k + 16], centre * std::pow(10.0, -0.05), std::min(centre * std::pow(10.0, 0.05), 22050.0)});
    }
    return out;
  }();
  return bands;
}

double TickBands::mean(int band, int from, int to) const {
  // The range is clamped to [0, ticks), and an empty range gives 0.
  from = std::max(from, 0);
  to = std::min(to, ticks);
  if (to <= from) return 0.0;
  double sum = 0.0;
  for (int t = from; t < to; ++t) sum += at(t, band);
  return sum / (to - from);
}

TickBands tickBands(const int16_t* stereo, int frames, const std::vector<Band>& bands) {
  // The two-tick window (3780 frames) fits inside the 4096-point transform, with zero padding
  // after it.
  constexpr int kWindow = 2 * kTickFrames, kSize = 4096;
  TickBands out;
  // Rounds up, so a partial last tick gets its own row.
  out.ticks = (frames + kTickFrames - 1) / kTickFrames;
  out.bandCount = static_cast<int>(bands.size());
  out.power.assign(static_cast<size_t>(out.ticks) * out.bandCount, 0.0);
  std::vector<double> window(kWindow);
  double windowPower = 0.0;
  for (int i = 0; i < kWindow; ++i) {
    window[i] = hann(i, kWindow);
    windowPower += window[i] * window[i];
  }
  // The same Parseval scaling as bandPower, halved because both channels are added into one sum.
  const double scale = 2.0 / (static_cast<double>(kSize) * windowPower) / 2.0;  // two channels averaged
  RealTransform& transform = RealTransform::of(kSize);
  double* data = transform.input();
  for (int t = 0; t < out.ticks; ++t) {
    // The window spans [t*T - T/2, t*T + 3T/2) for tick length T, so its centre is the middle of
    // tick t. For tick 0 it starts at -945, and frames before 0 stay zero.
    const int start = t * kTickFrames - kTickFrames / 2;  // centred on the tick
    for (int c = 0; c < 2; ++c) {
      std::fill(data, data + kSize, 0.0);
      for (int i = 0; i < kWindow; ++i) {
        const int f = start + i;
        if (f >= 0 && f < frames) data[i] = stereo[2 * f + c] / 32768.0 * window[i];
      }
      const fftw_complex* spectrum = transform.run();
      for (int b = 0; b < out.bandCount; ++b)
        out.power[static_cast<size_t>(t) * out.bandCount + b] += scale * sumBins(spectrum, kSize, bands[b].lo, bands[b].hi);
    }
  }
  return out;
}

double dcOffset(const int16_t* stereo, int from, int to) {
  if (to <= from) return 0.0;
  double sum = 0.0;
  for (int f = from; f < to; ++f) sum += stereo[2 * f] + stereo[2 * f + 1];
  // Both channels are summed, so the divisor counts 2 samples per frame and scales by 32768 to
  // full scale.
  return sum / (2.0 * 32768.0 * (to - from));
}

long clippedSamples(const int16_t* stereo, int frames) {
  long count = 0;
  // -32768 also counts, since it is <= -32767.
  for (long i = 0; i < 2L * frames; ++i) count += stereo[i] >= 32767 || stereo[i] <= -32767;
  return count;
}

double energy(const int16_t* stereo, int from, int to) {
  double sum = 0.0;
  for (long i = 2L * from; i < 2L * to; ++i) {
    const double v = stereo[i] / 32768.0;
    sum += v * v;
  }
  return sum;
}

// One meter per segment, with integrated loudness and true peak enabled. Frames are fed in chunks
// of at most 65536; fewer than two bounds give no segments.
LoudnessMeter::LoudnessMeter(const int16_t* stereo, const std::vector<int>& bounds) {
  for (size_t i = 0; i + 1 < bounds.size(); ++i) {
    ebur128_state* st = ebur128_init(2, kRate, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    if (!st) throw std::runtime_error("libebur128 could not start a meter");
    states_.push_back(st);
    constexpr int kChunk = 1 << 16;
    for (int f = bounds[i]; f < bounds[i + 1]; f += kChunk)
      ebur128_add_frames_short(st, stereo + 2L * f, static_cast<size_t>(std::min(kChunk, bounds[i + 1] - f)));
  }
}

LoudnessMeter::~LoudnessMeter() {
  for (void* s : states_) {
    ebur128_state* st = static_cast<ebur128_state*>(s);
    ebur128_destroy(&st);
  }
}

// at() throws std::out_of_range for a bad index. The true peak is the larger linear peak of the
// two channels in dB, and a zero peak gives -200.
Loudness LoudnessMeter::segment(int i) const {
  ebur128_state* st = static_cast<ebur128_state*>(states_.at(i));
  Loudness out{};
  ebur128_loudness_global(st, &out.integrated);
  double peak = 0.0;
  for (unsigned c = 0; c < 2; ++c) {
    double p = 0.0;
    ebur128_true_peak(st, c, &p);
    peak = std::max(peak, p);
  }
  out.truePeak = peak > 0.0 ? 20.0 * std::log10(peak) : -200.0;
  return out;
}

double LoudnessMeter::integratedOverAll() const {
  double lufs = 0.0;
  // The library gates over the blocks of all segments together, so the result is not an average of
  // the segment loudnesses. The cast reads the stored void* array as the state array the library
  // takes.
  ebur128_loudness_global_multiple(reinterpret_cast<ebur128_state**>(const_cast<void**>(states_.data())),
                                   states_.size(), &lufs);
  return lufs;
}

double LoudnessMeter::truePeakOverAll() const {
  // Starts at -200, so with no segments the result is -200.
  double peak = -200.0;
  for (size_t i = 0; i < states_.size(); ++i) peak = std::max(peak, segment(static_cast<int>(i)).truePeak);
  return peak;
}

std::vector<double> momentaryLoudness(const int16_t* stereo, int frames, int stepFrames) {
  ebur128_state* st = ebur128_init(2, kRate, EBUR128_MODE_M);
  if (!st) throw std::runtime_error("libebur128 could not start a meter");
  std::vector<double> out;
  // Each step adds up to stepFrames frames, with the last step possibly shorter, then reads the
  // 400 ms loudness ending there. If the read fails, m stays at -HUGE_VAL.
  for (int f = 0; f < frames; f += stepFrames) {
    ebur128_add_frames_short(st, stereo + 2L * f, static_cast<size_t>(std::min(stepFrames, frames - f)));
    double m = -HUGE_VAL;
    ebur128_loudness_momentary(st, &m);
    out.push_back(m);
  }
  ebur128_destroy(&st);
  return out;
}

}  // namespace mix
