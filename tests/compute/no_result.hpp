// Checks for routines that either give a value or have no result: an argument
// outside their domain raises the floating-point invalid operation (fatal in the
// program, whose traps are on; a NaN here, where they are off).
#pragma once

#include <cfenv>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace quorvel::testing {

// The wanted value of a case that has no result.
inline constexpr double NoResult = std::numeric_limits<double>::quiet_NaN();

// Runs compute() and checks its value against want (within tol), or, when want
// is NoResult, that it gave NaN and raised the invalid operation.
template <class Compute>
void ExpectValueOrNoResult(const char* name, Compute compute, double want, double tol) {
  std::feclearexcept(FE_ALL_EXCEPT);
  const double got = compute();
  const bool invalid = std::fetestexcept(FE_INVALID) != 0;
  if (std::isnan(want)) {
    EXPECT_TRUE(std::isnan(got)) << name << ": got " << got;
    EXPECT_TRUE(invalid) << name << ": invalid-operation not raised";
  } else {
    EXPECT_NEAR(got, want, tol) << name;
    EXPECT_FALSE(invalid) << name << ": invalid-operation raised";
  }
}

}  // namespace quorvel::testing
