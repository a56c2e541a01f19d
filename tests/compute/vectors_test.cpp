/*
 * Checks the vector routines against tables of cases: polar to Cartesian conversion, difference,
 * scalar product and arc cosine. Vector results go through ExpectVector, which compares the stored
 * length r as well as the components. Scalar products are compared exactly, and arc cosines go
 * through ExpectValueOrNoResult, since some arguments have no result.
 */
#include "compute/vectors.hpp"

#include <cfenv>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "no_result.hpp"

#include "compute/conversions.hpp"

namespace quorvel {
namespace {

constexpr double Pi = 3.1415926535897932385;
using testing::ExpectValueOrNoResult;
using testing::NoResult;

// GoogleTest writes doubles with 17 significant digits, so a failure shows
// the wanted and the computed value in full.
void ExpectVector(const char* name, const CartVector& want, const CartVector& got, double tol) {
  // A tolerance of 0 demands equal values, though 0 and -0 still match; a NaN fails at any
  // tolerance.
  EXPECT_NEAR(got.r, want.r, tol) << name << ": r";
  EXPECT_NEAR(got.x, want.x, tol) << name << ": x";
  EXPECT_NEAR(got.y, want.y, tol) << name << ": y";
  EXPECT_NEAR(got.z, want.z, tol) << name << ": z";
}

TEST(PolarToCart, Cases) {
  struct Case {
    const char* name;
    PolarCoord p;
    CartVector want;
    double tol;
  };
  // Angles are in radians, longitude before latitude. Pi / 2 is rounded, so its cosine is about
  // 6e-17, not 0, and the pole needs a tolerance; 5e-6 is half the last decimal of the Sun's
  // wanted values.
  const Case cases[] = {
      {"equinox direction", {1, 0, 0}, {1, 1, 0, 0}, 0},
      {"north pole, any longitude", {1, 2.5, Pi / 2}, {1, 0, 0, 1}, 1e-16},
      {"origin, whatever the angles", {0, 1.2, -0.7}, {0, 0, 0, 0}, 0},
      {"r copied, not recomputed", {-2, 0, 0}, {-2, -2, 0, 0}, 0},
      {"default Sun (74.204, 22.645 deg)",
       {1, 74.204 * DegToRad, 22.645 * DegToRad},
       {1, 0.25123, 0.88806, 0.38502},
       5e-6},
  };
  for (const Case& c : cases) ExpectVector(c.name, c.want, PolarToCart(c.p), c.tol);
}

TEST(VecDiff, Cases) {
  struct Case {
    const char* name;
    CartVector a;
    CartVector b;
    CartVector want;
    double tol;
  };
  // The wanted r is the length of the difference: (4-1, 6-2, 1-1) = (3, 4, 0) gives 5, whatever 99
  // and -7 say.
  const Case cases[] = {
      {"equal vectors", {1, 0.3, -0.4, 0.5}, {1, 0.3, -0.4, 0.5}, {0, 0, 0, 0}, 0},
      {"3-4-0 triangle, input lengths ignored", {99, 4, 6, 1}, {-7, 1, 2, 1}, {5, 3, 4, 0}, 0},
      {"unit steps", {0, 1, 0, 0}, {0, 0, 1, 0}, {std::sqrt(2.0), 1, -1, 0}, 0},
  };
  for (const Case& c : cases) ExpectVector(c.name, c.want, VecDiff(c.a, c.b), c.tol);
}

TEST(ScalarProduct, Cases) {
  struct Case {
    const char* name;
    CartVector a;
    CartVector b;
    double want;
  };
  // Small integers keep the sums exact, as in 1*4 - 2*5 + 3*6 = 12.
  const Case cases[] = {
      {"not normalised", {2, 2, 0, 0}, {1, 1, 0, 0}, 2},
      {"r fields ignored", {0, 1, 2, 3}, {-5, 4, -5, 6}, 12},
      {"orthogonal", {1, 1, 0, 0}, {1, 0, 0, 1}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ScalarProduct(c.a, c.b), c.want) << c.name;
}

// A wanted NaN means: no angle, and invalid-operation must be raised.
TEST(ArcCos, Cases) {
  struct Case {
    const char* name;
    double x;
    double want;
    double tol;
  };
  // nextafter gives 1 + 2^-52, so an argument that rounding pushed just past 1 must not be clamped
  // to 1.
  const Case cases[] = {
      {"1", 1, 0, 0},
      {"-1", -1, Pi, 1e-15},
      {"0", 0, Pi / 2, 1e-15},
      {"0.5", 0.5, Pi / 3, 1e-15},
      {"tiny cosine", 1e-300, Pi / 2, 1e-15},
      {"just above 1", 1.0001, NoResult, 0},
      {"just below -1", -1.0001, NoResult, 0},
      {"one ulp above 1", std::nextafter(1.0, 2.0), NoResult, 0},
  };
  for (const Case& c : cases) {
    ExpectValueOrNoResult(
        c.name, [&c] { return ArcCos(c.x); }, c.want, c.tol);
  }
}

}  // namespace
}  // namespace quorvel
