/*
 * Writes numbers and CSV fields as text of whatever length they need.
 */
#include "sky/text/format.hpp"

namespace quorvel::sky {

std::string Fixed(double value, int decimals, bool sign) {
  const char* pattern = sign ? "%+.*f" : "%.*f";
  // The first call only measures: 1.5 with two decimals and a sign gives 5, for "+1.50".
  const int n = std::snprintf(nullptr, 0, pattern, decimals, value);
  if (n <= 0) return {};
  std::string text(static_cast<std::size_t>(n), '\0');
  // The extra byte is for the closing NUL, which lands on the string's own.
  std::snprintf(text.data(), text.size() + 1, pattern, decimals, value);
  return text;
}

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n#") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace quorvel::sky
