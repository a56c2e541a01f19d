#include "compute/number_reader.hpp"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <system_error>

namespace quorvel {
namespace {

constexpr bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::size_t SkipDigits(std::string_view text, std::size_t i) {
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i;
}

// The digits of the number before and after the point, read as one whole
// number while there are at most 19 of them; count goes on counting.
struct Significand {
  std::uint64_t value = 0;
  std::size_t count = 0;
};
constexpr std::size_t SignificandDigitsMax = 19;  // 10^19 - 1 < 2^64

// Skips a run of digits from i, as SkipDigits, adding them to the significand.
std::size_t ScanDigits(std::string_view text, std::size_t i, Significand& significand) {
  const std::size_t start = i;
  std::uint64_t value = significand.value;
  for (; i < text.size(); ++i) {
    const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
    if (digit > 9) break;
    value = value * 10 + digit;  // wraps beyond 19 digits, which count then tells
  }
  significand.value = value;
  significand.count += i - start;
  return i;
}

// The written exponent, saturated at 10^17: far beyond any double's range, and
// beyond any count of digits a text in memory can have, so that the exponent
// of the first digit (the count of digits before it taken off or added) is
// still far out of range when this one is.
std::int64_t ExponentValue(std::string_view digits, bool negative) {
  constexpr std::int64_t Limit = 100'000'000'000'000'000;
  std::int64_t e = 0;
  for (const char c : digits) e = e >= Limit / 10 ? Limit : e * 10 + (c - '0');
  return negative ? -e : e;
}

// The value significand * 10^exponent when one IEEE operation gives it
// correctly rounded: at most 19 digits forming a whole number up to 2^53, and
// an exponent from -22 to 22, so that both operands are exact doubles and
// the one multiplication or division rounds, as a correctly rounded
// conversion does. Typed values (0.210490, -149.983, 01.45) are all of this
// kind.
std::optional<double> ExactValue(const Significand& significand, std::int64_t exponent) {
  static constexpr double Powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  constexpr std::int64_t MaxPower = 22;
  constexpr std::uint64_t MaxExact = std::uint64_t{1} << 53;
  if (significand.count > SignificandDigitsMax || significand.value > MaxExact ||
      exponent < -MaxPower || exponent > MaxPower) {
    return std::nullopt;
  }
  const auto digits = static_cast<double>(significand.value);
  return exponent < 0 ? digits / Powers[-exponent] : digits * Powers[exponent];
}

double Overflow(bool negative) {
  // Real arithmetic, so that the overflow trap reports it like any other.
  volatile double largest = DBL_MAX;
  return negative ? -largest * 2.0 : largest * 2.0;
}

// Any other number, from its digits before and after the point and the
// written exponent, by the library's correctly rounded conversion. The library
// is not given the text itself: it caps a written exponent (at about 2^28) and
// would read "1", 2^28 zeros and "e-2684354560" as 1. It gets the number
// rewritten as its significant digits and a small exponent, from x, the
// decimal exponent of the first significant digit, computed here without a
// cap:
//   - x above 308: the number is beyond the largest double, the overflow;
//   - x below -325: it is below half the smallest subnormal, and reads as 0;
//   - otherwise x is small, and of the digits only the first 800 are given,
//     with a final 1 standing for any non-zero digit beyond them. That rounds
//     the same: a point halfway between two doubles, where the rounding turns,
//     has at most 767 significant digits, so the digits beyond the 800th
//     only tell on which side of such a point the number lies, and the 1 keeps
//     it on that side.
//
// Out of line, so that the usual route through Convert needs no room for the
// digits on the stack.
[[gnu::noinline]] double SlowValue(std::string_view whole, std::string_view fraction,
                                   std::int64_t exponent, bool negative) {
  constexpr std::int64_t LargestExponent = 308;    // DBL_MAX is 1.8e308
  constexpr std::int64_t SmallestExponent = -325;  // the smallest subnormal is 4.9e-324
  constexpr std::size_t KeptDigits = 800;

  std::int64_t firstExponent = 0;
  std::string_view lead;  // the digits from the first significant one to the point
  std::string_view rest = fraction;
  if (const std::size_t first = whole.find_first_not_of('0'); first != std::string_view::npos) {
    lead = whole.substr(first);
    firstExponent = static_cast<std::int64_t>(lead.size()) - 1 + exponent;
  } else {
    const std::size_t zeros = fraction.find_first_not_of('0');
    if (zeros == std::string_view::npos) return negative ? -0.0 : 0.0;
    rest = fraction.substr(zeros);
    firstExponent = -static_cast<std::int64_t>(zeros) - 1 + exponent;
  }
  if (firstExponent > LargestExponent) return Overflow(negative);
  if (firstExponent < SmallestExponent) return negative ? -0.0 : 0.0;

  // The digits as one whole number, and the exponent that scales it.
  char text[KeptDigits + 24];
  std::size_t size = 0;
  bool beyond = false;  // a non-zero digit past the kept ones
  for (const std::string_view digits : {lead, rest}) {
    const std::size_t take = std::min(digits.size(), KeptDigits - size);
    if (take > 0) std::memcpy(text + size, digits.data(), take);  // never from a null view
    size += take;
    beyond = beyond || digits.find_first_not_of('0', take) != std::string_view::npos;
  }
  if (beyond) text[size++] = '1';
  text[size++] = 'e';
  const std::int64_t scale = firstExponent - static_cast<std::int64_t>(size - 2);
  size = static_cast<std::size_t>(std::to_chars(text + size, text + sizeof text, scale).ptr - text);

  double magnitude = 0.0;
  const auto result = std::from_chars(text, text + size, magnitude);
  if (result.ec == std::errc::result_out_of_range) {
    if (firstExponent >= 0) return Overflow(negative);
    magnitude = 0.0;
  }
  return negative ? -magnitude : magnitude;
}

// TextToReal, where with commaIsPoint a comma stands for the point, as if
// every comma of the text were a point.
RealConversion Convert(std::string_view text, bool commaIsPoint) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == n) return {0.0, n + 1};

  const std::size_t numberStart = i;
  Significand significand;
  const std::size_t wholeEnd = ScanDigits(text, i, significand);
  std::size_t fractionStart = wholeEnd;
  std::size_t fractionEnd = wholeEnd;
  i = wholeEnd;
  if (i < n && (text[i] == '.' || (commaIsPoint && text[i] == ','))) {
    fractionStart = i + 1;
    fractionEnd = ScanDigits(text, fractionStart, significand);
    i = fractionEnd;
  }
  std::int64_t exponent = 0;
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    bool exponentNegative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
      exponentNegative = text[i] == '-';
      ++i;
    }
    const std::size_t digitsEnd = SkipDigits(text, i);
    if (digitsEnd == i) return {0.0, i + 1};
    exponent = ExponentValue(text.substr(i, digitsEnd - i), exponentNegative);
    i = digitsEnd;
  }
  if (i < n) return {0.0, i + 1};

  // No digit before or after the point.
  if (significand.count == 0) return {negative ? -0.0 : 0.0, 0};

  const auto fractionDigits = static_cast<std::int64_t>(fractionEnd - fractionStart);
  if (const auto exact = ExactValue(significand, exponent - fractionDigits); exact.has_value()) {
    return {negative ? -*exact : *exact, 0};
  }

  const std::string_view whole(text.data() + numberStart, wholeEnd - numberStart);
  const std::string_view fraction(text.data() + fractionStart, fractionEnd - fractionStart);
  return {SlowValue(whole, fraction, exponent, negative), 0};
}

}  // namespace

RealConversion TextToReal(std::string_view text) {
  return Convert(text, /*commaIsPoint=*/false);
}

RealConversion TypedTextToReal(std::string_view text) {
  return Convert(text, /*commaIsPoint=*/true);
}

}  // namespace quorvel
