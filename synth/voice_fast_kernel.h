// voice_fast_kernel.h: the skewed lane pipeline of the fast voice kernels,
// written once over a lane-type V and included by each instruction-set file
// inside an anonymous namespace after its target pragma (so every copy is
// compiled for its own instruction set and stays private to its file).
//
// V provides: W (doubles per vector), Vec, kUnitBlocks and kGlideBlocks
// (vectors per block), load, set1, add, sub, mul, min, max, and
//   shiftIn(t, prev)        lane 0 = prev[W-1], lane i = t[i-1]
//   shiftInScalar(t, p)     lane 0 = *p,        lane i = t[i-1]
//   storeLast(p, t)         *p = t[W-1]
// min and max must be the x86 forms: min(a, b) = a < b ? a : b,
// max(a, b) = a > b ? a : b, the operand order of the literal clamp.
//
// Geometry. The contributing partials are cut into blocks of WM = W*M lanes
// (the last one padded with silent partials). Block b, lane L, at its step
// tau works on frame tau - L - b*(WM - 1). A step adds lane L's contribution
// to the frame sum the lane holds, then passes each sum one lane up; lane 0
// takes its sum from the step buffer, which the previous block wrote at the
// same step (the sum of the same frame over all earlier partials), and the
// last lane writes its sum back into the buffer in place. After the last
// block, buffer entry tau holds the complete sum of frame tau - D, with
// D = blocks*(WM - 1). Steps run in chunks of kChunkSteps, block after block,
// so the buffer and a block's state stay in cache.
//
// Lanes whose frame is still negative must not move (the first WM - 1 steps
// of a block): those steps run lane by lane in scalar code with the same
// arithmetic. Lanes past the end of the voice move on harmlessly: their sums
// belong to frames that are never written out.

enum BlockField { kRotRe, kRotIm, kPhRe, kPhIm, kGainA, kGainB, kSum };

template <class V, int M, GainMode mode>
struct LaneBlock {
  static constexpr int W = V::W;
  static constexpr int WM = W * M;
  using Vec = typename V::Vec;

  // One step of a block in its first WM - 1 steps: lanes below `moving` advance.
  static void scalarStep(double* block, double* slot, int moving, double dA, double dB, double one) {
    const double* rr = block + kRotRe * WM;
    const double* ri = block + kRotIm * WM;
    double* pr = block + kPhRe * WM;
    double* pi = block + kPhIm * WM;
    double* ga = block + kGainA * WM;
    double* gb = block + kGainB * WM;
    double* t = block + kSum * WM;
    for (int lane = WM - 1; lane >= 0; --lane) {
      const double s = lane == 0 ? *slot : t[lane - 1];
      if (lane >= moving) {
        t[lane] = s;
        continue;
      }
      const double re = pr[lane] * rr[lane] - pi[lane] * ri[lane];
      const double im = pr[lane] * ri[lane] + pi[lane] * rr[lane];
      pr[lane] = re;
      pi[lane] = im;
      double c = re;
      if (mode == GainMode::Static) c = re * ga[lane];
      if (mode == GainMode::Glide) {
        double g = ga[lane] < gb[lane] ? ga[lane] : gb[lane];
        g = g > 0.0 ? g : 0.0;
        g = g < one ? g : one;
        c = re * g;
        ga[lane] += dA;
        gb[lane] += dB;
      }
      t[lane] = s + c;
    }
    *slot = t[WM - 1];
  }

  // Steps whose lanes all move: buffer entries [from, to).
  static void steadySteps(double* block, double* buf, int from, int to, double dA, double dB, double one) {
    const double* rr = block + kRotRe * WM;
    const double* ri = block + kRotIm * WM;
    const double* gs = block + kGainA * WM;
    Vec pr[M], pi[M], ga[M], gb[M], t[M];
#pragma GCC unroll 8
    for (int k = 0; k < M; ++k) {
      pr[k] = V::load(block + kPhRe * WM + k * W);
      pi[k] = V::load(block + kPhIm * WM + k * W);
      t[k] = V::load(block + kSum * WM + k * W);
      if (mode == GainMode::Glide) {
        ga[k] = V::load(block + kGainA * WM + k * W);
        gb[k] = V::load(block + kGainB * WM + k * W);
      }
    }
    const Vec vdA = V::set1(dA), vdB = V::set1(dB), vzero = V::set1(0.0), vone = V::set1(one);
    for (int i = from; i < to; ++i) {
      // Highest vector first, so each shift still sees the previous step's sums.
#pragma GCC unroll 8
      for (int k = M - 1; k >= 0; --k) {
        const Vec s = k == 0 ? V::shiftInScalar(t[0], buf + i) : V::shiftIn(t[k], t[k - 1]);
        const Vec zr = V::load(rr + k * W), zi = V::load(ri + k * W);
        const Vec re = V::sub(V::mul(pr[k], zr), V::mul(pi[k], zi));
        const Vec im = V::add(V::mul(pr[k], zi), V::mul(pi[k], zr));
        pr[k] = re;
        pi[k] = im;
        Vec c = re;
        if (mode == GainMode::Static) c = V::mul(re, V::load(gs + k * W));
        if (mode == GainMode::Glide) {
          const Vec g = V::min(V::max(V::min(ga[k], gb[k]), vzero), vone);
          c = V::mul(re, g);
          ga[k] = V::add(ga[k], vdA);
          gb[k] = V::add(gb[k], vdB);
        }
        t[k] = V::add(s, c);
      }
      V::storeLast(buf + i, t[M - 1]);
    }
#pragma GCC unroll 8
    for (int k = 0; k < M; ++k) {
      V::store(block + kPhRe * WM + k * W, pr[k]);
      V::store(block + kPhIm * WM + k * W, pi[k]);
      V::store(block + kSum * WM + k * W, t[k]);
      if (mode == GainMode::Glide) {
        V::store(block + kGainA * WM + k * W, ga[k]);
        V::store(block + kGainB * WM + k * W, gb[k]);
      }
    }
  }

  static void run(const Job& job) {
    const int blocks = (job.activeCount + WM - 1) / WM;
    double* blockBase = job.workspace;
    // Pack the contributing partials block by block, field by field; pad
    // with silent partials (all zero: they add +0 at the end of each sum).
    for (int b = 0; b < blocks; ++b) {
      double* block = blockBase + static_cast<size_t>(b) * kBlockFields * WM;
      for (int lane = 0; lane < WM; ++lane) {
        const int n = b * WM + lane;
        Partial p{};
        double gain = 0.0;
        if (n < job.activeCount) {
          p = job.table[job.active[n]];
          if (mode == GainMode::Static) gain = job.gain[job.active[n]];
        }
        block[kRotRe * WM + lane] = p.rotatorRe;
        block[kRotIm * WM + lane] = p.rotatorIm;
        block[kPhRe * WM + lane] = p.phasorRe;
        block[kPhIm * WM + lane] = p.phasorIm;
        block[kGainA * WM + lane] = mode == GainMode::Static ? gain : p.gainA;
        block[kGainB * WM + lane] = p.gainB;
        block[kSum * WM + lane] = 0.0;
      }
    }
    // The step buffer, 8 doubles in from a 64-byte boundary (storeLast may
    // address a full vector ending at its entry).
    double* buf = blockBase + static_cast<size_t>(blocks) * kBlockFields * WM + 8;
    const int lag = blocks * (WM - 1);
    const int steps = job.frames + lag;
    for (int c = 0; c < steps; c += kChunkSteps) {
      const int n = steps - c < kChunkSteps ? steps - c : kChunkSteps;
      for (int i = 0; i < n; ++i) buf[i] = 0.0;  // the sum before the first partial
      for (int b = 0; b < blocks; ++b) {
        const int start = b * (WM - 1);         // the step where lane 0 meets frame 0
        if (start >= c + n) break;              // this block and the later ones have not begun
        const int end = start + WM - 1 + job.frames;  // after this, no lane has a frame left
        const int lo = c > start ? c : start;
        const int hi = c + n < end ? c + n : end;
        if (lo >= hi) continue;
        double* block = blockBase + static_cast<size_t>(b) * kBlockFields * WM;
        const int ramp = hi < start + WM - 1 ? hi : start + WM - 1;
        for (int tau = lo; tau < ramp; ++tau)
          scalarStep(block, buf + (tau - c), tau - start + 1, job.dA, job.dB, job.one);
        const int from = lo > ramp ? lo : ramp;
        if (from < hi) steadySteps(block, buf, from - c, hi - c, job.dA, job.dB, job.one);
      }
      for (int i = 0; i < n; ++i) {
        const int frame = c + i - lag;
        if (frame < 0 || frame >= job.frames) continue;
        const double v = normalise(buf[i], job.saturation, job.partialCount);
        if (job.bothHalves) {
          job.out[2 * static_cast<size_t>(frame)] = v;
          job.out[2 * static_cast<size_t>(frame) + 1] = v;
        } else {
          job.out[frame] = v;
        }
      }
    }
  }
};

template <class V>
void runWith(const Job& job) {
  switch (job.mode) {
    case GainMode::Unit: LaneBlock<V, V::kUnitBlocks, GainMode::Unit>::run(job); break;
    case GainMode::Static: LaneBlock<V, V::kUnitBlocks, GainMode::Static>::run(job); break;
    case GainMode::Glide: LaneBlock<V, V::kGlideBlocks, GainMode::Glide>::run(job); break;
  }
}
