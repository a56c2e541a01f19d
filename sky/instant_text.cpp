// Instants typed one a line.
#include "sky/instant_text.hpp"

namespace quorvel::sky {

namespace {

bool Blank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && Blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && Blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<TypedInstant> ParseInstant(std::string_view text) {
  text = Trimmed(text);
  constexpr std::size_t DateLength = 10;  // YYYY-MM-DD
  const std::optional<CalendarDate> date = ParseDate(text.substr(0, DateLength));
  if (!date) return std::nullopt;
  if (text.size() == DateLength) return TypedInstant{*date, 0};
  if (text.size() < DateLength + 2 || (text[DateLength] != ' ' && text[DateLength] != 'T')) {
    return std::nullopt;
  }
  const std::optional<double> seconds = ParseTime(text.substr(DateLength + 1));
  if (!seconds) return std::nullopt;
  return TypedInstant{*date, *seconds};
}

bool IsInstantComment(std::string_view line) {
  line = Trimmed(line);
  return line.empty() || line.front() == '#';
}

}  // namespace quorvel::sky
