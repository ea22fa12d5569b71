#!/usr/bin/env python3
"""Prints the constants of synth/extended_math.cpp: each value as a pair of
80-bit long doubles (hi = value rounded to a 64-bit significand, lo = the rest
rounded the same way), written as exact hexadecimal integers times powers of
two, and pi/2 cut into 32-bit pieces for the argument reduction.
Needs mpmath (not a build dependency: the output is pasted into the source,
and the host tests check every constant against quad precision)."""
from mpmath import mp, mpf, pi, log, factorial, floor, frexp

mp.prec = 400


def round64(v):
    """v rounded to nearest even with a 64-bit significand: (integer M, exponent e), v ~ M*2^e."""
    if v == 0:
        return 0, 0
    m, e = frexp(v)  # v = m*2^e, 0.5 <= |m| < 1
    scaled = m * mpf(2) ** 64
    n = int(floor(scaled))
    rest = scaled - n
    if rest > 0.5 or (rest == 0.5 and n % 2 == 1):
        n += 1
    if abs(n) == 2 ** 64:
        n //= 2
        e += 1
    return n, e - 64


def literal(n, e):
    if n == 0:
        return "0.0L"
    sign = "-" if n < 0 else ""
    return f"{sign}0x{abs(n):X}p{e}L"


def pair(v):
    n, e = round64(v)
    hi = mpf(n) * mpf(2) ** e
    n2, e2 = round64(v - hi)
    return f"{{{literal(n, e)}, {literal(n2, e2)}}}"


print(f"// ln 2\nconstexpr Dd kLn2 = {pair(log(2))};")
print(f"// 1 / ln 2\nconstexpr Dd kLog2E = {pair(1 / log(2))};")
print(f"// 2 / pi (the quadrant only)\nconstexpr long double kTwoOverPi = {literal(*round64(2 / pi))};")
print(f"// pi\nconstexpr long double kPi = {literal(*round64(pi))};")
pieces, rest = [], pi / 2
for i in range(7):
    # the leading 32 bits of what is left, so that k * piece is exact for |k| < 2^32
    m, e = frexp(rest)
    top = int(floor(abs(m) * mpf(2) ** 32)) * (1 if m > 0 else -1)
    pieces.append(literal(top, e - 32))
    rest -= mpf(top) * mpf(2) ** (e - 32)
print("// pi/2 as seven pieces of 32 bits, largest first\nconstexpr long double kHalfPiPieces[7] = {" + ", ".join(pieces) + "};")


def table(name, comment, values):
    print(f"// {comment}\nconstexpr Dd {name}[{len(values)}] = {{")
    for v in values:
        print(f"    {pair(v)},")
    print("};")


table("kSineSeries", "(-1)^n / (2n+1)!, n = 0 ... 16", [mpf(-1) ** n / factorial(2 * n + 1) for n in range(17)])
table("kCosineSeries", "(-1)^n / (2n)!, n = 0 ... 17", [mpf(-1) ** n / factorial(2 * n) for n in range(18)])
table("kExpm1Series", "1 / (n+1)!, n = 0 ... 15", [1 / factorial(n + 1) for n in range(16)])
table("kAtanhSeries", "1 / (2k+1), k = 0 ... 24", [mpf(1) / (2 * k + 1) for k in range(25)])
