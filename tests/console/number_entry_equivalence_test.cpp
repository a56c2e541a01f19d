// TextToReal converts the numbers people type (at most 19 digits, a small
// exponent) with one exact multiplication or division, and all others with
// std::from_chars. Here seeded random texts of the accepted form, inside and
// around that short route's range, must give the very double (bit for bit,
// sign of zero included) that the C library's strtod gives for the same text:
// a conversion of its own, so that neither route is checked against itself.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "console/number_entry.hpp"

namespace quorvel {
namespace {

std::string Digits(std::mt19937_64& random, std::size_t count) {
  std::string digits;
  for (std::size_t i = 0; i < count; ++i) digits.push_back(static_cast<char>('0' + random() % 10));
  return digits;
}

// A text of the accepted form: sign, digits, point, digits, exponent.
std::string RandomNumberText(std::mt19937_64& random) {
  std::string text;
  const auto roll = [&random](unsigned sides) { return random() % sides; };
  if (roll(4) == 0) text += roll(2) == 0 ? "-" : "+";
  std::string whole = Digits(random, roll(4) == 0 ? roll(25) : roll(8));
  std::string fraction = Digits(random, roll(4) == 0 ? roll(25) : roll(10));
  if (whole.empty() && fraction.empty()) whole = "0";
  text += whole;
  if (!fraction.empty() || roll(3) == 0) text += "." + fraction;
  if (roll(3) == 0) {
    text += roll(2) == 0 ? "e" : "E";
    if (roll(2) == 0) text += roll(2) == 0 ? "-" : "+";
    text += std::to_string(roll(4) == 0 ? roll(400) : roll(30));
  }
  return text;
}

// The value strtod gives (in the C locale, with a point), correctly rounded
// by glibc; below the smallest subnormal it gives 0, as TextToReal does.
double Reference(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  EXPECT_EQ(end, text.c_str() + text.size()) << text;
  return value;
}

// Beyond the largest double, TextToReal raises overflow instead.
bool FitsDouble(const std::string& text) {
  return std::isfinite(std::strtod(text.c_str(), nullptr));
}

TEST(TextToRealEquivalence, RandomTextsGiveTheLibraryValue) {
  std::mt19937_64 random(2012);
  int compared = 0;
  for (int i = 0; i < 300000; ++i) {
    const std::string text = RandomNumberText(random);
    if (!FitsDouble(text)) continue;  // beyond the largest double: the overflow, no value
    const RealConversion result = TextToReal(text);
    ASSERT_EQ(result.errorPos, 0U) << text;
    const double expected = Reference(text);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(expected), std::bit_cast<std::uint64_t>(result.value))
        << text << ": expected " << expected << ", got " << result.value;
    ++compared;
  }
  EXPECT_GT(compared, 250000);
}

TEST(TextToRealEquivalence, EdgesOfTheShortRoute) {
  // Around 2^53 = 9007199254740992, 19 and 20 digits, exponents 22 and 23.
  const char* const texts[] = {"9007199254740991",
                               "9007199254740992",
                               "9007199254740993",
                               "9007199254740993e-3",
                               "900719925474099.3",
                               "9999999999999999999",
                               "99999999999999999999",
                               "0000000000000000001",
                               "00000000000000000001",
                               "1e22",
                               "1e23",
                               "1e-22",
                               "1e-23",
                               "123456789e-22",
                               "123456789e-23",
                               "4.9406564584124654e-324",
                               "0.1",
                               "0.3",
                               "-0",
                               "-0.0e5",
                               "2.2250738585072014e-308"};
  for (const char* text : texts) {
    const RealConversion result = TextToReal(text);
    ASSERT_EQ(result.errorPos, 0U) << text;
    const double expected = Reference(text);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(expected), std::bit_cast<std::uint64_t>(result.value))
        << text;
  }
}

}  // namespace
}  // namespace quorvel
