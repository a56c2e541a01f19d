#include "compute/number_format.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// A whole number written out in full from glibc's exact 18-significant-digit
// expansion ("%.17e"): the 18 digits, then zeros down to the units.
std::string WholeFrom18Digits(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17e", value);  // d.ddddddddddddddddde+xx
  std::string digits = std::string(1, text[0]) + std::string(text + 2, 17);
  const int exponent = std::atoi(text + 20);
  if (exponent >= 17) digits.append(static_cast<std::size_t>(exponent - 17), '0');
  return digits;
}

TEST(FormatFixed, Cases) {
  struct Case {
    const char* name;
    double value;
    int width;
    int decimals;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"beta of the example", 34.7987, 5, 1, " 34.8"},
      {"half away from zero", 0.25, 5, 1, "  0.3"},
      {"0.35 is 0.349999999999999978: down", 0.35, 4, 1, " 0.3"},
      {"0.95 is 0.949999999999999956: down", 0.95, 3, 1, "0.9"},
      {"no decimals, half up", 2.5, 0, 0, "3"},
      {"no decimals, negative half away from zero", -2.5, 0, 0, "-3"},
      {"0.5 with no decimals", 0.5, 1, 0, "1"},
      {"0.4 with no decimals", 0.4, 1, 0, "0"},
      {"wider than the field", 1234.56, 5, 1, "1234.6"},
      {"negative rounded to zero keeps its sign", -0.04, 4, 1, "-0.0"},
      {"negative zero", -0.0, 4, 1, "-0.0"},
      {"negative zero, no decimals", -0.0, 2, 0, "-0"},
      {"negative, rounded to zero, no decimals", -0.4, 2, 0, "-0"},
      {"zero", 0.0, 5, 2, " 0.00"},
      {"astronomical unit of the example", 23467.3, 5, 0, "23467"},
      {"carry into a new digit", 9.96, 4, 1, "10.0"},
      {"99.95 is 99.9500000000000028: up, carry", 99.95, 4, 1, "100.0"},
      {"carry through every digit", 999.96, 5, 1, "1000.0"},
      {"small positive", 0.0000001, 5, 2, " 0.00"},
      {"small, half a unit", 0.005, 5, 2, " 0.01"},
      {"parallax of the example, negative", -8.78948, 4, 1, "-8.8"},
      {"parallax of the example", 8.78948, 4, 1, " 8.8"},
      {"distance of the example", 1.6004637, 5, 2, " 1.60"},
      {"field exactly filled", 12.25, 5, 2, "12.25"},
      {"no field", 3.14159, 0, 3, "3.142"},
      {"decimals beyond the 18th digit are zeros", 0.1, 1, 20, "0.10000000000000000600"},
      {"1e300: digits beyond the 18th are zeros", 1e300, 5, 0, WholeFrom18Digits(1e300)},
      {"21-digit number: digits beyond the 18th are zeros", 123456789012345678901.0, 0, 0,
       WholeFrom18Digits(123456789012345678901.0)},
      {"negative 21-digit number", -123456789012345678901.0, 0, 0,
       "-" + WholeFrom18Digits(123456789012345678901.0)},
  };
  for (const Case& c : cases) {
    const std::string got = FormatFixed(c.value, c.width, c.decimals);
    EXPECT_EQ(got, c.want) << c.name << ": FormatFixed(" << std::setprecision(17) << c.value << ", "
                           << c.width << ", " << c.decimals << ")";
  }
}

// The expected texts above for the large numbers, spelled out.
TEST(FormatFixed, LargeNumbersSpelledOut) {
  const std::string e300 = WholeFrom18Digits(1e300);
  EXPECT_EQ(e300.size(), 301u);  // 10^300 has 301 digits
  EXPECT_EQ(e300.substr(0, 18), "100000000000000005");
  EXPECT_EQ(e300.find_first_not_of('0', 18), std::string::npos);

  EXPECT_EQ(WholeFrom18Digits(123456789012345678901.0), "123456789012345684000");
}

// RoundedToDecimals is what the C library's printf with %.Nf and strtod make
// of a value: checked on exact halves, where the rounding turns, and on
// seeded values against the C library itself.
TEST(RoundedToDecimals, AsPrintedAndReadBack) {
  struct Case {
    double value;
    int decimals;
    double want;
  };
  const Case cases[] = {
      {0.5, 0, 0.0},
      {1.5, 0, 2.0},
      {2.5, 0, 2.0},
      {-2.5, 0, -2.0},
      {0.125, 2, 0.12},
      {0.375, 2, 0.38},
      {1.0147351, 7, 1.0147351},
      {74.2040004, 6, 74.204},
      {-0.0000004, 6, -0.0},
      {0.0000004, 6, 0.0},
      {1.005, 2, 1.0},    // 1.005 is 1.00499999999999989...: below the half
      {2.675, 2, 2.67},   // 2.67499999999999982...
      {1e300, 6, 1e300},  // beyond 2^53 units: unchanged
  };
  for (const Case& c : cases) {
    const double got = RoundedToDecimals(c.value, c.decimals);
    EXPECT_EQ(got, c.want) << std::setprecision(17) << c.value << " to " << c.decimals;
    EXPECT_EQ(std::signbit(got), std::signbit(c.want)) << c.value;
  }
  std::mt19937_64 random(20120606);
  std::uniform_real_distribution<double> magnitude(-400.0, 400.0);
  for (int i = 0; i < 20000; ++i) {
    const double value = magnitude(random);
    const int decimals = i % 9;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    const double want = std::strtod(text, nullptr);
    ASSERT_EQ(RoundedToDecimals(value, decimals), want) << text;
  }
  // Exact halves of the last decimal kept, where only the product's error
  // tells the side: k + 1/2 units, as the nearest double.
  for (int k = 0; k < 2000; ++k) {
    const double value = (k + 0.5) / 1000;
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    ASSERT_EQ(RoundedToDecimals(value, 3), std::strtod(text, nullptr))
        << std::setprecision(17) << value;
  }
}

}  // namespace
}  // namespace quorvel
