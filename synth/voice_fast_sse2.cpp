// voice_fast_sse2.cpp: the voice kernel with 2 doubles per vector, the floor
// of both builds.
#include <emmintrin.h>

#include "synth/voice_fast_job.h"

#pragma GCC push_options
#pragma GCC target("sse2")

namespace synth::voicefast {

namespace {

// Lane policy for the shared kernel included below: two doubles per __m128d, with the block counts
// set to 4 and 2 on 64-bit pointer builds and 1 otherwise.
struct Sse2Lanes {
  static constexpr int W = 2;
  static constexpr int kUnitBlocks = sizeof(void*) == 8 ? 4 : 1;
  static constexpr int kGlideBlocks = sizeof(void*) == 8 ? 2 : 1;
  using Vec = __m128d;
  // _mm_load_pd and _mm_store_pd require p to be 16-byte aligned.
  static Vec load(const double* p) { return _mm_load_pd(p); }
  static void store(double* p, Vec v) { _mm_store_pd(p, v); }
  static Vec set1(double x) { return _mm_set1_pd(x); }
  static Vec add(Vec a, Vec b) { return _mm_add_pd(a, b); }
  static Vec sub(Vec a, Vec b) { return _mm_sub_pd(a, b); }
  static Vec mul(Vec a, Vec b) { return _mm_mul_pd(a, b); }
  static Vec min(Vec a, Vec b) { return _mm_min_pd(a, b); }
  static Vec max(Vec a, Vec b) { return _mm_max_pd(a, b); }
  // With prev = [a, b] and t = [c, d] this gives [b, c], which moves the vector up one lane and
  // brings in prev's last element.
  static Vec shiftIn(Vec t, Vec prev) { return _mm_shuffle_pd(prev, t, 1); }  // [prev1, t0]
  // The same shift, with the earlier element read from p, which needs no alignment.
  static Vec shiftInScalar(Vec t, const double* p) { return _mm_unpacklo_pd(_mm_load_sd(p), t); }
  static void storeLast(double* p, Vec t) { _mm_storeh_pd(p, t); }
};

#include "synth/voice_fast_kernel.h"

}  // namespace

void runSse2(const Job& job) { runWith<Sse2Lanes>(job); }

}  // namespace synth::voicefast

#pragma GCC pop_options
