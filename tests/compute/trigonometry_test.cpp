#include "compute/trigonometry.hpp"

#include <algorithm>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "no_result.hpp"

namespace quorvel {
namespace {

using testing::ExpectValueOrNoResult;
using testing::NoResult;

constexpr double Infinity = std::numeric_limits<double>::infinity();

// The error of got in units of the last place of the reference's rounding.
// The reference is the C library's long double routine (64-bit significand,
// argument reduced with a long table of 2/pi), 11 bits beyond a double: an
// independent computation, good to about 1/1000 of a double's last place.
double UlpError(double got, long double reference) {
  const double rounded = static_cast<double>(reference);
  const double magnitude = std::fabs(rounded);
  const double ulp = magnitude == 0 ? std::numeric_limits<double>::denorm_min()
                                    : std::nextafter(magnitude, Infinity) - magnitude;
  return static_cast<double>(std::fabs(static_cast<long double>(got) - reference) /
                             static_cast<long double>(ulp));
}

struct Range {
  const char* name;
  double low;
  double high;
};

// Below one unit in the last place: the routines are accurate enough that the
// program's figures do not suffer for being the same everywhere.
TEST(Trigonometry, SineAndCosineWithinOneUlpOnSeededArguments) {
  const Range ranges[] = {
      {"within pi/4", -0.785, 0.785},
      {"a few turns (angles of the program)", -10, 10},
      {"to the limit of the short reduction", -1.6e6, 1.6e6},
      {"beyond it", -1e15, 1e15},
  };
  std::mt19937_64 random(20121206);
  for (const Range& range : ranges) {
    std::uniform_real_distribution<double> draw(range.low, range.high);
    double worstSine = 0;
    double worstCosine = 0;
    for (int i = 0; i < 100000; ++i) {
      const double x = draw(random);
      worstSine = std::max(worstSine, UlpError(Sine(x), sinl(x)));
      worstCosine = std::max(worstCosine, UlpError(Cosine(x), cosl(x)));
    }
    EXPECT_LT(worstSine, 1.0) << range.name;
    EXPECT_LT(worstCosine, 1.0) << range.name;
  }
}

// Any finite double, however large (1e300 degrees typed by a user): the
// exponent drawn evenly, so that every size of argument is reduced.
TEST(Trigonometry, SineAndCosineWithinOneUlpForEveryExponent) {
  std::mt19937_64 random(1769);
  double worstSine = 0;
  double worstCosine = 0;
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t bits = random() & 0x7FEFFFFFFFFFFFFF;  // finite, either sign
    const double x = std::bit_cast<double>(bits | (random() & 0x8000000000000000));
    worstSine = std::max(worstSine, UlpError(Sine(x), sinl(x)));
    worstCosine = std::max(worstCosine, UlpError(Cosine(x), cosl(x)));
  }
  EXPECT_LT(worstSine, 1.0);
  EXPECT_LT(worstCosine, 1.0);
}

TEST(Trigonometry, ArcCosineWithinOneUlpOnSeededArguments) {
  const Range ranges[] = {
      {"whole domain", -1, 1},
      {"near 1", 0.999, 1},
      {"near -1", -1, -0.999},
      {"around the switch at 1/2", 0.49, 0.51},
  };
  std::mt19937_64 random(1874);
  for (const Range& range : ranges) {
    std::uniform_real_distribution<double> draw(range.low, range.high);
    double worst = 0;
    for (int i = 0; i < 100000; ++i) {
      const double x = draw(random);
      worst = std::max(worst, UlpError(ArcCosine(x), acosl(x)));
    }
    EXPECT_LT(worst, 1.0) << range.name;
  }
}

// Arguments where a reduction with too few bits of pi would fail: multiples
// of pi/2 as doubles, and the double closest to a multiple of pi/2 of all
// (5.319372648326541e255, found by W. Kahan and S. McDonald), whose cosine is
// about 1.1e-61; its reduction needs 62 more bits than the argument has.
TEST(Trigonometry, ArgumentsCloseToMultiplesOfHalfPi) {
  struct Case {
    const char* name;
    double x;
  };
  const Case cases[] = {
      {"pi/2", 0x1.921fb54442d18p+0},
      {"pi", 0x1.921fb54442d18p+1},
      {"2 pi", 0x1.921fb54442d18p+2},
      {"2^20 pi/2, the end of the short reduction", 0x1.921fb54442d18p+20},
      {"closest double to a multiple of pi/2", 5.319372648326541e+255},
      {"largest double", std::numeric_limits<double>::max()},
      {"1e22", 1e22},
  };
  for (const Case& c : cases) {
    for (const double x : {c.x, -c.x}) {
      EXPECT_LT(UlpError(Sine(x), sinl(x)), 1.0) << c.name << " " << x;
      EXPECT_LT(UlpError(Cosine(x), cosl(x)), 1.0) << c.name << " " << x;
    }
  }
}

// SineCosine shares one reduction between the two: it must give Sine's and
// Cosine's bits (which the tests above hold to the long double reference), on
// seeded arguments of every size, each quadrant, both signs, and the values
// without a result.
TEST(Trigonometry, SineCosineGivesSineAndCosine) {
  const auto same = [](double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
  };
  std::mt19937_64 random(1882);
  std::uniform_real_distribution<double> turn(-8.0, 8.0);
  std::vector<double> arguments = {0.0,
                                   -0.0,
                                   0x1.921fb54442d18p-1,
                                   0x1.921fb54442d18p+0,
                                   5.319372648326541e+255,
                                   std::numeric_limits<double>::max(),
                                   std::numeric_limits<double>::denorm_min()};
  for (int i = 0; i < 100000; ++i) arguments.push_back(turn(random));
  for (int i = 0; i < 20000; ++i) {
    arguments.push_back(std::bit_cast<double>(random() & 0x7FEFFFFFFFFFFFFF));  // finite
  }
  for (const double x : arguments) {
    double sine = 0.0;
    double cosine = 0.0;
    SineCosine(x, sine, cosine);
    ASSERT_TRUE(same(sine, Sine(x))) << x;
    ASSERT_TRUE(same(cosine, Cosine(x))) << x;
  }
  for (const double x :
       {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN()}) {
    double sine = 0.0;
    double cosine = 0.0;
    SineCosine(x, sine, cosine);
    EXPECT_TRUE(std::isnan(sine) && std::isnan(cosine)) << x;
  }
}

// Exact results, signs of zero, and the arguments without a result.
TEST(Trigonometry, SpecialValues) {
  struct Case {
    const char* name;
    double (*function)(double);
    double x;
    double want;
  };
  const double tiny = std::numeric_limits<double>::denorm_min();
  const Case cases[] = {
      {"sin 0", Sine, 0.0, 0.0},
      {"sin subnormal", Sine, tiny, tiny},
      {"cos 0", Cosine, 0.0, 1.0},
      {"cos -0", Cosine, -0.0, 1.0},
      {"acos 1", ArcCosine, 1.0, 0.0},
      {"acos 0", ArcCosine, 0.0, 0x1.921fb54442d18p+0},
      {"acos -1", ArcCosine, -1.0, 0x1.921fb54442d18p+1},
      {"sin infinity", Sine, Infinity, NoResult},
      {"cos -infinity", Cosine, -Infinity, NoResult},
      {"acos one ulp above 1", ArcCosine, std::nextafter(1.0, 2.0), NoResult},
      {"acos one ulp below -1", ArcCosine, std::nextafter(-1.0, -2.0), NoResult},
      {"acos -infinity", ArcCosine, -Infinity, NoResult},
  };
  for (const Case& c : cases) {
    ExpectValueOrNoResult(
        c.name, [&c] { return c.function(c.x); }, c.want, 0);
  }
  EXPECT_TRUE(std::signbit(Sine(-0.0)));
}

// A quiet NaN passes through, as through any arithmetic, without raising
// invalid-operation: the program's trap must only fire where a value is made.
TEST(Trigonometry, QuietNanPassesWithoutRaisingInvalid) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (double (*function)(double) : {Sine, Cosine, ArcCosine}) {
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_TRUE(std::isnan(function(nan)));
    EXPECT_EQ(std::fetestexcept(FE_INVALID), 0);
  }
}

// The routines' determinism rests on a * b + c being two roundings, as the
// build demands (-ffp-contract=off): compiled for a processor with fused
// multiply-add, the compiler would otherwise be free to fuse them. Here the
// fused result differs from the rounded product plus c, so a build that fuses
// fails.
TEST(Trigonometry, ProductAndSumAreNotFused) {
  volatile double a = 1.0 + 0x1p-30;
  volatile double b = 1.0 - 0x1p-30;
  volatile double c = -1.0;
  const double x = a;
  const double y = b;
  const double z = c;
  const double unfused = x * y + z;  // the product rounds to 1: the sum is 0
  EXPECT_EQ(unfused, 0.0);
  EXPECT_EQ(std::fma(x, y, z), -0x1p-60);  // what fusing would give
}

}  // namespace
}  // namespace quorvel
