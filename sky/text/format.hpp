// Text made for output: printf into a string, and a CSV field quoted where it
// must be. Every writer (the library's, the command line's, the server's)
// uses these, so that a number or a field reads alike in every output.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace quorvel::sky {

// printf into a string, at most 255 bytes (the patterns are the callers' own
// literals, for short fields and lines).
template <typename... Values>
std::string Format(const char* pattern, Values... values) {
  char buffer[256];
  const int n = std::snprintf(buffer, sizeof buffer, pattern, values...);
  return std::string(buffer, n < 0 ? 0 : std::min(static_cast<std::size_t>(n), sizeof buffer - 1));
}

// A number as printf's %.*f writes it, `decimals` digits after the point,
// at any size; with `sign` a + before positive numbers and zero (%+.*f).
std::string Fixed(double value, int decimals, bool sign = false);

// A CSV field: as it is, or between double quotes with each quote doubled
// when it holds a comma, a quote, a line end, or a # (which would make a
// comment of a line it begins).
std::string CsvField(std::string_view text);

}  // namespace quorvel::sky
