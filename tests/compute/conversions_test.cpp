/*
 * Checks the conversions of typed numbers and times by tables of named cases, which pin down what
 * malformed and out-of-range input gives as well as proper values. HhMmToHours goes through
 * ExpectValueOrNoResult, since some of its cases have no result; the two text readers are wanted
 * to give a value in every case, even for empty text.
 */
#include "compute/conversions.hpp"

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "no_result.hpp"

namespace quorvel {
namespace {

using testing::ExpectValueOrNoResult;
using testing::NoResult;

// The angle the sky turns in the given number of hours.
constexpr double HoursAngle(double hours) {
  return hours * HoursToDegrees * DegToRad;
}

// A wanted NaN means: no result, and invalid-operation must be raised.
// GoogleTest writes doubles with 17 significant digits.
TEST(HhMmToHours, Cases) {
  struct Case {
    const char* name;
    double v;
    double want;
    double tol;
  };
  // The two digits after the point are minutes: 1.45 is 1 + 45/60 = 1.75, and 1.75 is 1 + 75/60 =
  // 2.25. 2^63 - 1024 is the largest double below 2^63; it has no fraction, so it comes back
  // unchanged. The limit is the same on both sides, so -2^63 has no result either.
  const Case cases[] = {
      {"1 h 45 min", 1.45, 1.75, 1e-15},
      {"12 h 30 min", 12.30, 12.5, 1e-14},
      {"59 min", 0.59, 59.0 / 60, 1e-15},
      {"negative: both parts", -1.30, -1.5, 1e-15},
      {"75 min, unchecked", 1.75, 2.25, 1e-15},
      {"zero", 0, 0, 0},
      {"largest below 2^63", 0x1p63 - 1024, 0x1p63 - 1024, 0},
      {"2^63", 0x1p63, NoResult, 0},
      {"-2^63", -0x1p63, NoResult, 0},
      {"1e300", 1e300, NoResult, 0},
  };
  for (const Case& c : cases) {
    // Passed as a lambda so that the call runs between the clearing of the floating-point flags
    // and their test.
    ExpectValueOrNoResult(
        c.name, [&c] { return HhMmToHours(c.v); }, c.want, c.tol);
  }
}

TEST(HmsToRadians, Cases) {
  struct Case {
    const char* name;
    const char* text;
    double want;  // radians
    double tol;
  };
  // The parts are added with their own signs: "-1:30" is -1 + 30/60 = -0.5 hours, not -1.5. Parts
  // are not checked for range, so "25:70:00" is 25 + 70/60 hours.
  const Case cases[] = {
      {"hours only", "16", HoursAngle(16), 1e-15},
      {"hours and minutes", "16:30", HoursAngle(16.5), 1e-15},
      {"full time (254.80833 deg)", "16:59:14", 4.447244378185885, 1e-15},
      {"letters stop the hours", "16h59m14", HoursAngle(16), 1e-15},
      {"empty hours", ":30:00", HoursAngle(0.5), 1e-15},
      {"seconds keep further colons", "1:2:3:4", HoursAngle(1 + (2 + 3.0 / 60) / 60), 1e-15},
      {"sign belongs to the hours", "-1:30", HoursAngle(-0.5), 1e-15},
      {"malformed part loses its sign", "-5x", HoursAngle(5), 1e-15},
      {"out-of-range parts used", "25:70:00", HoursAngle(25 + 70.0 / 60), 1e-14},
      {"empty text", "", 0, 0},
      {"blank and unit", "5 h", HoursAngle(5), 1e-15},
  };
  for (const Case& c : cases) EXPECT_NEAR(HmsToRadians(c.text), c.want, c.tol) << c.name;

  EXPECT_NEAR(HmsToRadians("16:59:14") / DegToRad, 254.80833333333334, 1e-12) << "in degrees";
}

TEST(IntegerValue, Cases) {
  struct Case {
    const char* name;
    const char* text;
    std::int32_t want;
  };
  constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();
  // Decimal text stops at the 32-bit limits, while hex text wraps: $1FFFFFFFF keeps its low 32
  // bits, all ones, which is -1 as a signed number. A trailing letter costs the sign but not the
  // digits before it.
  const Case cases[] = {
      {"dollar hex", "$1F", 31},
      {"sign before hex prefix", "-$10", 0},
      {"bare 0x prefix", "0x", 0},
      {"0x, lower-case digits", "0x1f", 31},
      {"X prefix", "X10", 16},
      {"sign before 0x", "-0x10", 0},
      {"leading blanks, negative", "  -12", -12},
      {"plus sign", "+7", 7},
      {"blank after sign", "- 5", 0},
      {"trailing blank", "5 ", 5},
      {"trailing letter drops sign", "-5x", 5},
      {"empty", "", 0},
      {"blanks only", "   ", 0},
      {"largest 32-bit", "2147483647", Max},
      {"one past largest, saturated", "2147483648", Max},
      {"smallest 32-bit", "-2147483648", Min},
      {"far below, saturated", "-99999999999", Min},
      {"cut short, saturated unsigned", "99999999999x", Max},
      {"hex all ones wraps", "$FFFFFFFF", -1},
      {"hex keeps low 32 bits", "$1FFFFFFFF", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IntegerValue(c.text), c.want) << c.name << ": \"" << c.text << '"';
  }
}

}  // namespace
}  // namespace quorvel
