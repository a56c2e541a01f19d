// Sine, Cosine, SineCosine and ArcCosine against MPFR's correctly rounded
// sin, cos and acos: every result must be the same double, bit for bit.
//
// Arguments: seeded random ones in each range (QUORVEL_TRIG_ARGUMENTS per
// range and function, a sample by default; scripts/trigonometry-check.sh runs
// millions), the hard cases one can construct (tiny arguments, doubles next to
// multiples of pi/2 and of the table's step pi/512, arc cosines next to -1,
// -1/2, 0, 1/2 and 1), the hardest ones scripts/trigonometry-check.sh's bounded
// search found, and the special values.
#include <mpfr.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compute/trigonometry.hpp"
#include "compute/trigonometry_accurate.hpp"

namespace quorvel {
namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();

// MPFR with a double's precision and exponent range rounds to nearest exactly
// as IEEE double arithmetic would, subnormals included.
class Reference {
 public:
  Reference() {
    mpfr_set_emin(-1073);
    mpfr_set_emax(1024);
    mpfr_init2(x_, 53);
    mpfr_init2(y_, 53);
  }
  ~Reference() {
    mpfr_clear(x_);
    mpfr_clear(y_);
  }
  Reference(const Reference&) = delete;
  Reference& operator=(const Reference&) = delete;

  double Apply(int (*function)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t), double x) {
    mpfr_set_d(x_, x, MPFR_RNDN);
    const int inexact = function(y_, x_, MPFR_RNDN);
    mpfr_subnormalize(y_, inexact, MPFR_RNDN);
    return mpfr_get_d(y_, MPFR_RNDN);
  }

 private:
  mpfr_t x_;
  mpfr_t y_;
};

std::uint64_t Bits(double x) {
  return std::bit_cast<std::uint64_t>(x);
}

std::string Hex(double x) {
  char text[64];
  std::snprintf(text, sizeof text, "%a", x);
  return text;
}

// The same double (NaNs count as the same).
bool Same(double a, double b) {
  return Bits(a) == Bits(b) || (std::isnan(a) && std::isnan(b));
}

// Checks the four routines on every argument: sine and cosine on all, arc
// cosine on those in [-1, 1]; returns the number of arguments checked and
// reports the first few mismatches.
std::size_t CheckAll(const std::vector<double>& arguments, const std::string& what) {
  Reference reference;
  int failures = 0;
  for (const double x : arguments) {
    const double sine = reference.Apply(mpfr_sin, x);
    const double cosine = reference.Apply(mpfr_cos, x);
    double s = 0;
    double c = 0;
    SineCosine(x, s, c);
    const bool ok =
        Same(Sine(x), sine) && Same(Cosine(x), cosine) && Same(s, sine) && Same(c, cosine);
    bool acosOk = true;
    double arc = 0;
    if (std::fabs(x) <= 1) {
      arc = reference.Apply(mpfr_acos, x);
      acosOk = Same(ArcCosine(x), arc);
    }
    if ((!ok || !acosOk) && ++failures <= 10) {
      ADD_FAILURE() << what << ": x = " << Hex(x) << " sin " << Hex(Sine(x)) << " want "
                    << Hex(sine) << ", cos " << Hex(Cosine(x)) << " want " << Hex(cosine)
                    << ", SineCosine " << Hex(s) << " " << Hex(c)
                    << (std::fabs(x) <= 1 ? ", acos " + Hex(ArcCosine(x)) + " want " + Hex(arc)
                                          : std::string());
    }
  }
  return arguments.size();
}

std::size_t ArgumentsPerRange() {
  const char* text = std::getenv("QUORVEL_TRIG_ARGUMENTS");
  return text != nullptr ? std::strtoull(text, nullptr, 10) : 10000;
}

struct Range {
  const char* name;
  double low;
  double high;
};

TEST(TrigonometryRounding, SeededArgumentsInEachRange) {
  const Range ranges[] = {
      {"within pi/1024, no reduction", -0.003, 0.003},
      {"within pi/4", -0.785, 0.785},
      {"a few turns (angles of the program)", -10, 10},
      {"to the end of the short reduction, 2^14", -16384, 16384},
      {"beyond it", -1e15, 1e15},
      {"arc cosine's middle, |x| <= 1/2", -0.5, 0.5},
      {"arc cosine near 1", 0.999, 1},
      {"arc cosine near -1", -1, -0.999},
  };
  std::mt19937_64 random(20121206);
  const std::size_t count = ArgumentsPerRange();
  for (const Range& range : ranges) {
    std::uniform_real_distribution<double> draw(range.low, range.high);
    std::vector<double> arguments(count);
    for (double& x : arguments) x = draw(random);
    CheckAll(arguments, range.name);
  }
}

// Every size of double: the bits drawn evenly, so the exponent is too.
TEST(TrigonometryRounding, SeededArgumentsOfEveryExponent) {
  std::mt19937_64 random(1769);
  std::vector<double> arguments(ArgumentsPerRange());
  for (double& x : arguments) {
    x = std::bit_cast<double>(random() & 0xFFEFFFFFFFFFFFFF);  // finite, either sign
  }
  CheckAll(arguments, "every exponent");
  // Arc cosine's arguments of every exponent, from subnormal to 1.
  for (double& x : arguments) {
    x = std::bit_cast<double>(random() % Bits(1.0) | (random() & 0x8000000000000000));
  }
  CheckAll(arguments, "arc cosine, every exponent");
}

// The doubles around x: x itself and its neighbours up to k steps away.
void AddAround(std::vector<double>& arguments, double x, int k) {
  for (int i = -k; i <= k; ++i) {
    const std::uint64_t b = Bits(x);
    arguments.push_back(std::bit_cast<double>(b + static_cast<std::uint64_t>(i)));
  }
}

TEST(TrigonometryRounding, ConstructedHardCases) {
  std::vector<double> arguments;
  // Tiny arguments: the thresholds below which sin x = x and cos x = 1, and
  // powers of 2, where the gap below a double halves.
  for (int e = -1074; e <= 2; ++e) AddAround(arguments, std::ldexp(1.0, e), 2);
  // Doubles next to multiples of pi/2 (the nearest doubles to k pi/2 and their
  // neighbours), with the largest multiple the short reduction takes, and the
  // double nearest to a multiple of pi/2 of all (W. Kahan and S. McDonald).
  for (int k = 1; k <= 2000; ++k) AddAround(arguments, k * 1.5707963267948966, 3);
  for (int k = 10000; k <= 10430; ++k) AddAround(arguments, k * 1.5707963267948966, 1);
  AddAround(arguments, 5.319372648326541e+255, 3);
  AddAround(arguments, 6381956970095103.0 * std::ldexp(1.0, 797), 3);
  AddAround(arguments, 16384, 3);
  AddAround(arguments, std::numeric_limits<double>::max(), 3);
  // Next to the table's points i pi/512, where the kernel changes row.
  for (int i = 1; i <= 1024; ++i) {
    AddAround(arguments, i * 0.006135923151542565, 1);
    AddAround(arguments, (i + 0.5) * 0.006135923151542565, 1);
  }
  // Arc cosine next to -1, -1/2, 0, 1/2 and 1 (2^-53 steps below 1).
  for (int k = 1; k <= 3000; ++k) {
    arguments.push_back(1 - k * 0x1p-53);
    arguments.push_back(-1 + k * 0x1p-53);
  }
  for (const double x : {-0.5, 0.5, 0.0}) AddAround(arguments, x, 500);
  CheckAll(arguments, "constructed");
}

// The dialogue whose pass needs sin(0.20769418098732523), which lies 0.4954
// ulp from a double (the C library misrounds it too); and the hardest cases
// the bounded search of scripts/trigonometry-check.sh found: arguments whose
// sine, cosine or arc cosine lies nearest to the midpoint between two doubles
// among those searched (distance in units of the result's last place).
TEST(TrigonometryRounding, HardestFoundCases) {
  std::vector<double> arguments = {
      0.20769418098732523,
#include "trigonometry_hard_cases.inc"
  };
  CheckAll(arguments, "found");
}

// The accurate path on its own, where the fast path would otherwise decide
// nearly every argument: the correctly rounded sine and cosine, and the exact
// comparison of a cosine with a double that arc cosine's last step needs
// (the cosine of a 54-bit midpoint against doubles next to it).
TEST(TrigonometryRounding, AccuratePathOnItsOwn) {
  Reference reference;
  std::mt19937_64 random(1639);
  const Range ranges[] = {{"small", 0x1p-26, 1}, {"turns", 1, 100}, {"large", 1e4, 1e300}};
  for (const Range& range : ranges) {
    std::uniform_real_distribution<double> draw(std::log2(range.low), std::log2(range.high));
    for (int i = 0; i < 3000; ++i) {
      const double x = std::exp2(draw(random));
      EXPECT_TRUE(Same(trigonometry::AccurateSineOrCosine(false, x), reference.Apply(mpfr_sin, x)))
          << range.name << " sin " << Hex(x);
      EXPECT_TRUE(Same(trigonometry::AccurateSineOrCosine(true, x), reference.Apply(mpfr_cos, x)))
          << range.name << " cos " << Hex(x);
    }
  }
  mpfr_t m;
  mpfr_t cosine;
  mpfr_init2(m, 64);
  mpfr_init2(cosine, 300);
  std::uniform_real_distribution<double> angle(0x1p-26, 3.14159);
  for (int i = 0; i < 3000; ++i) {
    const double a = angle(random);
    // a + half its last place: a midpoint, 54 bits.
    int e = 0;
    std::frexp(a, &e);
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(a, 53 - e)) * 2 + 1;
    const int exponent = e - 54;
    mpfr_set_ui_2exp(m, mantissa, exponent, MPFR_RNDN);  // exact: 54 bits
    mpfr_cos(cosine, m, MPFR_RNDN);
    const double near = mpfr_get_d(cosine, MPFR_RNDN);
    for (const double x : {std::nextafter(near, -2.0), near, std::nextafter(near, 2.0)}) {
      const bool above = mpfr_cmp_d(cosine, x) > 0;
      EXPECT_EQ(trigonometry::CosineAbove(mantissa, exponent, x), above) << Hex(a) << " " << Hex(x);
    }
  }
  mpfr_clear(m);
  mpfr_clear(cosine);
}

TEST(TrigonometryRounding, SpecialValues) {
  const double tiny = std::numeric_limits<double>::denorm_min();
  const double smallest = std::numeric_limits<double>::min();
  const double largest = std::numeric_limits<double>::max();
  CheckAll({0.0, -0.0, tiny, -tiny, 0x1p-1060, smallest, -smallest, 1e-300, largest, -largest,
            1e300, 1e22, -1e22, 0x1p1023, 1.0, -1.0},
           "special");
  for (double (*function)(double) : {Sine, Cosine, ArcCosine}) {
    for (const double x : {Infinity, -Infinity, std::numeric_limits<double>::quiet_NaN()}) {
      EXPECT_TRUE(std::isnan(function(x))) << x;
    }
  }
  EXPECT_TRUE(std::signbit(Sine(-0.0)));
  EXPECT_TRUE(std::signbit(Sine(-tiny)));
}

}  // namespace
}  // namespace quorvel
