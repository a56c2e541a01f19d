#include "evaluation/number_format.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace quorvel {
namespace {

constexpr int SignificantDigits = 18;

}  // namespace

std::string FormatFixed(double value, int width, int decimals) {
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

}  // namespace quorvel
