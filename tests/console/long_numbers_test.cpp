// Numbers of thousands of digits must still convert to the correctly rounded
// double. The hardest texts are those within a hair of the midpoint between two
// neighbouring doubles: only a digit thousands of places in decides the
// rounding, so a reading that keeps the first 17 or 19 digits, or rounds in
// steps, goes wrong there.
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "console/number_entry.hpp"

namespace quorvel {
namespace {

constexpr std::size_t Digits = 5000;

// The exact decimal expansion of the midpoint between low and its upper
// neighbour (exact in the 64-bit significand of long double), with a point and
// no trailing zeros after it.
std::string Midpoint(double low) {
  const long double mid =
      (static_cast<long double>(low) + static_cast<long double>(std::nextafter(low, INFINITY))) / 2;
  std::string text(1500, '\0');
  text.resize(static_cast<std::size_t>(std::snprintf(text.data(), text.size(), "%#.1100Lf", mid)));
  text.erase(text.find_last_not_of('0') + 1);
  return text;
}

// The text padded with digits to Digits characters.
std::string Padded(const std::string& text, char digit) {
  return text + std::string(Digits - text.size(), digit);
}

// A hair above the text: a 1 in the last of Digits places.
std::string HairAbove(const std::string& text) {
  std::string above = Padded(text, '0');
  above.back() = '1';
  return above;
}

// A hair below the text: its last digit one less (borrowing), then nines.
std::string HairBelow(std::string text) {
  for (auto it = text.rbegin(); it != text.rend(); ++it) {
    if (*it == '.') continue;
    if (*it != '0') {
      --*it;
      break;
    }
    *it = '9';
  }
  return Padded(text, '9');
}

TEST(TextToReal, FiveThousandDigitsRoundCorrectly) {
  const double lows[] = {
      74.204, 1.0, 0.1, 1e300, 2.2250738585072014e-308, 4.9406564584124654e-324, 0.715, 8.78948};
  for (const double low : lows) {
    const double high = std::nextafter(low, INFINITY);
    const std::string mid = Midpoint(low);
    // Of two neighbours, the even one has the last bit of its significand clear.
    const double even = (std::bit_cast<std::uint64_t>(low) & 1) == 0 ? low : high;
    struct Case {
      const char* name;
      std::string text;
      double want;
    };
    const Case cases[] = {
        {"a hair above the midpoint", HairAbove(mid), high},
        {"a hair below the midpoint", HairBelow(mid), low},
        {"the midpoint itself, to even", Padded(mid, '0'), even},
    };
    for (const Case& c : cases) {
      ASSERT_EQ(c.text.size(), Digits);
      const RealConversion got = TextToReal(c.text);
      EXPECT_EQ(got.errorPos, 0U) << c.name << " of " << low;
      EXPECT_EQ(got.value, c.want) << c.name << " of " << low;
      // The C library's reading, correctly rounded as well, agrees.
      EXPECT_EQ(got.value, std::strtod(c.text.c_str(), nullptr)) << c.name << " of " << low;
    }
  }
}

TEST(TextToReal, LongRunsOfZerosAroundTheDigits) {
  struct Case {
    const char* name;
    std::string text;
    double want;
  };
  const Case cases[] = {
      {"zeros before", std::string(Digits, '0') + "74.204", 74.204},
      {"zeros after the point, exponent makes up", "0." + std::string(Digits, '0') + "74204e5002",
       74.204},
      {"zeros after the digits", "74.204" + std::string(Digits, '0'), 74.204},
      {"zeros after the digits, negative exponent", "74204" + std::string(Digits, '0') + "e-5003",
       74.204},
      {"all zeros", "-" + std::string(Digits, '0') + "." + std::string(Digits, '0'), -0.0},
  };
  for (const Case& c : cases) {
    const RealConversion got = TextToReal(c.text);
    EXPECT_EQ(got.errorPos, 0U) << c.name;
    EXPECT_EQ(got.value, c.want) << c.name;
    EXPECT_EQ(std::signbit(got.value), std::signbit(c.want)) << c.name;
  }
}

// Exponents of ten digits and more, with 2^28 zeros that shift them back into
// range, or further out. The library's conversion caps a written exponent at
// about 2^28 without an error, so such texts once read as 1 and 0.1.
TEST(TextToReal, HugeExponentsBeyondTheLibrarysCap) {
  constexpr std::size_t Zeros = std::size_t{1} << 28;
  struct Case {
    const char* name;
    bool tenths;  // "0.", 2^28 zeros, "1" (10^-(2^28 + 1)); else "1", 2^28 zeros (10^(2^28))
    const char* exponent;
    double want;  // infinity: the overflow, fatal in the program
  };
  const Case cases[] = {
      {"1, 2^28 zeros, e-2684354560: 1e-2415919104, zero", false, "e-2684354560", 0.0},
      {"0., 2^28 zeros, 1e2684354560: 1e2415919103, overflow", true, "e2684354560",
       std::numeric_limits<double>::infinity()},
      {"1, 2^28 zeros, e-268435456: exactly 1", false, "e-268435456", 1.0},
      {"0., 2^28 zeros, 1e268435457: exactly 1", true, "e268435457", 1.0},
      {"0., 2^28 zeros, 1e268435765: 1e308", true, "e268435765", 1e308},
      {"1, 2^28 zeros, e-268435779: 1e-323, subnormal", false, "e-268435779", 1e-323},
  };
  // Two texts of 2^28 digits, their exponents written over one after another.
  std::string ones = "1" + std::string(Zeros, '0');
  std::string tenths = "0." + std::string(Zeros, '0') + "1";
  const std::size_t onesSize = ones.size();
  const std::size_t tenthsSize = tenths.size();
  for (const Case& c : cases) {
    std::string& text = c.tenths ? tenths : ones;
    text.resize(c.tenths ? tenthsSize : onesSize);
    text += c.exponent;
    std::feclearexcept(FE_ALL_EXCEPT);
    const RealConversion got = TextToReal(text);
    const bool overflowed = std::fetestexcept(FE_OVERFLOW) != 0;
    EXPECT_EQ(got.errorPos, 0U) << c.name;
    EXPECT_EQ(got.value, c.want) << c.name;
    EXPECT_EQ(overflowed, std::isinf(c.want)) << c.name;
  }
  // The same limit without the zeros: an exponent of 30 digits.
  EXPECT_EQ(TextToReal("1e-123456789012345678901234567890").value, 0.0);
}

}  // namespace
}  // namespace quorvel
