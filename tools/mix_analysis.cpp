// mix_analysis.cpp: spectra, bands, DC, clipping and the libebur128 meters
// of the mix report.
#include "tools/mix_analysis.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "tools/pixel_font.h"

namespace mix {

namespace {

constexpr double kPi = 3.14159265358979323846;

int powerOfTwoAtLeast(int n) {
  int size = 1;
  while (size < n) size *= 2;
  return size;
}

// Sum of the one-sided bin powers of a transform of `size` points whose bins
// lie in [lo, hi).
double sumBins(const std::vector<double>& spectrum, int size, double lo, double hi) {
  const double binHz = static_cast<double>(kRate) / size;
  const int first = std::max(1, static_cast<int>(std::ceil(lo / binHz)));
  const int last = std::min(size / 2, static_cast<int>(std::ceil(hi / binHz)) - 1);
  double sum = 0.0;
  for (int k = first; k <= last; ++k) {
    const double re = spectrum[2 * k], im = spectrum[2 * k + 1];
    sum += re * re + im * im;
  }
  return sum;
}

double hann(int i, int n) { return 0.5 - 0.5 * std::cos(2.0 * kPi * (i + 0.5) / n); }

}  // namespace

void fft(std::vector<double>& data) {
  const size_t n = data.size() / 2;
  if (n == 0 || (n & (n - 1)) != 0) throw std::invalid_argument("fft size must be a power of two");
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) {
      std::swap(data[2 * i], data[2 * j]);
      std::swap(data[2 * i + 1], data[2 * j + 1]);
    }
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const double angle = -2.0 * kPi / static_cast<double>(len);
    for (size_t k = 0; k < len / 2; ++k) {
      // Twiddles computed directly, not by recurrence, to keep them exact to
      // a rounding for large transforms.
      const double wr = std::cos(angle * static_cast<double>(k)), wi = std::sin(angle * static_cast<double>(k));
      for (size_t i = k; i < n; i += len) {
        const size_t j = i + len / 2;
        const double xr = data[2 * j] * wr - data[2 * j + 1] * wi;
        const double xi = data[2 * j] * wi + data[2 * j + 1] * wr;
        data[2 * j] = data[2 * i] - xr;
        data[2 * j + 1] = data[2 * i + 1] - xi;
        data[2 * i] += xr;
        data[2 * i + 1] += xi;
      }
    }
  }
}

double bandPower(const float* x, int n, double lo, double hi) {
  if (n <= 0) return 0.0;
  const int size = powerOfTwoAtLeast(std::max(n, 4096));
  std::vector<double> data(2 * static_cast<size_t>(size), 0.0);
  double windowPower = 0.0;
  for (int i = 0; i < n; ++i) {
    const double w = hann(i, n);
    data[2 * i] = x[i] * w;
    windowPower += w * w;
  }
  fft(data);
  // Parseval: sum |X|^2 over all bins = size * sum (x w)^2; the one-sided
  // band counts each bin twice; dividing by sum w^2 undoes the window.
  return 2.0 * sumBins(data, size, lo, hi) / (static_cast<double>(size) * windowPower);
}

double toDb(double power) { return power > 1e-20 ? 10.0 * std::log10(power) : -200.0; }

double median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t m = values.size() / 2;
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
    for (int k = -16; k <= 13; ++k) {
      const double centre = 1000.0 * std::pow(10.0, k / 10.0);
      out.push_back({names[k + 16], centre * std::pow(10.0, -0.05), std::min(centre * std::pow(10.0, 0.05), 22050.0)});
    }
    return out;
  }();
  return bands;
}

double TickBands::mean(int band, int from, int to) const {
  from = std::max(from, 0);
  to = std::min(to, ticks);
  if (to <= from) return 0.0;
  double sum = 0.0;
  for (int t = from; t < to; ++t) sum += at(t, band);
  return sum / (to - from);
}

TickBands tickBands(const int16_t* stereo, int frames, const std::vector<Band>& bands) {
  constexpr int kWindow = 2 * kTickFrames, kSize = 4096;
  TickBands out;
  out.ticks = (frames + kTickFrames - 1) / kTickFrames;
  out.bandCount = static_cast<int>(bands.size());
  out.power.assign(static_cast<size_t>(out.ticks) * out.bandCount, 0.0);
  std::vector<double> window(kWindow);
  double windowPower = 0.0;
  for (int i = 0; i < kWindow; ++i) {
    window[i] = hann(i, kWindow);
    windowPower += window[i] * window[i];
  }
  const double scale = 2.0 / (static_cast<double>(kSize) * windowPower) / 2.0;  // two channels averaged
  std::vector<double> data(2 * kSize);
  for (int t = 0; t < out.ticks; ++t) {
    const int start = t * kTickFrames - kTickFrames / 2;  // centred on the tick
    for (int c = 0; c < 2; ++c) {
      std::fill(data.begin(), data.end(), 0.0);
      for (int i = 0; i < kWindow; ++i) {
        const int f = start + i;
        if (f >= 0 && f < frames) data[2 * i] = stereo[2 * f + c] / 32768.0 * window[i];
      }
      fft(data);
      for (int b = 0; b < out.bandCount; ++b)
        out.power[static_cast<size_t>(t) * out.bandCount + b] += scale * sumBins(data, kSize, bands[b].lo, bands[b].hi);
    }
  }
  return out;
}

double dcOffset(const int16_t* stereo, int from, int to) {
  if (to <= from) return 0.0;
  double sum = 0.0;
  for (int f = from; f < to; ++f) sum += stereo[2 * f] + stereo[2 * f + 1];
  return sum / (2.0 * 32768.0 * (to - from));
}

long clippedSamples(const int16_t* stereo, int frames) {
  long count = 0;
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
  ebur128_loudness_global_multiple(reinterpret_cast<ebur128_state**>(const_cast<void**>(states_.data())),
                                   states_.size(), &lufs);
  return lufs;
}

double LoudnessMeter::truePeakOverAll() const {
  double peak = -200.0;
  for (size_t i = 0; i < states_.size(); ++i) peak = std::max(peak, segment(static_cast<int>(i)).truePeak);
  return peak;
}

std::vector<double> momentaryLoudness(const int16_t* stereo, int frames, int stepFrames) {
  ebur128_state* st = ebur128_init(2, kRate, EBUR128_MODE_M);
  if (!st) throw std::runtime_error("libebur128 could not start a meter");
  std::vector<double> out;
  for (int f = 0; f < frames; f += stepFrames) {
    ebur128_add_frames_short(st, stereo + 2L * f, static_cast<size_t>(std::min(stepFrames, frames - f)));
    double m = -HUGE_VAL;
    ebur128_loudness_momentary(st, &m);
    out.push_back(m);
  }
  ebur128_destroy(&st);
  return out;
}

void Image::set(int x, int y, uint8_t r, uint8_t g, uint8_t b) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
  p[0] = r;
  p[1] = g;
  p[2] = b;
}

void Image::fill(int x0, int y0, int x1, int y1, uint8_t r, uint8_t g, uint8_t b) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) set(x, y, r, g, b);
}

void Image::text(int x, int y, const std::string& s, int scale, uint8_t r, uint8_t g, uint8_t b) {
  pixelfont::drawText(rgb.data(), width, height, x, y, s, scale, r, g, b);
}

}  // namespace mix
