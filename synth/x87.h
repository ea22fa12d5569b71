// x87.h: extended-precision transcendentals straight from x87 instructions.
//
// Both builds (x86-64 Linux and i686 Windows) run these on the same hardware
// instructions, so they give the same bits, which the two C libraries' sinl or
// exp2l do not. All results follow the x87 control word that
// setFpuDefaultState() sets (64-bit significand, round to nearest even).
#pragma once

namespace synth::x87 {

inline long double sin(long double x) {
  long double r;
  asm("fsin" : "=t"(r) : "0"(x));
  return r;
}

inline long double cos(long double x) {
  long double r;
  asm("fcos" : "=t"(r) : "0"(x));
  return r;
}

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

// log2(x) by fyl2x with y = 1.
inline long double log2(long double x) {
  long double r;
  asm("fyl2x" : "=t"(r) : "0"(x), "u"(1.0L) : "st(1)");
  return r;
}

// 2^x: n = nearest integer to x, f = x - n (exact, |f| <= 1/2),
// 2^f = f2xm1(f) + 1, then fscale by n.
inline long double exp2(long double x) {
  const long double n = roundEven(x);
  const long double f = x - n;
  long double m;
  asm("f2xm1" : "=t"(m) : "0"(f));
  m = m + 1.0L;
  long double r;
  asm("fscale" : "=t"(r) : "0"(m), "u"(n));
  return r;
}

// pi to the 64-bit significand, as fldpi loads it.
inline long double pi() {
  long double r;
  asm("fldpi" : "=t"(r));
  return r;
}

}  // namespace synth::x87
