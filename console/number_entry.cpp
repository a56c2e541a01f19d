#include "console/number_entry.hpp"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cstdint>
#include <system_error>

#include "console/output.hpp"
#include "console/prompt.hpp"

namespace quorvel {
namespace {

constexpr bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::size_t SkipDigits(std::string_view text, std::size_t i) {
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i;
}

// The written exponent, saturated far beyond any double's range.
std::int64_t ExponentValue(std::string_view digits, bool negative) {
  constexpr std::int64_t Limit = 1'000'000'000;
  std::int64_t e = 0;
  for (const char c : digits) e = std::min<std::int64_t>(e * 10 + (c - '0'), Limit);
  return negative ? -e : e;
}

// A conversion out of range is either far too large or far too small; the
// decimal exponent of the first non-zero digit tells which.
bool BeyondLargest(std::string_view whole, std::string_view fraction, std::int64_t exponent) {
  const std::size_t lead = whole.find_first_not_of('0');
  if (lead != std::string_view::npos) {
    return static_cast<std::int64_t>(whole.size() - lead) - 1 + exponent >= 0;
  }
  const std::size_t first = fraction.find_first_not_of('0');
  return -static_cast<std::int64_t>(first) - 1 + exponent >= 0;
}

double Overflow(bool negative) {
  // Real arithmetic, so that the overflow trap reports it like any other.
  volatile double largest = DBL_MAX;
  return negative ? -largest * 2.0 : largest * 2.0;
}

}  // namespace

RealConversion TextToReal(std::string_view text) {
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
  const std::size_t wholeEnd = SkipDigits(text, i);
  std::size_t fractionStart = wholeEnd;
  std::size_t fractionEnd = wholeEnd;
  i = wholeEnd;
  if (i < n && text[i] == '.') {
    fractionStart = i + 1;
    fractionEnd = SkipDigits(text, fractionStart);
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

  const std::string_view whole = text.substr(numberStart, wholeEnd - numberStart);
  const std::string_view fraction = text.substr(fractionStart, fractionEnd - fractionStart);
  if (whole.empty() && fraction.empty()) return {negative ? -0.0 : 0.0, 0};

  double magnitude = 0.0;
  const auto [end, error] = std::from_chars(text.data() + numberStart, text.data() + n, magnitude);
  if (error == std::errc::result_out_of_range) {
    if (BeyondLargest(whole, fraction, exponent)) return {Overflow(negative), 0};
    magnitude = 0.0;
  }
  return {negative ? -magnitude : magnitude, 0};
}

void ReadReal(std::string_view prompt, std::string& defaultText, double& value) {
  std::string copy;
  for (;;) {
    PromptLine(prompt, defaultText);
    RealConversion result;
    if (defaultText.find(',') == std::string::npos) {
      result = TextToReal(defaultText);
    } else {
      copy = defaultText;
      std::replace(copy.begin(), copy.end(), ',', '.');
      result = TextToReal(copy);
    }
    value = result.value;
    if (result.errorPos == 0) return;
    Write('\a');
    FlushOutput();
  }
}

}  // namespace quorvel
