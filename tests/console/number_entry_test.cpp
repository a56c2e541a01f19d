/*
 * Checks TextToReal against two fixed tables of texts, one for the accepted grammar and one for
 * delicate rounding. Each case clears the floating-point exception flags, converts its text, then
 * examines the error position, the value and the flags, in that order of dependence: the flags are
 * sticky, so without the clearing one case's overflow would be blamed on the next. Values are
 * compared by their bits through SameDouble, and the rounding table is also held against strtod.
 * Show and Quoted only serve the failure messages.
 */
#include "console/number_entry.hpp"

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();

// The floating-point exceptions the program treats as fatal.
constexpr int FatalExceptions = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// A double with 17 significant digits and its exact binary form.
std::string Show(double v) {
  // Large enough for the longest finite double: about 24 characters for each of the two forms,
  // plus the blank, the parentheses and the NUL.
  char text[64];
  std::snprintf(text, sizeof text, "%.17g (%a)", v, v);
  return text;
}

// Same bits: tells -0 from 0, and needs no tolerance.
bool SameDouble(double a, double b) {
  // With == the case "-0" would also pass if the sign were lost, since -0.0 == 0.0.
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Renders bytes that a terminal would not show.
std::string Quoted(std::string_view text) {
  // Keeps the texts of thousands of digits out of the failure messages; the case name identifies
  // them.
  if (text.size() > 60) return "<" + std::to_string(text.size()) + " characters>";
  std::string out = "\"";
  for (const char c : text) {
    if (c == '\t') {
      out += "\\t";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// The value glibc's strtod (correctly rounded) gives for the text.
double Strtod(const std::string& text) {
  return std::strtod(text.c_str(), nullptr);
}

// A conversion that is not an overflow raises none of the exceptions the
// program traps (overflow is checked on its own).
void ExpectNoFatalException(const std::string& where) {
  // The flags read here are those gathered since the last feclearexcept, so the caller must clear
  // them just before the conversion.
  EXPECT_EQ(std::fetestexcept(FatalExceptions) & ~FE_OVERFLOW, 0)
      << where << ": invalid operation or division by zero raised";
}

TEST(TextToReal, Grammar) {
  struct Case {
    const char* name;
    const char* text;
    bool accepted;
    double value;          // when accepted
    // Counted from 1, with 0 kept for an accepted text. Where the text ends too early it is one
    // past the last character: "1e" gives 3, the empty text 1 and three blanks 4.
    std::size_t errorPos;  // when rejected
    bool overflows;        // FE_OVERFLOW raised (fatal in the program)
  };
  // Range has to be judged on digits and exponent together. In "500000e-329" the exponent alone is
  // far below the smallest double, yet the number is 5e-324, which rounds to the smallest
  // subnormal. Likewise "0e999999999999" is a plain zero and must not overflow.
  const Case cases[] = {
      {"plain decimal", "12.5", true, 12.5, 0, false},
      {"leading blank", " 7", true, 7, 0, false},
      {"several leading blanks", "   7", true, 7, 0, false},
      {"trailing blank", "7 ", false, 0, 2, false},
      {"exponent and sign", "-1.5e2", true, -150, 0, false},
      {"capital E", "2.5E-1", true, 0.25, 0, false},
      {"exponent with plus", "1e+5", true, 100000, 0, false},
      {"exponent letter without digits", "1e", false, 0, 3, false},
      {"exponent sign without digits", "1e+", false, 0, 4, false},
      {"exponent letter then other", "1ex", false, 0, 3, false},
      {"lone point", ".", true, 0, 0, false},
      {"exponent alone", "E5", true, 0, 0, false},
      {"lone plus", "+", false, 0, 2, false},
      {"lone minus", "-", false, 0, 2, false},
      {"blank after the sign", "- 5", false, 0, 2, false},
      {"letters", "abc", false, 0, 1, false},
      {"empty", "", false, 0, 1, false},
      {"blanks only", "   ", false, 0, 4, false},
      {"blanks and a sign", "  -", false, 0, 4, false},
      {"two points", "1.234.5", false, 0, 6, false},
      {"comma is no separator here", "12,5", false, 0, 3, false},
      {"tab is not a blank", "\t7", false, 0, 1, false},
      {"two signs", "+-5", false, 0, 2, false},
      {"sign, point, signed exponent", "+.5e-1", true, 0.05, 0, false},
      {"point without fraction digits", "5.", true, 5, 0, false},
      {"point without whole digits", ".5", true, 0.5, 0, false},
      {"leading zeros", "007.50", true, 7.5, 0, false},
      {"negative zero", "-0", true, -0.0, 0, false},
      {"negative lone point", "-.", true, -0.0, 0, false},
      {"too small: zero", "1e-400", true, 0.0, 0, false},
      {"too small, negative: negative zero", "-1e-400", true, -0.0, 0, false},
      {"subnormal", "1e-310", true, 0x0.012688b70e62bp-1022, 0, false},
      {"too large", "1e400", true, Inf, 0, true},
      {"too large, negative", "-1e400", true, -Inf, 0, true},
      {"zero with a huge exponent", "0e999999999999", true, 0.0, 0, false},
      {"huge exponent", "1e99999999999999999999", true, Inf, 0, true},
      {"tiny exponent", "1e-99999999999999999999", true, 0.0, 0, false},
      {"largest double", "1.7976931348623157e308", true, 0x1.fffffffffffffp+1023, 0, false},
      {"below the halfway to 2^1024: largest double", "1.7976931348623158e308", true,
       0x1.fffffffffffffp+1023, 0, false},
      {"beyond the halfway to 2^1024", "1.7976931348623159e308", true, Inf, 0, true},
      {"fraction digits shift a large exponent back", "0.00001e308", true, 1e303, 0, false},
      {"whole digits lift a small exponent", "500000e-329", true, 0x0.0000000000001p-1022, 0,
       false},
  };
  for (const Case& c : cases) {
    std::feclearexcept(FE_ALL_EXCEPT);
    const RealConversion got = TextToReal(c.text);
    // Taken right after the conversion, before the strings and comparisons below can touch the
    // flags.
    const bool overflowed = std::fetestexcept(FE_OVERFLOW) != 0;
    const std::string where = std::string(c.name) + " " + Quoted(c.text);
    // For a rejected text only the position counts; its value and flags are left unchecked.
    if (!c.accepted) {
      EXPECT_EQ(got.errorPos, c.errorPos) << where;
      continue;
    }
    EXPECT_EQ(got.errorPos, 0u) << where;
    EXPECT_TRUE(SameDouble(got.value, c.value))
        << where << ": want " << Show(c.value) << ", got " << Show(got.value);
    // Compared both ways: a missing overflow fails, and so does one raised for a text that fits.
    EXPECT_EQ(overflowed, c.overflows) << where << ": overflow raised";
    ExpectNoFatalException(where);
  }
}

// Texts whose rounding is delicate; glibc's strtod is correctly rounded, and
// where the result is known exactly it is given as well.
TEST(TextToReal, CorrectRounding) {
  struct Case {
    std::string name;
    std::string text;
    double exact;  // NaN: compare with strtod only
  };
  // NaN can serve as the marker because no text in the table converts to it; it has to be tested
  // with isnan, as NaN is unequal even to itself.
  constexpr double ByStrtod = std::numeric_limits<double>::quiet_NaN();

  std::string pattern;  // 4 999 fraction digits: 0.142857142857...
  for (int i = 0; pattern.size() < 4999; ++i) pattern += "142857"[i % 6];
  pattern.resize(4999);

  // The integer is about 9.88e4999, so e-4700 brings it to about 9.88e299, still a normal double,
  // and e-5310 to about 9.88e-311, a subnormal.
  std::string integer;  // 5 000 digits, scaled back with an exponent
  for (int i = 0; integer.size() < 5000; ++i) integer += "9876543210"[i % 10];

  // From 2^53 on, neighbouring doubles are 2 apart, so 2^53 + 1 lies midway between 2^53 and 2^53
  // + 2 and goes to 2^53, whose last significand bit is clear.
  const std::string half = "9007199254740993";  // 2^53 + 1: halfway between two doubles
  // 16 digits, the point and 4 983 zeros make 5 000 characters. A 1 appended after them is the
  // only digit that tells the text from the exact halfway, and must turn the rounding upwards.
  const std::string zeros(5000 - half.size() - 1, '0');

  const std::vector<Case> cases = {
      {"\"0.\" and 4 999 digits", "0." + pattern, ByStrtod},
      {"5 000-digit integer with exponent", integer + "e-4700", ByStrtod},
      {"5 000-digit integer, negative exponent into subnormals", integer + "e-5310", ByStrtod},
      {"5 000 digits, exactly halfway: even", half + "." + zeros, 0x1p53},
      {"5 000 digits, a hair above halfway: up", half + "." + zeros + "1", 0x1.0000000000001p53},
      {"halfway between 2^53 and its successor", half, 0x1p53},
      {"2^53 + 3: halfway, rounds up to even", "9007199254740995", 0x1.0000000000002p53},
      {"largest subnormal", "2.2250738585072011e-308", 0x0.fffffffffffffp-1022},
      {"smallest normal", "2.2250738585072014e-308", 0x1p-1022},
      {"exactly 1 + 2^-53: halfway, stays 1",
       "1.00000000000000011102230246251565404236316680908203125", 1.0},
      {"1 + 2^-53 and a bit: rounds up",
       "1.00000000000000011102230246251565404236316680908203125000000000001", 0x1.0000000000001p0},
      {"1 + 2^-53 less a bit: rounds down",
       "1.00000000000000011102230246251565404236316680908203124999999999999", 1.0},
      {"smallest subnormal", "4.9406564584124654e-324", 0x0.0000000000001p-1022},
      {"below half the smallest subnormal: zero", "2.4703282292062327e-324", 0.0},
      {"above half the smallest subnormal", "2.4703282292062328e-324", 0x0.0000000000001p-1022},
      {"0.1", "0.1", 0x1.999999999999ap-4},
      {"many leading zeros in the fraction", "0." + std::string(4000, '0') + "1e4000", 0.1},
  };
  for (const Case& c : cases) {
    const std::string where = c.name + " " + Quoted(c.text);
    std::feclearexcept(FE_ALL_EXCEPT);
    const RealConversion got = TextToReal(c.text);
    ExpectNoFatalException(where);
    // Checked apart because ExpectNoFatalException masks overflow out; every value in this table
    // is finite.
    EXPECT_FALSE(std::fetestexcept(FE_OVERFLOW)) << where << ": overflow raised";
    // A rejected text has no value worth comparing, so the test stops here.
    ASSERT_EQ(got.errorPos, 0u) << where;
    const double byStrtod = Strtod(c.text);
    EXPECT_TRUE(SameDouble(got.value, byStrtod))
        << where << ": strtod " << Show(byStrtod) << ", got " << Show(got.value);
    // The known value is an extra check, so that these cases do not rest on strtod alone.
    if (!std::isnan(c.exact)) {
      EXPECT_TRUE(SameDouble(got.value, c.exact))
          << where << ": want " << Show(c.exact) << ", got " << Show(got.value);
    }
  }
}

}  // namespace
}  // namespace quorvel
