#include "compute/number_format.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace quorvel {
namespace {

constexpr int SignificantDigits = 18;

}  // namespace

// One multiplication settles the rounding when y = magnitude * 10^decimals is
// below 10^15 and not within y * 2^-51 of halfway between two whole numbers.
//
// Why the rounding is the same: FormatFixed rounds the value's 18 significant
// digits half away from zero at the last decimal shown; with y below 10^15
// those digits reach beyond that decimal, and they differ from the value by at
// most 5e-18 of it. The multiplication errs by at most 2^-53 of y. Together
// that is less than y * 2^-52, so y lies on the same side of the halfway point
// as the 18 digits do.
bool RoundByMultiplication(double magnitude, int decimals, std::uint64_t& units) {
  constexpr double Limit = 1e15;
  static constexpr double Scale[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  if (decimals >= static_cast<int>(std::size(Scale))) return false;
  // Compared as bits, so that no comparison can raise a floating-point
  // exception, whatever the value: non-negative doubles order as their bits.
  if (std::bit_cast<std::uint64_t>(magnitude) >= std::bit_cast<std::uint64_t>(Limit)) return false;
  const double y = magnitude * Scale[decimals];
  if (y >= Limit) return false;
  const auto whole = static_cast<std::int64_t>(y);         // truncated
  const double fraction = y - static_cast<double>(whole);  // exact
  if (std::fabs(fraction - 0.5) <= y * 0x1p-51) return false;
  units = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
  return true;
}

namespace {

constexpr std::uint64_t PowersOfTen[] = {1,
                                         10,
                                         100,
                                         1'000,
                                         10'000,
                                         100'000,
                                         1'000'000,
                                         10'000'000,
                                         100'000'000,
                                         1'000'000'000,
                                         10'000'000'000,
                                         100'000'000'000,
                                         1'000'000'000'000,
                                         10'000'000'000'000,
                                         100'000'000'000'000,
                                         1'000'000'000'000'000,
                                         10'000'000'000'000'000,
                                         100'000'000'000'000'000,
                                         1'000'000'000'000'000'000,
                                         10'000'000'000'000'000'000U};

// "00" to "99": two digits per step.
constexpr auto DigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// Writes exactly count digits of value (below 10^count) so that they end at
// end; returns their start.
char* PutDigitsBefore(char* end, std::uint64_t value, std::size_t count) {
  for (; count >= 2; count -= 2) {
    const std::uint64_t rest = value / 100;
    end -= 2;
    std::memcpy(end, DigitPairs.data() + 2 * (value - 100 * rest), 2);
    value = rest;
  }
  if (count == 1) *--end = static_cast<char>('0' + value);
  return end;
}

// The number of digits of value, 1 for 0.
std::size_t DigitCount(std::uint64_t value) {
  std::size_t count = 1;
  while (count < std::size(PowersOfTen) && value >= PowersOfTen[count]) ++count;
  return count;
}

}  // namespace

// Writes the rounded magnitude (units of 10^-decimals, decimals at most 15)
// with its sign, right-aligned in width; out has room for max(width,
// FixedDirectRoom) bytes. Returns the length. One division parts the whole
// number from the decimals; the digits go two at a time.
std::size_t WriteDirect(bool negative, std::uint64_t units, int width, int decimals, char* out) {
  const auto fraction = static_cast<std::size_t>(decimals);
  const std::uint64_t whole = units / PowersOfTen[fraction];
  const std::uint64_t decimalDigits = units - whole * PowersOfTen[fraction];
  const std::size_t wholeDigits = DigitCount(whole);
  const std::size_t length = (negative ? 1 : 0) + wholeDigits + (fraction > 0 ? fraction + 1 : 0);
  const std::size_t total = std::max(length, static_cast<std::size_t>(std::max(width, 0)));

  // The blanks first, as a whole block when the text fits the short room.
  constexpr std::array<char, FixedDirectRoom> Blanks = [] {
    std::array<char, FixedDirectRoom> blanks{};
    blanks.fill(' ');
    return blanks;
  }();
  if (total <= FixedDirectRoom) {
    std::memcpy(out, Blanks.data(), FixedDirectRoom);
  } else {
    std::memset(out, ' ', total - length);
  }
  // From the right: the decimals, the point, the whole part, the sign.
  char* p = out + total;
  if (fraction > 0) {
    p = PutDigitsBefore(p, decimalDigits, fraction);
    *--p = '.';
  }
  p = PutDigitsBefore(p, whole, wholeDigits);
  if (negative) *--p = '-';
  return total;
}

double RoundedToDecimals(double value, int decimals) {
  static constexpr double Scale[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  constexpr double Exact = 0x1p53;
  if (decimals < 0 || decimals >= static_cast<int>(std::size(Scale))) return value;
  const double scale = Scale[decimals];  // exact
  const double scaled = value * scale;
  if (!(std::fabs(scaled) < Exact)) return value;
  // The product's rounding error, exactly: value * scale = scaled + error.
  const double error = std::fma(value, scale, -scaled);
  double units = std::nearbyint(scaled);   // half to even, of the rounded product
  const double fraction = scaled - units;  // exact: below 1 and a multiple of scaled's unit
  // Only a product at exactly half a unit can have been pushed there by its
  // rounding; the error tells to which side the exact product lies.
  if (std::fabs(fraction) == 0.5 && error != 0) {
    if ((error > 0) == (fraction > 0)) units += fraction > 0 ? 1.0 : -1.0;
  }
  const double result = units / scale;  // exact operands: the nearest double to the decimal
  return result == 0 ? std::copysign(0.0, value) : result;
}

std::string FormatFixedFromDigits(double value, int width, int decimals) {
  decimals = std::max(decimals, 0);
  const bool negative = std::signbit(value);

  // d.ddddddddddddddddde±x: exactly the 18 significant digits and the decimal
  // exponent of the first one.
  char scientific[40];
  const auto printed = std::to_chars(scientific, scientific + sizeof scientific, std::fabs(value),
                                     std::chars_format::scientific, SignificantDigits - 1);
  std::string text;
  if (!std::isfinite(value)) {
    if (negative) text.push_back('-');
    text.append(scientific, printed.ptr);
  } else {
    char digits[SignificantDigits];
    digits[0] = scientific[0];
    std::copy(scientific + 2, scientific + 1 + SignificantDigits, digits + 1);
    int exponent = 0;
    const char* e = scientific + 2 + SignificantDigits;  // after 'e'
    std::from_chars(e + (*e == '+' ? 1 : 0), printed.ptr, exponent);

    // The digit for 10^position, zero outside the 18 known digits.
    const auto digitAt = [&](int position) {
      const int k = exponent - position;
      return k >= 0 && k < SignificantDigits ? digits[k] - '0' : 0;
    };

    // Positions from one above the highest (room for a carry) down to -decimals.
    const int highest = std::max(exponent, 0) + 1;
    const int lowest = -decimals;
    std::string shown(static_cast<std::size_t>(highest - lowest + 1), '0');
    for (int p = highest; p >= lowest; --p) {
      shown[static_cast<std::size_t>(highest - p)] = static_cast<char>('0' + digitAt(p));
    }
    if (digitAt(lowest - 1) >= 5) {
      for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        if (*it != '9') {
          ++*it;
          break;
        }
        *it = '0';
      }
    }

    // Leading zeros of the whole part go; the units digit stays.
    const std::size_t units = static_cast<std::size_t>(highest);
    const std::size_t first = std::min(shown.find_first_not_of('0'), units);
    if (negative) text.push_back('-');
    text.append(shown, first, units + 1 - first);
    if (decimals > 0) {
      text.push_back('.');
      text.append(shown, units + 1, std::string::npos);
    }
  }
  if (text.size() < static_cast<std::size_t>(std::max(width, 0))) {
    text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  }
  return text;
}

std::string FormatFixed(double value, int width, int decimals) {
  decimals = std::max(decimals, 0);
  std::uint64_t units = 0;
  if (!RoundByMultiplication(std::fabs(value), decimals, units)) {
    return FormatFixedFromDigits(value, width, decimals);
  }
  if (width <= static_cast<int>(FixedDirectRoom)) {
    char text[FixedDirectRoom];
    return std::string(text, WriteDirect(std::signbit(value), units, width, decimals, text));
  }
  std::string text(static_cast<std::size_t>(width), ' ');
  text.resize(WriteDirect(std::signbit(value), units, width, decimals, text.data()));
  return text;
}

}  // namespace quorvel
