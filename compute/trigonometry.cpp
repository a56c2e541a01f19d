#include "astro/trigonometry.hpp"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>

// What the determinism rests on. Every double operation must be rounded once,
// to double, in the order written: no evaluation in a wider format (x87), and
// no a * b + c fused into one rounding, which the compiler would do only on a
// processor that has the instruction. The build passes -ffp-contract=off and
// -fno-fast-math; tests/astro/trigonometry_test.cpp shows at run time that a
// product and a sum stay two roundings.
static_assert(FLT_EVAL_METHOD == 0, "double arithmetic must be evaluated in double");
#if defined(__FAST_MATH__)
#error "value-changing floating-point optimisations would make the results differ between machines"
#endif

namespace quorvel {
namespace {

// The compilers' 128-bit integer; __extension__ (which only a typedef takes)
// keeps -Wpedantic quiet about it.
// NOLINTNEXTLINE(modernize-use-using)
__extension__ typedef unsigned __int128 UInt128;

constexpr std::uint64_t SignBit = std::uint64_t{1} << 63;
constexpr std::uint64_t InfinityBits = 0x7FF0000000000000;

std::uint64_t Bits(double x) {
  return std::bit_cast<std::uint64_t>(x);
}

// The biased exponent field.
int ExponentField(double x) {
  return static_cast<int>((Bits(x) >> 52) & 0x7FF);
}

// 2^k for a k that gives a normal double.
double PowerOfTwo(int k) {
  return std::bit_cast<double>(static_cast<std::uint64_t>(k + 1023) << 52);
}

// ---------------------------------------------------------------------------
// Polynomial kernels on [-pi/4, pi/4], for an argument given as x + y with
// |y| below half a unit of x's last place. Both and their coefficients are
// those of the freely distributable libm of Sun Microsystems (fdlibm 5.3,
// 1993, files k_sin.c and k_cos.c), the cosine in the revised arrangement of
// FreeBSD's msun library (k_cos.c of 2004 by Bruce D. Evans), which keeps the
// error below one unit in the last place. The coefficients are minimax fits:
// sin(x) ~ x + S1 x^3 + ... + S6 x^13, error below 2^-58 of the result;
// cos(x) ~ 1 - x^2/2 + C1 x^4 + ... + C6 x^14, error below 2^-58.
// ---------------------------------------------------------------------------

constexpr double S1 = -1.66666666666666324348e-01;
constexpr double S2 = 8.33333333332248946124e-03;
constexpr double S3 = -1.98412698298579493134e-04;
constexpr double S4 = 2.75573137070700676789e-06;
constexpr double S5 = -2.50507602534068634195e-08;
constexpr double S6 = 1.58969099521155010221e-10;

constexpr double C1 = 4.16666666666666019037e-02;
constexpr double C2 = -1.38888888888741095749e-03;
constexpr double C3 = 2.48015872894767294178e-05;
constexpr double C4 = -2.75573143513906633035e-07;
constexpr double C5 = 2.08757232129817482790e-09;
constexpr double C6 = -1.13596475577881948265e-11;

double SineKernel(double x, double y) {
  const double z = x * x;
  const double v = z * x;
  const double r = S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)));
  return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

double CosineKernel(double x, double y) {
  const double z = x * x;
  const double z2 = z * z;
  const double r = z * (C1 + z * (C2 + z * C3)) + z2 * z2 * (C4 + z * (C5 + z * C6));
  const double halfZ = 0.5 * z;
  const double w = 1.0 - halfZ;
  return w + (((1.0 - w) - halfZ) + (z * r - x * y));
}

// ---------------------------------------------------------------------------
// Argument reduction: x = n pi/2 + (hi + lo), |hi + lo| about pi/4 at most,
// hi + lo correct to well beyond double precision.
// ---------------------------------------------------------------------------

struct Reduced {
  double hi;
  double lo;
  unsigned quadrant;  // n mod 4
};

// Arguments below 2^20 pi/2: Cody and Waite's reduction (W. J. Cody and
// W. Waite, Software Manual for the Elementary Functions, 1980) with pi/2 in
// three parts of 33 bits and their tails, as in fdlibm's e_rem_pio2.c, whose
// constants these are. n has at most 20 bits, so n times a 33-bit part is
// exact; the second and third parts are only taken when the first subtraction
// cancelled so many bits that the result needs them.
constexpr double MediumLimit = 0x1.921fb54442d18p+20;  // 2^20 pi/2
constexpr double TwoOverPi = 6.36619772367581382433e-01;
constexpr double PiOver2Part1 = 1.57079632673412561417e+00;      // first 33 bits of pi/2
constexpr double PiOver2Part1Tail = 6.07710050650619224932e-11;  // pi/2 - part 1
constexpr double PiOver2Part2 = 6.07710050630396597660e-11;      // second 33 bits
constexpr double PiOver2Part2Tail = 2.02226624879595063154e-21;  // pi/2 - parts 1, 2
constexpr double PiOver2Part3 = 2.02226624871116645580e-21;      // third 33 bits
constexpr double PiOver2Part3Tail = 8.47842766036889956997e-32;  // pi/2 - parts 1, 2, 3

Reduced ReduceMedium(double x) {
  // Adding and taking away 1.5 * 2^52 rounds to the nearest whole number.
  constexpr double RoundingShift = 0x1.8p52;
  const double n = (x * TwoOverPi + RoundingShift) - RoundingShift;
  double r = x - n * PiOver2Part1;
  double w = n * PiOver2Part1Tail;
  double hi = r - w;
  const int exponent = ExponentField(x);
  if (exponent - ExponentField(hi) > 16) {
    double t = r;
    w = n * PiOver2Part2;
    r = t - w;
    w = n * PiOver2Part2Tail - ((t - r) - w);
    hi = r - w;
    if (exponent - ExponentField(hi) > 49) {
      t = r;
      w = n * PiOver2Part3;
      r = t - w;
      w = n * PiOver2Part3Tail - ((t - r) - w);
      hi = r - w;
    }
  }
  return {hi, (r - hi) - w, static_cast<unsigned>(static_cast<std::int64_t>(n)) & 3U};
}

// The bits of 2/pi after the point, 64 to a word, most significant first
// (word 0 holds the bits of weight 2^-1 to 2^-64): 1,280 bits, enough for the
// largest double. Computed exactly with integer arithmetic (pi by Machin's
// formula, then 2^1280 * 2/pi); the words agree with the table of 2/pi
// published with fdlibm's k_rem_pio2.c (24 bits to an entry there).
constexpr std::uint64_t TwoOverPiBits[] = {
    0xA2F9836E4E441529, 0xFC2757D1F534DDC0, 0xDB6295993C439041, 0xFE5163ABDEBBC561,
    0xB7246E3A424DD2E0, 0x06492EEA09D1921C, 0xFE1DEB1CB129A73E, 0xE88235F52EBB4484,
    0xE99C7026B45F7E41, 0x3991D639835339F4, 0x9C845F8BBDF9283B, 0x1FF897FFDE05980F,
    0xEF2F118B5A0A6D1F, 0x6D367ECF27CB09B7, 0x4F463F669E5FEA2D, 0x7527BAC7EBE5F17B,
    0x3D0739F78A5292EA, 0x6BFB5FB11F8D5D08, 0x56033046FC7B6BAB, 0xF0CFBC209AF4361D};

// The 64 bits of 2/pi of weights 2^-k to 2^-(k+63); bits of weight 2^0 and
// above are 0.
std::uint64_t TwoOverPiWindow(int k) {
  if (k <= -63) return 0;
  if (k < 1) return TwoOverPiBits[0] >> (1 - k);
  const auto index = static_cast<unsigned>(k - 1);
  const unsigned word = index / 64;
  const unsigned shift = index % 64;
  if (shift == 0) return TwoOverPiBits[word];
  return (TwoOverPiBits[word] << shift) | (TwoOverPiBits[word + 1] >> (64 - shift));
}

// The exact product of two doubles as hi + lo (T. J. Dekker, A floating-point
// technique for extending the available precision, Numer. Math. 18, 1971):
// each factor split into two halves of 26 bits, whose products are exact.
void ExactProduct(double a, double b, double& hi, double& lo) {
  constexpr double Splitter = 0x1p27 + 1;
  const double ca = Splitter * a;
  const double aHigh = ca - (ca - a);
  const double aLow = a - aHigh;
  const double cb = Splitter * b;
  const double bHigh = cb - (cb - b);
  const double bLow = b - bHigh;
  hi = a * b;
  lo = ((aHigh * bHigh - hi) + aHigh * bLow + aLow * bHigh) + aLow * bLow;
}

// Larger arguments: the method of Payne and Hanek (M. H. Payne and
// R. N. Hanek, Radian reduction for trigonometric functions, SIGNUM Newsletter
// 18, 1983). For |x| = m 2^e with a 53-bit whole m, x 2/pi mod 4 needs only
// the 192 bits of 2/pi from weight 2^(1-e) on: earlier bits give multiples of
// 4, later ones less than 2^-137. The 245-bit product of m and those bits
// holds the quadrant and a fraction of 128 bits, which is then multiplied by
// pi/2 in double-double arithmetic. The fraction of a double's reduction is
// never below 2^-62 or so (the closest a double comes to a multiple of pi/2),
// so 128 bits leave it more than 60 correct bits.
Reduced ReduceLarge(double x) {
  const std::uint64_t bits = Bits(x) & ~SignBit;
  const int e = static_cast<int>(bits >> 52) - 1075;
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);

  const int first = e - 1;
  const UInt128 low = static_cast<UInt128>(m) * TwoOverPiWindow(first + 128);
  const UInt128 middle = static_cast<UInt128>(m) * TwoOverPiWindow(first + 64) + (low >> 64);
  const UInt128 high = static_cast<UInt128>(m) * TwoOverPiWindow(first) + (middle >> 64);
  const auto w0 = static_cast<std::uint64_t>(low);
  const auto w1 = static_cast<std::uint64_t>(middle);
  const auto w2 = static_cast<std::uint64_t>(high);

  // The product is x 2/pi times 2^190: bits 190 and 191 are the quadrant,
  // the 128 bits below them the fraction.
  unsigned quadrant = static_cast<unsigned>(w2 >> 62);
  UInt128 fraction = (static_cast<UInt128>(w2 & ((std::uint64_t{1} << 62) - 1)) << 66) |
                     (static_cast<UInt128>(w1) << 2) | (w0 >> 62);
  bool negative = false;
  if ((fraction >> 127) != 0) {  // half a quadrant or more: count from the next
    fraction = -fraction;
    quadrant += 1;
    negative = true;
  }
  const auto top = static_cast<std::uint64_t>(fraction >> 64);
  const int shift = top != 0 ? std::countl_zero(top)
                             : 64 + std::countl_zero(static_cast<std::uint64_t>(fraction) | 1);
  fraction <<= shift;
  // The fraction f = fraction * 2^-(128 + shift) as two doubles: its leading
  // 53 bits exactly, and the next 64 rounded.
  const double fHigh =
      static_cast<double>(static_cast<std::uint64_t>(fraction >> 75)) * PowerOfTwo(-53 - shift);
  const double fLow =
      static_cast<double>(static_cast<std::uint64_t>(fraction >> 11)) * PowerOfTwo(-117 - shift);

  constexpr double PiOver2High = 0x1.921fb54442d18p+0;
  constexpr double PiOver2Low = 0x1.1a62633145c07p-54;  // pi/2 - PiOver2High
  double p = 0;
  double pError = 0;
  ExactProduct(fHigh, PiOver2High, p, pError);
  const double tail = pError + (fHigh * PiOver2Low + fLow * PiOver2High);
  double hi = p + tail;
  double lo = tail - (hi - p);
  if (negative) {
    hi = -hi;
    lo = -lo;
  }
  if ((Bits(x) & SignBit) != 0) {
    hi = -hi;
    lo = -lo;
    quadrant = 0U - quadrant;
  }
  return {hi, lo, quadrant & 3U};
}

Reduced Reduce(double x) {
  return (Bits(x) & ~SignBit) < Bits(MediumLimit) ? ReduceMedium(x) : ReduceLarge(x);
}

constexpr std::uint64_t PiOver4Bits = 0x3FE921FB54442D18;  // pi/4 rounded down

}  // namespace

// Magnitudes are compared as bits, so that no comparison can raise
// invalid-operation for a NaN.
double Sine(double x) {
  const std::uint64_t magnitude = Bits(x) & ~SignBit;
  if (magnitude <= PiOver4Bits) return SineKernel(x, 0.0);
  if (magnitude >= InfinityBits) return x - x;  // infinity - infinity is invalid
  const Reduced r = Reduce(x);
  switch (r.quadrant) {
    case 0: return SineKernel(r.hi, r.lo);
    case 1: return CosineKernel(r.hi, r.lo);
    case 2: return -SineKernel(r.hi, r.lo);
    default: return -CosineKernel(r.hi, r.lo);
  }
}

double Cosine(double x) {
  const std::uint64_t magnitude = Bits(x) & ~SignBit;
  if (magnitude <= PiOver4Bits) return CosineKernel(x, 0.0);
  if (magnitude >= InfinityBits) return x - x;
  const Reduced r = Reduce(x);
  switch (r.quadrant) {
    case 0: return CosineKernel(r.hi, r.lo);
    case 1: return -SineKernel(r.hi, r.lo);
    case 2: return -CosineKernel(r.hi, r.lo);
    default: return SineKernel(r.hi, r.lo);
  }
}

void SineCosine(double x, double& sine, double& cosine) {
  const std::uint64_t magnitude = Bits(x) & ~SignBit;
  if (magnitude <= PiOver4Bits) {
    sine = SineKernel(x, 0.0);
    cosine = CosineKernel(x, 0.0);
    return;
  }
  if (magnitude >= InfinityBits) {
    sine = cosine = x - x;
    return;
  }
  const Reduced r = Reduce(x);
  const double s = SineKernel(r.hi, r.lo);
  const double c = CosineKernel(r.hi, r.lo);
  switch (r.quadrant) {
    case 0: sine = s, cosine = c; break;
    case 1: sine = c, cosine = -s; break;
    case 2: sine = -s, cosine = -c; break;
    default: sine = -c, cosine = s; break;
  }
}

// fdlibm's e_acos.c method, with its coefficients: for |x| <= 1/2,
// acos(x) = pi/2 - (x + x R(x^2)); beyond, acos(x) = 2 asin(sqrt((1 - |x|)/2))
// (or pi minus that for x < 0), with R(z) = P(z)/Q(z) a rational minimax fit of
// (asin(sqrt z) - sqrt z)/(z sqrt z) on [0, 1/4], error below 2^-58.6. The
// square root is the IEEE operation, rounded correctly like + - * /.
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
  constexpr double Pi = 3.14159265358979311600e+00;
  const auto ratio = [](double z) {
    const double p = z * (P0 + z * (P1 + z * (P2 + z * (P3 + z * (P4 + z * P5)))));
    const double q = 1.0 + z * (Q1 + z * (Q2 + z * (Q3 + z * Q4)));
    return p / q;
  };

  const std::uint64_t magnitude = Bits(x) & ~SignBit;
  if (magnitude >= Bits(1.0)) {
    if (magnitude == Bits(1.0)) return (Bits(x) & SignBit) != 0 ? Pi + 2.0 * PiOver2Low : 0.0;
    return (x - x) / (x - x);  // 0/0: invalid; a NaN passes through quietly
  }
  if (magnitude < Bits(0.5)) {
    return PiOver2High - (x - (PiOver2Low - x * ratio(x * x)));
  }
  if ((Bits(x) & SignBit) != 0) {
    const double z = (1.0 + x) * 0.5;
    const double s = std::sqrt(z);
    const double w = ratio(z) * s - PiOver2Low;
    return Pi - 2.0 * (s + w);
  }
  const double z = (1.0 - x) * 0.5;
  const double s = std::sqrt(z);
  // s split: its leading 21 bits, whose square is exact, and a correction.
  const double sHigh = std::bit_cast<double>(Bits(s) & 0xFFFFFFFF00000000);
  const double c = (z - sHigh * sHigh) / (s + sHigh);
  return 2.0 * (sHigh + (ratio(z) * s + c));
}

}  // namespace quorvel
