// x87.h: the exactly rounded x87 basic operations the extended-precision code
// uses: square root, round to integer and power-of-two scaling. Each result
// is the exact one rounded under the control word that setFpuDefaultState()
// sets (64-bit significand, round to nearest even), so every processor gives
// the same bits. The transcendentals are in extended_math.h.
//
// Without an x87 unit (the web edition's WebAssembly, whose long double is
// the 113-bit IEEE quadruple format) the same operations come from the
// compiler, exactly rounded in that format.
#pragma once

namespace synth::x87 {

#if defined(__i386__) || defined(__x86_64__)

inline long double sqrt(long double x) {
  long double r;
  asm("fsqrt" : "=t"(r) : "0"(x));
  return r;
}

// Nearest integer, ties to even (frndint under the default rounding mode).
inline long double roundEven(long double x) {
  long double r;
  asm("frndint" : "=t"(r) : "0"(x));
  return r;
}

// x * 2^n for an integer n (fscale; exact while the result is normal).
inline long double scale(long double x, long double n) {
  long double r;
  asm("fscale" : "=t"(r) : "0"(x), "u"(n));
  return r;
}

#else

inline long double sqrt(long double x) { return __builtin_sqrtl(x); }
inline long double roundEven(long double x) { return __builtin_rintl(x); }
inline long double scale(long double x, long double n) { return __builtin_ldexpl(x, static_cast<int>(n)); }

#endif

}  // namespace synth::x87
