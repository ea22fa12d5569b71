// extended_math.cpp: see extended_math.h. Every intermediate is a long double
// rounded under the caller's control word (64-bit significand, round to
// nearest even); -ffp-contract=off keeps the operations as written.
#include "synth/extended_math.h"

#include <cstdint>
#include <cstring>

#include "synth/x87.h"

namespace synth {

namespace {

// A value hi + lo with |lo| at most half an ulp of hi.
struct Dd {
  long double hi, lo;
};

// Constants from tools/gen/extended_constants.py (exact hexadecimal values).
// ln 2
constexpr Dd kLn2 = {0xB17217F7D1CF79ACp-64L, -0xD871319FF0342543p-130L};
// 1 / ln 2
constexpr Dd kLog2E = {0xB8AA3B295C17F0BCp-63L, -0x82F0025F2DC582EEp-128L};
// 2 / pi (the quadrant only)
constexpr long double kTwoOverPi = 0xA2F9836E4E44152Ap-64L;
// pi/2 as seven pieces of 32 bits, largest first
constexpr long double kHalfPiPieces[7] = {0xC90FDAA2p-31L, 0x85A308D3p-65L, 0x98CC5170p-100L, 0xDC1CD129p-135L, 0x93822299p-173L, 0xF31D0082p-205L, 0xEFA98EC4p-237L};
// (-1)^n / (2n+1)!, n = 0 ... 16
constexpr Dd kSineSeries[17] = {
    {0x8000000000000000p-63L, 0.0L},
    {-0xAAAAAAAAAAAAAAABp-66L, 0xAAAAAAAAAAAAAAABp-131L},
    {0x8888888888888889p-70L, -0xEEEEEEEEEEEEEEEFp-135L},
    {-0xD00D00D00D00D00Dp-76L, -0xD00D00D00D00D00Dp-148L},
    {0xB8EF1D2AB6399C7Dp-82L, 0xAC1C88E500171DE4p-147L},
    {-0xD7322B3FAA271C7Fp-89L, -0xE8FC9706FB8E3C40p-155L},
    {0xB092309D43684BE5p-96L, 0xE0CC748EBDA134EDp-163L},
    {-0xD73F9F399DC0F88Fp-104L, 0xF3529E22E6A02DC3p-170L},
    {0xCA963B81856A5359p-112L, 0xC0A32EEE35FFD4EFp-178L},
    {-0x97A4DA340A0AB926p-120L, -0xA1EC3B7B9674B57Fp-185L},
    {0xB8DC77B6E7AB8C5Fp-129L, 0xF146FCEE6E452185p-194L},
    {-0xBB0DA098B1C0CECCp-138L, 0x8F1F645013B0CF65p-204L},
    {0x9F9E66E8B2FD46A7p-147L, 0x894832EEDE217128p-213L},
    {-0xE8D58E16E6751905p-157L, -0x9A18F15D427734A0p-222L},
    {0x92CFCC5A1AC56BD6p-166L, -0xE78C44C876B714CDp-234L},
    {-0xA1A6973C1FADE217p-176L, -0xF7237D35FE1C89DBp-244L},
    {0x9CC092A6E86A8DAAp-186L, -0xFA6400AD17BB055Ep-252L},
};
// (-1)^n / (2n)!, n = 0 ... 17
constexpr Dd kCosineSeries[18] = {
    {0x8000000000000000p-63L, 0.0L},
    {-0x8000000000000000p-64L, 0.0L},
    {0xAAAAAAAAAAAAAAABp-68L, -0xAAAAAAAAAAAAAAABp-133L},
    {-0xB60B60B60B60B60Bp-73L, -0xC16C16C16C16C16Cp-138L},
    {0xD00D00D00D00D00Dp-79L, 0xD00D00D00D00D00Dp-151L},
    {-0x93F27DBBC4FAE397p-85L, -0xF016D3EA6678E4B6p-150L},
    {0x8F76C77FC6C4BDAAp-92L, 0x9B530F59FD097D80p-158L},
    {-0xC9CBA54603E4E906p-100L, 0xA41D7440B8362AE6p-166L},
    {0xD73F9F399DC0F88Fp-108L, -0xF3529E22E6A02DC3p-174L},
    {-0xB413C31DCBECBBDEp-116L, 0xFFB7795D3D55687Ap-181L},
    {0xF2A15D201011283Dp-125L, 0x9CAD2BF8F0BABBFEp-190L},
    {-0x8671CB6DBFC294A3p-133L, 0xF36F480CC7138A88p-198L},
    {0xF96780CB97ABBE65p-143L, 0x9680CF953B1440CEp-209L},
    {-0xC4742FE35272CD1Cp-152L, -0xF2050BA6B0149467p-217L},
    {0x850C5131A842E9BAp-161L, -0xE8EB8F2AD5CAF56Dp-228L},
    {-0x9C9962823EB07306p-171L, -0xADED4C2989C574B2p-236L},
    {0xA1A6973C1FADE217p-181L, 0xF7237D35FE1C89DBp-249L},
    {-0x9388118E07EBD0A0p-191L, 0xEBA96A0C5291E6EFp-257L},
};
// 1 / (n+1)!, n = 0 ... 15
constexpr Dd kExpm1Series[16] = {
    {0x8000000000000000p-63L, 0.0L},
    {0x8000000000000000p-64L, 0.0L},
    {0xAAAAAAAAAAAAAAABp-66L, -0xAAAAAAAAAAAAAAABp-131L},
    {0xAAAAAAAAAAAAAAABp-68L, -0xAAAAAAAAAAAAAAABp-133L},
    {0x8888888888888889p-70L, -0xEEEEEEEEEEEEEEEFp-135L},
    {0xB60B60B60B60B60Bp-73L, 0xC16C16C16C16C16Cp-138L},
    {0xD00D00D00D00D00Dp-76L, 0xD00D00D00D00D00Dp-148L},
    {0xD00D00D00D00D00Dp-79L, 0xD00D00D00D00D00Dp-151L},
    {0xB8EF1D2AB6399C7Dp-82L, 0xAC1C88E500171DE4p-147L},
    {0x93F27DBBC4FAE397p-85L, 0xF016D3EA6678E4B6p-150L},
    {0xD7322B3FAA271C7Fp-89L, 0xE8FC9706FB8E3C40p-155L},
    {0x8F76C77FC6C4BDAAp-92L, 0x9B530F59FD097D80p-158L},
    {0xB092309D43684BE5p-96L, 0xE0CC748EBDA134EDp-163L},
    {0xC9CBA54603E4E906p-100L, -0xA41D7440B8362AE6p-166L},
    {0xD73F9F399DC0F88Fp-104L, -0xF3529E22E6A02DC3p-170L},
    {0xD73F9F399DC0F88Fp-108L, -0xF3529E22E6A02DC3p-174L},
};
// 1 / (2k+1), k = 0 ... 24
constexpr Dd kAtanhSeries[25] = {
    {0x8000000000000000p-63L, 0.0L},
    {0xAAAAAAAAAAAAAAABp-65L, -0xAAAAAAAAAAAAAAABp-130L},
    {0xCCCCCCCCCCCCCCCDp-66L, -0xCCCCCCCCCCCCCCCDp-132L},
    {0x9249249249249249p-66L, 0x9249249249249249p-132L},
    {0xE38E38E38E38E38Ep-67L, 0xE38E38E38E38E38Ep-133L},
    {0xBA2E8BA2E8BA2E8Cp-67L, -0xBA2E8BA2E8BA2E8Cp-132L},
    {0x9D89D89D89D89D8Ap-67L, -0x9D89D89D89D89D8Ap-133L},
    {0x8888888888888889p-67L, -0xEEEEEEEEEEEEEEEFp-132L},
    {0xF0F0F0F0F0F0F0F1p-68L, -0xF0F0F0F0F0F0F0F1p-136L},
    {0xD79435E50D79435Ep-68L, 0xA1AF286BCA1AF287p-133L},
    {0xC30C30C30C30C30Cp-68L, 0xC30C30C30C30C30Cp-134L},
    {0xB21642C8590B2164p-68L, 0xB21642C8590B2164p-134L},
    {0xA3D70A3D70A3D70Ap-68L, 0xF5C28F5C28F5C28Fp-134L},
    {0x97B425ED097B425Fp-68L, -0xBDA12F684BDA12F7p-134L},
    {0x8D3DCB08D3DCB08Dp-68L, 0xF72C234F72C234F7p-134L},
    {0x8421084210842108p-68L, 0x8421084210842108p-133L},
    {0xF83E0F83E0F83E10p-69L, -0xF83E0F83E0F83E10p-134L},
    {0xEA0EA0EA0EA0EA0Fp-69L, -0xBE2BE2BE2BE2BE2Cp-134L},
    {0xDD67C8A60DD67C8Ap-69L, 0xC1BACF914C1BACF9p-134L},
    {0xD20D20D20D20D20Dp-69L, 0x8348348348348348p-135L},
    {0xC7CE0C7CE0C7CE0Cp-69L, 0xF9C18F9C18F9C190p-134L},
    {0xBE82FA0BE82FA0BFp-69L, -0xFA0BE82FA0BE82FAp-134L},
    {0xB60B60B60B60B60Bp-69L, 0xC16C16C16C16C16Cp-134L},
    {0xAE4C415C9882B931p-69L, 0xAE4C415C9882B931p-138L},
    {0xA72F05397829CBC1p-69L, 0x9CBC14E5E0A72F05p-134L},
};

// The exact sum a + b as a pair.
inline Dd twoSum(long double a, long double b) {
  const long double s = a + b;
  const long double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// The same for |a| >= |b| (or a = 0).
inline Dd fastTwoSum(long double a, long double b) {
  const long double s = a + b;
  return {s, b - (s - a)};
}

// a = hi + lo with hi and lo of at most 32 significant bits each, so that
// products of halves are exact (Veltkamp's splitting with 2^32 + 1).
inline Dd split(long double a) {
  const long double c = 4294967297.0L * a;
  const long double hi = c - (c - a);
  return {hi, a - hi};
}

// The exact product a * b as a pair (no fused multiply-add on x87).
inline Dd twoProduct(long double a, long double b) {
  const long double p = a * b;
  const Dd x = split(a), y = split(b);
  return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

inline Dd add(Dd a, Dd b) {
  Dd s = twoSum(a.hi, b.hi);
  const Dd t = twoSum(a.lo, b.lo);
  s = fastTwoSum(s.hi, s.lo + t.hi);
  return fastTwoSum(s.hi, s.lo + t.lo);
}

inline Dd add(Dd a, long double b) {
  const Dd s = twoSum(a.hi, b);
  return fastTwoSum(s.hi, s.lo + a.lo);
}

inline Dd multiply(Dd a, Dd b) {
  const Dd p = twoProduct(a.hi, b.hi);
  return fastTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

// sum over n of c[n] * z^n for n = 0 ... count-1: the terms from `head` on in
// long double (each series below puts them under 2^-53 of the sum), the
// leading ones on pairs. Each pair step adds acc*z to a coefficient at least
// three times its size, so the sum needs no second correction (no cancellation),
// and z is split once for all the steps.
Dd series(const Dd* c, int head, int count, const Dd& z) {
  long double tail = 0.0L;
  for (int n = count - 1; n >= head; --n) tail = tail * z.hi + c[n].hi;
  const Dd zHalves = split(z.hi);
  Dd acc = {tail, 0.0L};
  for (int n = head - 1; n >= 0; --n) {
    const long double p = acc.hi * z.hi;
    const Dd a = split(acc.hi);
    const long double pError =
        ((a.hi * zHalves.hi - p) + a.hi * zHalves.lo + a.lo * zHalves.hi) + a.lo * zHalves.lo;
    const Dd s = twoSum(c[n].hi, p);
    acc = fastTwoSum(s.hi, s.lo + (c[n].lo + (pError + (acc.hi * z.lo + acc.lo * z.hi))));
  }
  return acc;
}

// sin r and cos r for |r| below about 0.8, r given as a pair.
void sinCosReduced(const Dd& r, Dd& sine, Dd& cosine) {
  const Dd z = multiply(r, r);
  // sin r = r * sum (-1)^n z^n/(2n+1)!, cos r = sum (-1)^n z^n/(2n)!; with
  // |z| < 0.65 the terms from n = 8 (sine) and n = 9 (cosine) are below
  // 2^-53 and the last ones below 2^-125.
  sine = multiply(series(kSineSeries, 8, 17, z), r);
  cosine = series(kCosineSeries, 9, 18, z);
}

// The nearest long double to a pair (hi already is, once the pair is normalised).
inline long double rounded(Dd a) { return a.hi + a.lo; }

}  // namespace

void sinCosExtended(long double x, long double& sine, long double& cosine) {
  // x = k*pi/2 + r: k*piece is exact for |k| < 2^32 and x - k*piece0 is exact
  // (the two lie within a factor of two); the further pieces are taken off
  // on the pair.
  const long double k = x87::roundEven(x * kTwoOverPi);
  Dd r = {x - k * kHalfPiPieces[0], 0.0L};
  for (int i = 1; i < 7; ++i) r = add(r, -(k * kHalfPiPieces[i]));
  Dd s, c;
  sinCosReduced(r, s, c);
  // The quadrant from k mod 4 (k is an integer, so the conversion is exact).
  switch (static_cast<int64_t>(k) & 3) {
    case 0:
      sine = rounded(s), cosine = rounded(c);
      break;
    case 1:
      sine = rounded(c), cosine = -rounded(s);
      break;
    case 2:
      sine = -rounded(s), cosine = -rounded(c);
      break;
    default:
      sine = -rounded(c), cosine = rounded(s);
      break;
  }
}

long double sinExtended(long double x) {
  long double s, c;
  sinCosExtended(x, s, c);
  return s;
}

long double cosExtended(long double x) {
  long double s, c;
  sinCosExtended(x, s, c);
  return c;
}

long double exp2Extended(long double x) {
  // 2^x = 2^n * e^t with n the nearest integer to x and t = (x - n) ln 2;
  // x - n is exact and |t| <= 0.35.
  const long double n = x87::roundEven(x);
  const long double f = x - n;
  const Dd fLn2 = twoProduct(f, kLn2.hi);
  const Dd t = fastTwoSum(fLn2.hi, fLn2.lo + f * kLn2.lo);
  // e^u - 1 for u = t/16 (|u| < 0.022: terms from u^7/8! on are below 2^-53
  // of the sum, the last below 2^-124), then four squarings of 1 + e kept in
  // the form e: (1 + e)^2 - 1 = e*(2 + e).
  const Dd u = {t.hi * 0.0625L, t.lo * 0.0625L};
  Dd e = multiply(series(kExpm1Series, 7, 16, u), u);
  for (int i = 0; i < 4; ++i) e = multiply(e, add(e, 2.0L));
  return x87::scale(rounded(add(e, 1.0L)), n);
}

long double log2Extended(long double x) {
  // x = 2^n * m with m in [sqrt(1/2), sqrt(2)], by the bits of the 80-bit
  // format: bytes 0-7 the significand, bytes 8-9 sign and biased exponent.
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &x, sizeof x);
  uint16_t signExponent;
  std::memcpy(&signExponent, bytes + 8, 2);
  long double n = static_cast<long double>((signExponent & 0x7FFF) - 16383);
  const uint16_t unitExponent = 16383;  // m in [1, 2)
  std::memcpy(bytes + 8, &unitExponent, 2);
  long double m;
  std::memcpy(&m, bytes, sizeof m);
  if (m > 1.4142135623730950488L) {
    m = m * 0.5L;
    n = n + 1.0L;
  }
  // log2 m = 2 atanh(s) / ln 2 with s = (m - 1)/(m + 1), |s| <= 0.172; m - 1
  // is exact and the quotient is carried as a pair.
  const long double numerator = m - 1.0L;
  const Dd denominator = twoSum(m, 1.0L);
  const long double q = numerator / denominator.hi;
  const Dd p = twoProduct(q, denominator.hi);
  const long double remainder = ((numerator - p.hi) - p.lo) - q * denominator.lo;
  const Dd s = fastTwoSum(q, remainder / denominator.hi);
  // atanh s = s * sum z^k/(2k+1), z = s^2 < 0.03: terms from k = 10 on are
  // below 2^-54 of the sum, the last below 2^-125.
  const Dd atanh = multiply(series(kAtanhSeries, 10, 25, multiply(s, s)), s);
  const Dd log2m = multiply(atanh, Dd{kLog2E.hi * 2.0L, kLog2E.lo * 2.0L});
  return rounded(add(log2m, n));
}

}  // namespace synth
