#include "compute/trigonometry.hpp"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "compute/trigonometry_accurate.hpp"
#include "compute/trigonometry_tables.hpp"

// What the results rest on. Every double operation must be rounded once, to
// double, in the order written: no evaluation in a wider format (x87), and no
// a * b + c fused into one rounding, which the compiler would do only on a
// processor that has the instruction. The build passes -ffp-contract=off and
// -fno-fast-math; tests/compute/trigonometry_test.cpp shows at run time that a
// product and a sum stay two roundings. The error bounds below count on it.
static_assert(FLT_EVAL_METHOD == 0, "double arithmetic must be evaluated in double");
#if defined(__FAST_MATH__)
#error "value-changing floating-point optimisations would make the results differ between machines"
#endif

// The method (docs/development.md tells it at more length):
//   1. |x| = n pi/512 + t exactly enough: t as a double-double hi + lo, |t| at
//      most about pi/1024, with an absolute error bound (Reduce).
//   2. With a table of sin and cos of i pi/512 as double-doubles, the sine or
//      cosine of x is +-sin(i pi/512 + u), u = +-t, i from 0 to 256; it is
//      evaluated in double-double with short Taylor polynomials in u, to a
//      relative error below 2^-65 (Kernel).
//   3. A rounding test: if every number within the error bound of hi + lo
//      rounds to hi, hi is the correctly rounded result (Decided). It fails
//      for about one argument in 3,000.
//   4. Otherwise the exact integer arithmetic of trigonometry_accurate.cpp
//      decides.
// ArcCosine takes one Newton step from a faithful approximation, with the
// cosine or sine of step 2, and the same test; what the test cannot decide is
// settled by comparing the cosine of the midpoint between the two candidate
// doubles with the argument, exactly.
//
// Notation of the proofs: u = 2^-53 is the unit roundoff, RN rounding to
// nearest; every +, -, *, / and sqrt of doubles gives RN of the exact result,
// so within u of it relatively (no result here falls below 2^-900, far from
// underflow).

namespace quorvel {
namespace {

using trigonometry::Angles;

// The compilers' 128-bit integer; __extension__ (which only a typedef takes)
// keeps -Wpedantic quiet about it.
// NOLINTNEXTLINE(modernize-use-using)
__extension__ typedef unsigned __int128 UInt128;

constexpr std::uint64_t SignBit = std::uint64_t{1} << 63;
constexpr std::uint64_t InfinityBits = 0x7FF0000000000000;
constexpr std::uint64_t FractionMask = (std::uint64_t{1} << 52) - 1;

std::uint64_t Bits(double x) {
  return std::bit_cast<std::uint64_t>(x);
}

// 2^k for a k that gives a normal double.
double PowerOfTwo(int k) {
  return std::bit_cast<double>(static_cast<std::uint64_t>(k + 1023) << 52);
}

// A number as the unevaluated sum hi + lo, |lo| at most half an ulp of hi.
struct DoubleDouble {
  double hi;
  double lo;
};

// hi + lo = a + b exactly when a = 0 or |a| >= |b| (T. J. Dekker, A
// floating-point technique for extending the available precision, Numer.
// Math. 18, 1971: Fast2Sum).
[[gnu::always_inline]] inline DoubleDouble QuickSum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

// hi + lo = a + b exactly, for any a and b (D. E. Knuth, The Art of Computer
// Programming 2, 4.2.2: TwoSum).
[[gnu::always_inline]] inline DoubleDouble Sum(double a, double b) {
  const double s = a + b;
  const double bPart = s - a;
  return {s, (a - (s - bPart)) + (b - bPart)};
}

// a = high + low, high of 26 significant bits and low of 26 and a sign
// (Veltkamp's splitting, in Dekker's paper), for |a| below 2^995.
void Split(double a, double& high, double& low) {
  constexpr double Splitter = 0x1p27 + 1;
  const double c = Splitter * a;
  high = c - (c - a);
  low = a - high;
}

// hi + lo = a b exactly (Dekker's product): the halves' products are exact.
DoubleDouble Product(double a, double b) {
  double aHigh = 0;
  double aLow = 0;
  double bHigh = 0;
  double bLow = 0;
  Split(a, aHigh, aLow);
  Split(b, bHigh, bLow);
  const double p = a * b;
  return {p, ((aHigh * bHigh - p) + aHigh * bLow + aLow * bHigh) + aLow * bLow};
}

// ---------------------------------------------------------------------------
// Reduction: |x| = n pi/512 + t (mod 2 pi), n taken mod 1024.
// ---------------------------------------------------------------------------

struct Reduced {
  double hi;  // t = hi + lo, |lo| <= u |hi|, |t| <= (pi/1024)(1 + 2^-29)
  double lo;
  unsigned n;  // mod 1024: quadrant n >> 8, table index n & 255
};

// Below 2^14 (Cody and Waite's method, W. J. Cody and W. Waite, Software
// Manual for the Elementary Functions, 1980, with pi/512 in three parts).
//
// Why the error is below 2^-91: k = RN(a RN(512/pi)) is within 2^-51.9 k of
// a 512/pi, so n, the whole number nearest k, is below 2^22 and within
// 1/2 + 2^-30 of a 512/pi: |t| <= (pi/1024)(1 + 2^-29). n Part1 and n Part2
// are exact (22 + 30 and 22 + 24 bits). r = a - n Part1 and r - n Part2 are
// exact: a, n Part1 and n Part2 are whole multiples of 2^-61 (a >= 2^-9 when
// n >= 1, and the parts' last bits weigh 2^-37 and 2^-61), and the
// differences, t + n (pi/512 - Part1) and t + n (pi/512 - Part1 - Part2), are
// below 2^-9.3 + 2^22 2^-37 < 2^-8: below 2^53 of those units. Sum is exact.
// What is lost: n (pi/512 - the three parts) < 2^22 2^-115 = 2^-93, and
// RN(n Part3), with n Part3 < 2^-39.8, by under 2^-92.8: in all under 2^-91.8.
constexpr double MediumLimit = 0x1p14;

[[gnu::always_inline]] inline Reduced ReduceMedium(double a) {
  // Adding 1.5 * 2^52 rounds to a whole number, whose low bits are then n's.
  constexpr double RoundingShift = 0x1.8p52;
  const double shifted = a * trigonometry::InverseStep + RoundingShift;
  const double n = shifted - RoundingShift;
  const double r = (a - n * trigonometry::StepPart1) - n * trigonometry::StepPart2;
  const DoubleDouble t = Sum(r, -(n * trigonometry::StepPart3));
  return {t.hi, t.lo, static_cast<unsigned>(Bits(shifted)) & 1023U};
}

// The 64 bits of 2/pi of weights 2^-k to 2^-(k+63); bits of weight 2^0 and
// above are 0.
std::uint64_t TwoOverPiWindow(int k) {
  using trigonometry::TwoOverPiBits;
  if (k <= -63) return 0;
  if (k < 1) return TwoOverPiBits[0] >> (1 - k);
  const auto index = static_cast<unsigned>(k - 1);
  const unsigned word = index / 64;
  const unsigned shift = index % 64;
  if (shift == 0) return TwoOverPiBits[word];
  return (TwoOverPiBits[word] << shift) | (TwoOverPiBits[word + 1] >> (64 - shift));
}

// From 2^14 up (Payne and Hanek's method: M. H. Payne and R. N. Hanek,
// Radian reduction for trigonometric functions, SIGNUM Newsletter 18, 1983).
// For a = m 2^e with a 53-bit whole m, a 2/pi mod 4 needs only the 192 bits
// of 2/pi from weight 2^(1-e) on: earlier bits give multiples of 4. The
// 245-bit product of m and those bits is a 2/pi times 2^190; its bits 191 to
// 182 are n mod 1024 and the 128 below them the fraction f of a 512/pi.
//
// Why the error is below 2^-133: the bits of 2/pi left out add less than
// m 2^(e - e + 1 - 192) < 2^-138 quadrants, 2^-130 units of pi/512; cutting
// f to 128 bits loses under 2^-128 units more. f, at most 1/2, as a double
// (its leading 53 bits) and the next 64 bits rounded to a double is within
// 2^-106 f; times pi/512 as a double-double (Dekker's product of the high
// parts, the cross terms rounded) within 2^-103 of t more. With t >= 2^-30
// at least (no double is nearer a multiple of pi/512, see the tests), that
// is below (2^-128 + 2^-129)(pi/512) + 2^-103 t < 2^-134.9 + 2^-103 |t|; the
// relative part is counted with the kernel's error.

[[gnu::noinline]] Reduced ReduceLarge(double a) {
  const std::uint64_t bits = Bits(a);
  const int e = static_cast<int>(bits >> 52) - 1075;
  const std::uint64_t m = (bits & FractionMask) | (std::uint64_t{1} << 52);
  const int first = e - 1;
  const UInt128 low = static_cast<UInt128>(m) * TwoOverPiWindow(first + 128);
  const UInt128 middle = static_cast<UInt128>(m) * TwoOverPiWindow(first + 64) + (low >> 64);
  const UInt128 high = static_cast<UInt128>(m) * TwoOverPiWindow(first) + (middle >> 64);
  const auto w0 = static_cast<std::uint64_t>(low);
  const auto w1 = static_cast<std::uint64_t>(middle);
  const auto w2 = static_cast<std::uint64_t>(high);

  auto n = static_cast<unsigned>(w2 >> 54);
  UInt128 fraction = (static_cast<UInt128>(w2 & ((std::uint64_t{1} << 54) - 1)) << 74) |
                     (static_cast<UInt128>(w1) << 10) | (w0 >> 54);
  bool negative = false;
  if ((fraction >> 127) != 0) {  // half a step or more: count from the next
    fraction = -fraction;
    n += 1;
    negative = true;
  }
  const auto top = static_cast<std::uint64_t>(fraction >> 64);
  const int shift = top != 0 ? std::countl_zero(top)
                             : 64 + std::countl_zero(static_cast<std::uint64_t>(fraction) | 1);
  fraction <<= shift;
  const double fHigh =
      static_cast<double>(static_cast<std::uint64_t>(fraction >> 75)) * PowerOfTwo(-53 - shift);
  const double fLow =
      static_cast<double>(static_cast<std::uint64_t>(fraction >> 11)) * PowerOfTwo(-117 - shift);

  const DoubleDouble p = Product(fHigh, trigonometry::StepHigh);
  const double tail = p.lo + (fHigh * trigonometry::StepLow + fLow * trigonometry::StepHigh);
  DoubleDouble t = QuickSum(p.hi, tail);
  if (negative) t = {-t.hi, -t.lo};
  return {t.hi, t.lo, n & 1023U};
}

[[gnu::always_inline]] inline Reduced Reduce(double a) {
  return a < MediumLimit ? ReduceMedium(a) : ReduceLarge(a);
}

// ---------------------------------------------------------------------------
// The kernel: sin(i pi/512 + v) = S cos v + C sin v, S and C the table's
// sine and cosine of i pi/512, for |v| <= U = (pi/1024)(1 + 2^-29) < 2^-8.34.
// ---------------------------------------------------------------------------

// What the kernel needs of v = vh + vl, shared by the sine and the cosine.
struct Terms {
  double vh;
  double vHigh;  // vh = vHigh + vLow, of 26 and 27 bits
  double vLow;   // RN(vLow + vl)
  double cube;   // RN(vh ps), ps ~ (sin v - v)/v ~ -v^2/6
  double pc;     // cos v - 1, about -v^2/2
};

// Taylor coefficients: sin v = v - v^3/6 + v^5/120 - v^7/5040 + below
// v^9/9! < 2^-93 v; cos v = 1 - v^2/2 + v^4/24 - v^6/720 + below v^8/8! <
// 2^-82.
constexpr double A3 = -1.0 / 6;
constexpr double A5 = 1.0 / 120;
constexpr double A7 = -1.0 / 5040;
constexpr double B4 = 1.0 / 24;
constexpr double B6 = -1.0 / 720;

[[gnu::always_inline]] inline Terms Prepare(double vh, double vl) {
  double high = 0;
  double low = 0;
  Split(vh, high, low);
  const double z = vh * vh;
  const double ps = z * (A3 + z * (A5 + z * A7));
  return {vh, high, low + vl, vh * ps, z * (-0.5 + z * (B4 + z * B6))};
}

// The terms of -v.
[[gnu::always_inline]] inline Terms Negated(const Terms& v) {
  return {-v.vh, -v.vHigh, -v.vLow, -v.cube, v.pc};
}

// sin(i pi/512 + v), 0 <= i <= 256, as a double-double.
//
// With the table's S = Sh + Sl and C = Ch + Cr (Ch of 26 bits) and v's
// halves vh = vH + vL, evaluated as Sh + Ch vH (exact: a product of two 26-bit
// numbers, and Fast2Sum, as |Sh| >= sin(pi/512) > |Ch vH| when i >= 1) plus
//   rest = [Sl + Ch RN(vL + vl) + Cr vh + (Ch + Cr) RN(vh ps)] + Sh pc:
// the bracket's terms before the last are below 2^-25 C |v|, the last
// (~C v^3/6) below 2^-19.3 C |v|, Sh pc (~S v^2/2) below 2^-17.7 S.
//
// Why the relative error is below 2^-66.2 (with S, C the exact sine and
// cosine of i pi/512):
//   - the table: |Sh + Sl - S| <= 2^-106 S, |Ch + Cr - C| <= 2^-105 C;
//   - z = RN(vh^2) is within 3.01u of v^2 (|vl| <= u |vh|); the Horner steps
//     add 2u to pc, which is then within 5.01u |pc| + 2^-82 of cos v - 1; Sh pc
//     rounds (u) and leaves out Sl pc (u): under 7.01u S v^2/2 + 2^-81.9 S;
//   - vh ps, ~ -v^3/6, within 7u of sin v - v less the parts of vl left out
//     (2^-71 v); Ch + Cr rounds (u): under (8u 2^-19.3 + 2^-71) C |v|;
//     RN(vL + vl), Ch times it, and Cr vh round by under 2^-78 C |v|; Cr vl
//     (left out) is smaller;
//   - the sums: the bracket's first three additions round by under
//     3u 2^-25 C |v|, its last by u 2^-19.2 C |v|; adding Sh pc by
//     u (S v^2/2 + 2^-19.2 C |v|), and m.lo + rest by u (S v^2/2 + 2^-19.1 C |v|
//     + u (S + C |v|)).
// In all, below 9.01u S v^2/2 + 2^-81 S + 2^-69.1 C |v|, with v^2/2 <= 2^-17.7:
// 2^-67.5 S + 2^-69.1 C |v|. The result is at least C |v| (1 - 2^-17) for
// i = 0; for i >= 1 at least sin(pi/1024), which is at least S/2 and C |v|,
// and for i >= 2 at least 3S/4. So relatively 2 (2^-67.5) + 2^-69.1 < 2^-66.2.
// The reduction's absolute error adds at most the same to the result (the
// derivative is at most 1): it is counted separately.
[[gnu::always_inline]] inline DoubleDouble Kernel(unsigned i, const Terms& v) {
  const trigonometry::Angle& a = Angles[i];
  const DoubleDouble m = QuickSum(a.sineHigh, a.cosineHigh * v.vHigh);
  const double small = a.sineLow + a.cosineHigh * v.vLow + a.cosineRest * v.vh +
                       (a.cosineHigh + a.cosineRest) * v.cube;
  const double rest = small + a.sineHigh * v.pc;
  return QuickSum(m.hi, m.lo + rest);
}

// ---------------------------------------------------------------------------
// The rounding test.
// ---------------------------------------------------------------------------

// Whether hi = RN(y) for every y within eps |hi| of hi + lo, hi + lo from
// Fast2Sum (so |lo| is at most half the gap g from hi to its neighbour on
// lo's side), for eps <= 2^-(54 + k) (1 - 2^-50) and e = 1 + 2^-k: the test of
// F. de Dinechin, C. Lauter and J.-M. Muller (Fast and correctly rounded
// logarithms in double precision, RAIRO-ITA 41, 2007), proved here afresh.
//
// Why: if RN(hi + RN(lo e)) = hi, then RN(|lo| e) <= g/2 (beyond the midpoint
// hi + lo e would round away from hi), and as RN(|lo| e) >= |lo| e (1 - u),
// |lo| <= g / (2 e (1 - u)). So |y - hi| <= |lo| + eps |hi| is below g/2 when
// eps |hi| < (g/2)(1 - 1/(e (1 - u))), whose right side is at least
// (g/2)(2^-k - 2u)(1 - 2^-k). g/2 >= 2^-54 |hi| (g/2 is 2^-53 times hi's
// power of 2 at least, 2^-54 below a power of 2 itself): so eps below
// 2^-(54+k) (1 - 2^(k-52)) (1 - 2^-k) will do. On the other side of hi, y is
// within eps |hi| < g/2 too. Either way y is strictly nearer to hi than to
// any other double.
//
// Sine and cosine: the kernel's relative 2^-66.28 with the reduction's (2^-103
// relative, and for results of at least 2^-20 its absolute error, 2^-91,
// is 2^-71 of them) is below 2^-66.2 < 2^-66 (1 - 2^-11): k = 12. Arc cosine:
// 2^-65.9 (see ArcCosine), k = 11.
constexpr double SineRounding = 1 + 0x1p-12;
constexpr double ArcCosineRounding = 1 + 0x1p-11;

[[gnu::always_inline]] inline bool Decided(double hi, double lo, double e) {
  return hi == hi + lo * e;
}

// Below these, sin x rounds to x and cos x to 1: sin x lies within
// |x|^3/6 < 2^-54.5 |x| below x, less than half the gap below x, a quarter of
// an ulp even when x is a power of 2 (and for a subnormal x, far less than
// half the smallest gap); cos x lies within x^2/2 < 2^-55 below 1, where the
// gap below 1 is 2^-53.
constexpr std::uint64_t TinySine = 0x3E50000000000000;    // 2^-26
constexpr std::uint64_t TinyCosine = 0x3E40000000000000;  // 2^-27

// sin(a) (cosine false) or cos(a) for a = n pi/512 + t >= 0: which form of
// the kernel, and the sign.
[[gnu::always_inline]] inline DoubleDouble SineOrCosineOf(bool cosine, const Reduced& r,
                                                          const Terms& v) {
  // With the quadrant q and the angle w = j pi/512 + t (j = n & 255),
  // sin(a) is sin w, cos w, -sin w, -cos w for q = 0 to 3, and cos(a) is
  // sin(a + pi/2); sin w = kernel(j, t), cos w = kernel(256 - j, -t).
  const unsigned q = ((r.n >> 8) + (cosine ? 1U : 0U)) & 3U;
  const unsigned j = r.n & 255U;
  const DoubleDouble s = (q & 1U) == 0 ? Kernel(j, v) : Kernel(256 - j, Negated(v));
  return (q & 2U) == 0 ? s : DoubleDouble{-s.hi, -s.lo};
}

// The correctly rounded sin(a) (cosine false) or cos(a), a >= 2^-26 reduced
// to r, v the kernel's terms of r.
[[gnu::always_inline]] inline double Rounded(bool cosine, double a, const Reduced& r,
                                             const Terms& v) {
  // A result near 0 (a near a multiple of pi/2: the table's row 0) has the
  // reduction's absolute error in its own size: below 2^-20 it is left to the
  // accurate path, unless t = a exactly (n = 0, for a below 2^-9).
  const bool nearZero = (r.n & 255U) == 0 && std::fabs(r.hi) < 0x1p-20 && a > 0x1p-9;
  const DoubleDouble s = SineOrCosineOf(cosine, r, v);
  if (!nearZero && Decided(s.hi, s.lo, SineRounding)) return s.hi;
  return trigonometry::AccurateSineOrCosine(cosine, a);
}

}  // namespace

// Magnitudes are compared as bits, so that no comparison can raise
// invalid-operation for a NaN.
double Sine(double x) {
  const std::uint64_t magnitude = Bits(x) & ~SignBit;
  if (magnitude < TinySine) return x;
  if (magnitude >= InfinityBits) return x - x;  // infinity - infinity is invalid
  const double a = std::bit_cast<double>(magnitude);
  const Reduced r = Reduce(a);
  const double s = Rounded(false, a, r, Prepare(r.hi, r.lo));
  return (Bits(x) & SignBit) != 0 ? -s : s;
}

double Cosine(double x) {
  const std::uint64_t magnitude = Bits(x) & ~SignBit;
  if (magnitude < TinyCosine) return 1.0;
  if (magnitude >= InfinityBits) return x - x;
  const double a = std::bit_cast<double>(magnitude);
  const Reduced r = Reduce(a);
  return Rounded(true, a, r, Prepare(r.hi, r.lo));
}

void SineCosine(double x, double& sine, double& cosine) {
  const std::uint64_t magnitude = Bits(x) & ~SignBit;
  if (magnitude < TinySine) {
    sine = x;
    cosine = Cosine(x);
    return;
  }
  if (magnitude >= InfinityBits) {
    sine = cosine = x - x;
    return;
  }
  const double a = std::bit_cast<double>(magnitude);
  const Reduced r = Reduce(a);
  const Terms v = Prepare(r.hi, r.lo);
  const double s = Rounded(false, a, r, v);
  sine = (Bits(x) & SignBit) != 0 ? -s : s;
  cosine = Rounded(true, a, r, v);
}

// fdlibm's e_acos.c method and coefficients (Sun Microsystems, 1993) give y0
// within an ulp of acos(x): for |x| <= 1/2, acos(x) = pi/2 - (x + x R(x^2));
// beyond, acos(x) = 2 asin(sqrt((1 - |x|)/2)) (or pi minus that for x < 0),
// with R(z) = P(z)/Q(z) a rational minimax fit of (asin(sqrt z) - sqrt z)/
// (z sqrt z) on [0, 1/4]. One Newton step for cos y = x then gives
//   acos(x) = y0 + (cos y0 - x) / sin(acos x) + E,
// |E| <= |cot y| d^2/2 + |d|^3/6 for d = y0 - acos(x), below 2^-104 y.
//
// Why the relative error is below 2^-65.7, with the kernel's 2^-65.9:
//   - |x| <= 1/2 (y in [pi/3, 2 pi/3]): cos y0 = kernel, within 2^-65.9 of
//     |cos y0| <= 1/2 plus 2^-97; cos y0 - x is below 2^-51, so its two
//     roundings add 2^-103; divided by sin = sqrt((1 - x)(1 + x)) >= 0.866
//     (relative error 2.5u, times a correction below 2^-51): below 2^-66.6
//     absolute, y >= 1.047;
//   - 1/2 < x < 1 (y in (0, pi/3)): with z = (1 - x)/2 (exact: Sterbenz),
//     cos y0 - x = 2 (z - sin^2(y0/2)), sin(y0/2) by the kernel (relative
//     2^-65.9, so its square 2^-64.9, squared exactly by Dekker's product and
//     z - p exact by Sterbenz); divided by sin y = 2 sin(y/2) cos(y/2) the
//     error is 2^-63.9 z / sin y = 2^-63.9 tan(y/2)/2 <= 2^-63.9 0.276 y:
//     below 2^-65.7 y;
//   - -1 < x < -1/2: pi - acos(-x), pi as a double-double: the error of
//     acos(-x) <= pi/3 is 2^-65.7 (pi/3) of a result >= 2 pi/3.
double ArcCosine(double x) {
  constexpr double P0 = 1.66666666666666657415e-01;
  constexpr double P1 = -3.25565818622400915405e-01;
  constexpr double P2 = 2.01212532134862925881e-01;
  constexpr double P3 = -4.00555345006794114027e-02;
  constexpr double P4 = 7.91534994289814532176e-04;
  constexpr double P5 = 3.47933107596021167570e-05;
  constexpr double Q1 = -2.40339491173441421878e+00;
  constexpr double Q2 = 2.02094576023350569471e+00;
  constexpr double Q3 = -6.88283971605453293030e-01;
  constexpr double Q4 = 7.70381505559019352791e-02;
  constexpr double PiOver2High = 1.57079632679489655800e+00;
  constexpr double PiOver2Low = 6.12323399573676603587e-17;
  const auto ratio = [](double z) {
    const double p = z * (P0 + z * (P1 + z * (P2 + z * (P3 + z * (P4 + z * P5)))));
    const double q = 1.0 + z * (Q1 + z * (Q2 + z * (Q3 + z * Q4)));
    return p / q;
  };

  const std::uint64_t magnitude = Bits(x) & ~SignBit;
  if (magnitude >= Bits(1.0)) {
    if (magnitude == Bits(1.0)) {
      return (Bits(x) & SignBit) != 0 ? trigonometry::PiHigh : 0.0;
    }
    return (x - x) / (x - x);  // 0/0: invalid; a NaN passes through quietly
  }
  DoubleDouble y{};
  if (magnitude <= Bits(0.5)) {
    const double y0 = PiOver2High - (x - (PiOver2Low - x * ratio(x * x)));
    const Reduced r = ReduceMedium(y0);
    const DoubleDouble c = SineOrCosineOf(true, r, Prepare(r.hi, r.lo));
    const double residual = (c.hi - x) + c.lo;
    y = QuickSum(y0, residual / std::sqrt((1.0 - x) * (1.0 + x)));
  } else {
    const double a = std::bit_cast<double>(magnitude);
    const double z = (1.0 - a) * 0.5;
    const double s = std::sqrt(z);
    // s split: its leading 21 bits, whose square is exact, and a correction.
    const double sHigh = std::bit_cast<double>(Bits(s) & 0xFFFFFFFF00000000);
    const double correction = (z - sHigh * sHigh) / (s + sHigh);
    const double y0 = 2.0 * (sHigh + (ratio(z) * s + correction));
    const Reduced r = ReduceMedium(y0 * 0.5);  // below pi/6: n < 256, q = 0
    const DoubleDouble half = Kernel(r.n, Prepare(r.hi, r.lo));
    const DoubleDouble square = Product(half.hi, half.hi);
    const double residual = 2.0 * ((z - square.hi) - (square.lo + 2.0 * half.hi * half.lo));
    y = QuickSum(y0, residual / std::sqrt((1.0 - a) * (1.0 + a)));
    if ((Bits(x) & SignBit) != 0) {
      const DoubleDouble d = QuickSum(trigonometry::PiHigh, -y.hi);
      y = QuickSum(d.hi, d.lo + (trigonometry::PiLow - y.lo));
    }
  }
  if (Decided(y.hi, y.lo, ArcCosineRounding)) return y.hi;

  // Undecided: acos(x) is y.hi or its neighbour on y.lo's side, whichever side
  // of their midpoint it lies; acos decreases, so acos(x) > midpoint exactly
  // when cos(midpoint) > x.
  const std::uint64_t bits = Bits(y.hi);
  const std::uint64_t m = (bits & FractionMask) | (std::uint64_t{1} << 52);
  const int e = static_cast<int>(bits >> 52) - 1075;
  if (y.lo > 0) {
    return trigonometry::CosineAbove(2 * m + 1, e - 1, x) ? std::bit_cast<double>(bits + 1) : y.hi;
  }
  const bool above = m == (std::uint64_t{1} << 52) ? trigonometry::CosineAbove(4 * m - 1, e - 2, x)
                                                   : trigonometry::CosineAbove(2 * m - 1, e - 1, x);
  return above ? y.hi : std::bit_cast<double>(bits - 1);
}

}  // namespace quorvel
