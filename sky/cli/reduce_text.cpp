/*
 * Turns doubles and notes into text; the optional overload of AppendExact defers to the plain one,
 * so a missing value and a non-finite one both leave the text as it was.
 */
#include "sky/cli/reduce_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace quorvel::sky::cli {

std::string Printed(const char* pattern, double value) {
  char text[64];
  const int n = std::snprintf(text, sizeof text, pattern, value);
  return std::string(text, n < 0 ? 0 : static_cast<std::size_t>(n));
}

void AppendExact(std::string& text, double value) {
  if (!std::isfinite(value)) return;
  char digits[32];
  const auto printed = std::to_chars(digits, digits + sizeof digits, value);
  text.append(digits, printed.ptr);
}

void AppendExact(std::string& text, const std::optional<double>& value) {
  if (value) AppendExact(text, *value);
}

void AppendComments(std::string& text, std::string_view notes) {
  while (!notes.empty()) {
    const std::size_t end = notes.find('\n');
    text.append("# ").append(notes.substr(0, end)).append("\n");
    // "a\nb\n" gives two comments, with no empty third.
    notes.remove_prefix(end == std::string_view::npos ? notes.size() : end + 1);
  }
}

}  // namespace quorvel::sky::cli
