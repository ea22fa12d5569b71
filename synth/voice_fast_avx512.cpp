// voice_fast_avx512.cpp: the voice kernel with 8 doubles per vector.
// Only AVX-512 Foundation instructions; runs only where cpuFeatures() says so.
#include <immintrin.h>

#include "synth/voice_fast_job.h"

#pragma GCC push_options
#pragma GCC target("avx512f")
// GCC 12's intrinsics seed some results with _mm512_undefined_*(), which
// -Wmaybe-uninitialized reports at every use.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace synth::voicefast {

namespace {

struct Avx512Lanes {
  static constexpr int W = 8;
  // 32 vector registers on x86-64: four vectors of oscillators per block
  // (three when the gains glide); 8 registers on i686 leave room for one.
  static constexpr int kUnitBlocks = sizeof(void*) == 8 ? 4 : 1;
  static constexpr int kGlideBlocks = sizeof(void*) == 8 ? 3 : 1;
  using Vec = __m512d;
  static Vec load(const double* p) { return _mm512_load_pd(p); }
  static void store(double* p, Vec v) { _mm512_store_pd(p, v); }
  static Vec set1(double x) { return _mm512_set1_pd(x); }
  static Vec add(Vec a, Vec b) { return _mm512_add_pd(a, b); }
  static Vec sub(Vec a, Vec b) { return _mm512_sub_pd(a, b); }
  static Vec mul(Vec a, Vec b) { return _mm512_mul_pd(a, b); }
  static Vec min(Vec a, Vec b) { return _mm512_min_pd(a, b); }
  static Vec max(Vec a, Vec b) { return _mm512_max_pd(a, b); }
  // valignq of (t : prev) by 7 lanes: [prev7, t0, ..., t6].
  static Vec shiftIn(Vec t, Vec prev) {
    return _mm512_castsi512_pd(_mm512_alignr_epi64(_mm512_castpd_si512(t), _mm512_castpd_si512(prev), 7));
  }
  static Vec shiftInScalar(Vec t, const double* p) { return shiftIn(t, _mm512_set1_pd(*p)); }
  // A store of lane 7 alone, addressed as the vector that ends at p.
  static void storeLast(double* p, Vec t) { _mm512_mask_storeu_pd(p - 7, 0x80, t); }
};

#include "synth/voice_fast_kernel.h"

}  // namespace

void runAvx512(const Job& job) { runWith<Avx512Lanes>(job); }

}  // namespace synth::voicefast

#pragma GCC diagnostic pop
#pragma GCC pop_options
