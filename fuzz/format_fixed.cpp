// FormatFixed against an independent formatting of the same value: the 18
// significant digits from printf's %.17e, rounded half away from zero at the
// last decimal shown by plain digit-string arithmetic, the sign whenever the
// sign bit is set, right-aligned in the field.
//
// Input: one byte choosing how the value is made, one for the width, one for
// the decimals, then eight bytes: the double's bits, or a whole number that is
// scaled down by a power of ten so that values ending in ...5 (the ties) are
// common.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "compute/number_format.hpp"
#include "trap_check.hpp"

namespace {

// Adds one to a string of decimal digits.
void Increment(std::string& digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return;
    }
    *it = '0';
  }
  digits.insert(digits.begin(), '1');
}

std::string Reference(double value, int width, int decimals) {
  std::string text = std::signbit(value) ? "-" : "";
  if (std::isnan(value) || std::isinf(value)) {
    text += std::isnan(value) ? "nan" : "inf";
  } else {
    char scientific[64];
    std::snprintf(scientific, sizeof scientific, "%.17e", std::fabs(value));
    std::string digits = std::string(1, scientific[0]) + std::string(scientific + 2, 17);
    const int exponent = std::atoi(scientific + 20);
    // The value is digits x 10^(exponent - 17); shown with `decimals` decimals
    // it is the whole number digits x 10^shift, rounded.
    const int shift = exponent - 17 + decimals;
    if (shift >= 0) {
      digits.append(static_cast<std::size_t>(shift), '0');
    } else if (-shift > 18) {
      digits = "0";
    } else {
      const std::size_t keep = 18 - static_cast<std::size_t>(-shift);
      const bool up = digits[keep] >= '5';
      digits.resize(keep);
      if (digits.empty()) digits = "0";
      if (up) Increment(digits);
    }
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    if (decimals > 0) {
      if (digits.size() <= static_cast<std::size_t>(decimals)) {
        digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
      }
      digits.insert(digits.size() - static_cast<std::size_t>(decimals), 1, '.');
    }
    text += digits;
  }
  if (text.size() < static_cast<std::size_t>(width)) {
    text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 11) return 0;
  const int width = data[1] % 48;
  const int decimals = data[2] % 24;
  double value = 0.0;
  if (data[0] % 2 == 0) {
    std::memcpy(&value, data + 3, sizeof value);
  } else {
    std::int64_t whole = 0;
    std::memcpy(&whole, data + 3, sizeof whole);
    value = static_cast<double>(whole) / std::pow(10.0, data[0] / 2 % 24);
  }

  std::string got;
  // The program formats its results with the traps on; a finite value must
  // never trap.
  const bool trapped = std::isfinite(value) && quorvel::fuzz::Traps([&] {
                         got = quorvel::FormatFixed(value, width, decimals);
                       });
  if (!std::isfinite(value)) got = quorvel::FormatFixed(value, width, decimals);
  const std::string want = Reference(value, width, decimals);
  if (trapped || got != want) {
    std::fprintf(stderr, "FormatFixed(%.17g, %d, %d): got [%s], want [%s]%s\n", value, width,
                 decimals, got.c_str(), want.c_str(), trapped ? " (trapped)" : "");
    std::abort();
  }
  return 0;
}
