// extended_math.h: sine, cosine, 2^x and log2 in extended precision, built
// from exactly rounded operations only.
//
// Every function works on the x87 80-bit format (64-bit significand) with
// +, -, *, /, round-to-integer and power-of-two scaling, each exactly rounded
// under the control word that setFpuDefaultState() sets (64-bit significand,
// round to nearest even). The operations run in a fixed order, so the results
// are the same bits on every x86 processor and in both builds; the x87
// transcendental instructions and the C libraries' functions are not used
// (their last bit differs between processor makers and between libraries).
//
// Method: the argument is reduced exactly (or to about 2^-120 of the reduced
// value), the series runs on pairs of long doubles (a value hi + lo carrying
// about 128 bits) with its small tail terms in plain long double, and the pair
// is rounded once at the end. The results are correctly rounded to the 64-bit
// significand on every input the tests measure against quad precision.
//
// Domains: sinExtended/cosExtended for |x| < 2^30 (beyond it the reduction
// still gives fixed bits, with less accuracy); exp2Extended where 2^x is a
// normal long double; log2Extended for positive normal x.
#pragma once

namespace synth {

// pi correctly rounded to the 64-bit significand.
constexpr long double kPiExtended = 0xC90FDAA22168C235p-62L;

long double exp2Extended(long double x);
long double log2Extended(long double x);
long double sinExtended(long double x);
long double cosExtended(long double x);
// Both at once (one argument reduction); the same bits as the two above.
void sinCosExtended(long double x, long double& sine, long double& cosine);

}  // namespace synth
