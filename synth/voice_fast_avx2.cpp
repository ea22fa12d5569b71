// voice_fast_avx2.cpp: the voice kernel with 4 doubles per vector (AVX2 for
// the cross-lane permute; no FMA is enabled, none could be used anyway).
#include <immintrin.h>

#include "synth/voice_fast_job.h"

#pragma GCC push_options
#pragma GCC target("avx2")

namespace synth::voicefast {

namespace {

struct Avx2Lanes {
  static constexpr int W = 4;
  // 16 vector registers on x86-64, 8 on i686.
  static constexpr int kUnitBlocks = sizeof(void*) == 8 ? 3 : 1;
  static constexpr int kGlideBlocks = sizeof(void*) == 8 ? 2 : 1;
  using Vec = __m256d;
  static Vec load(const double* p) { return _mm256_load_pd(p); }
  static void store(double* p, Vec v) { _mm256_store_pd(p, v); }
  static Vec set1(double x) { return _mm256_set1_pd(x); }
  static Vec add(Vec a, Vec b) { return _mm256_add_pd(a, b); }
  static Vec sub(Vec a, Vec b) { return _mm256_sub_pd(a, b); }
  static Vec mul(Vec a, Vec b) { return _mm256_mul_pd(a, b); }
  static Vec min(Vec a, Vec b) { return _mm256_min_pd(a, b); }
  static Vec max(Vec a, Vec b) { return _mm256_max_pd(a, b); }
  // [t3, t0, t1, t2]: the shifted sums with the outgoing one in lane 0.
  static Vec rotate(Vec t) { return _mm256_permute4x64_pd(t, 0x93); }
  static Vec shiftIn(Vec t, Vec prev) { return _mm256_blend_pd(rotate(t), rotate(prev), 1); }
  static Vec shiftInScalar(Vec t, const double* p) { return _mm256_blend_pd(rotate(t), _mm256_broadcast_sd(p), 1); }
  static void storeLast(double* p, Vec t) { _mm_storeh_pd(p, _mm256_extractf128_pd(t, 1)); }
};

#include "synth/voice_fast_kernel.h"

}  // namespace

void runAvx2(const Job& job) { runWith<Avx2Lanes>(job); }

}  // namespace synth::voicefast

#pragma GCC pop_options
