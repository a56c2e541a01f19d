#include "compute/conversions.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvel {

namespace {

// The first magnitude a 64-bit whole part can no longer hold.
constexpr double WholePartLimit = 0x1p63;

// One past the largest positive 32-bit value: enough headroom to tell
// -2147483648 from numbers beyond it while keeping the accumulator small.
constexpr std::uint64_t DecimalCap = std::uint64_t{1} << 31;
constexpr std::uint64_t Int32Max = std::numeric_limits<std::int32_t>::max();

double InvalidOperation() {
  // A real 0/0, so that the processor raises invalid-operation (and traps
  // when the program has enabled that), rather than only returning NaN.
  volatile double zero = 0.0;
  return zero / zero;
}

// The value of c as a digit of the given base, or -1 when it is not one.
int DigitValue(char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (!hex) return -1;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

double HhMmToHours(double v) {
  if (!(std::fabs(v) < WholePartLimit)) return InvalidOperation();
  const double h = std::trunc(v);
  return h + (v - h) / HhMmDivisor;
}

std::int32_t IntegerValue(std::string_view text) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return 0;

  bool negative = false;
  bool hex = false;
  const std::string_view rest = text.substr(i);
  if (rest.front() == '+' || rest.front() == '-') {
    negative = rest.front() == '-';
    i += 1;
  } else if (rest.front() == '$' || rest.front() == 'x' || rest.front() == 'X') {
    hex = true;
    i += 1;
  } else if (rest.starts_with("0x") || rest.starts_with("0X")) {
    hex = true;
    i += 2;
  }

  std::uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const int digit = DigitValue(text[i], hex);
    if (digit < 0) break;
    const auto d = static_cast<std::uint64_t>(digit);
    if (hex) {
      magnitude = (magnitude * 16 + d) & 0xFFFFFFFFu;
    } else {
      magnitude = std::min(magnitude * 10 + d, DecimalCap);
    }
  }

  if (hex) return static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
  if (negative && i == text.size()) {
    return static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude));
  }
  return static_cast<std::int32_t>(std::min(magnitude, Int32Max));
}

HoursMinutesSeconds HmsParts(std::string_view text) {
  std::string_view hours = text;
  std::string_view minutes;
  std::string_view seconds;
  if (const std::size_t colon = text.find(':'); colon != std::string_view::npos) {
    hours = text.substr(0, colon);
    const std::string_view rest = text.substr(colon + 1);
    const std::size_t second = rest.find(':');
    minutes = rest.substr(0, second);
    if (second != std::string_view::npos) seconds = rest.substr(second + 1);
  }
  // An empty part reads as 0 through IntegerValue itself.
  return {IntegerValue(hours), IntegerValue(minutes), IntegerValue(seconds)};
}

double HmsToRadians(const HoursMinutesSeconds& time) {
  const double h = time.hours;
  const double m = time.minutes;
  const double s = time.seconds;
  return ((m + s / SecondsPerMinute) / MinutesPerHour + h) * HoursToDegrees * DegToRad;
}

double HmsToRadians(std::string_view text) {
  return HmsToRadians(HmsParts(text));
}

}  // namespace quorvel
