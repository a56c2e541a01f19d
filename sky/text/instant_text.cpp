// Instants typed one a line.
#include "sky/text/instant_text.hpp"

#include "sky/text/lines.hpp"
#include "sky/text/text.hpp"

namespace quorvel::sky {

// Takes a date alone, which means 0 seconds into that day, or a date, one space or T, and a time.
// A text shorter than a date is safe to cut and is left to ParseDate to refuse.
std::optional<TypedInstant> ParseInstant(std::string_view text) {
  text = TrimBlanks(text);
  constexpr std::size_t DateLength = 10;  // YYYY-MM-DD
  const std::optional<CalendarDate> date = ParseDate(text.substr(0, DateLength));
  if (!date) return std::nullopt;
  if (text.size() == DateLength) return TypedInstant{*date, 0};
  // At least 12 characters: the date's 10, the separator and something after it.
  if (text.size() < DateLength + 2 || (text[DateLength] != ' ' && text[DateLength] != 'T')) {
    return std::nullopt;
  }
  const std::optional<double> seconds = ParseTime(text.substr(DateLength + 1));
  if (!seconds) return std::nullopt;
  return TypedInstant{*date, *seconds};
}

InstantList ReadInstantList(std::string_view text) {
  text = WithoutByteOrderMark(text);
  InstantList list;
  std::size_t number = 0;
  while (!text.empty()) {
    const std::string_view line = TakeLine(text);
    // Blank and comment lines count too, so problemLine is the line's place in the text, from 1.
    ++number;
    if (IsBlankOrComment(line)) continue;
    const std::optional<TypedInstant> instant = ParseInstant(line);
    if (!instant) {
      // One bad line empties the list, so a caller never gets part of it.
      list.instants.clear();
      list.problemLine = number;
      list.problemText = ShownText(line);
      return list;
    }
    list.instants.push_back(*instant);
  }
  return list;
}

}  // namespace quorvel::sky
