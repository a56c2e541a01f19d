#include "compute/trigonometry.hpp"

#include <cfenv>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "no_result.hpp"

namespace quorvel {
namespace {

using testing::ExpectValueOrNoResult;
using testing::NoResult;

constexpr double Infinity = std::numeric_limits<double>::infinity();

// The routines' values, bit for bit, are checked against MPFR's correctly
// rounded ones in trigonometry_rounding_test.cpp; here, what the program's
// floating-point traps see of them.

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
