// Instants typed one a line.
#include "sky/instant_text.hpp"

#include "sky/text.hpp"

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
  // substr clips to what is there, so a text shorter than ten characters reaches ParseDate whole.
  const std::optional<CalendarDate> date = ParseDate(text.substr(0, DateLength));
  if (!date) return std::nullopt;
  if (text.size() == DateLength) return TypedInstant{*date, 0};
  // The length is tested first, so text[DateLength] exists when it is read. "2012-06-05T" has 11
  // characters and is refused here, as no time follows the separator.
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

// All or nothing: the first line that cannot be read empties the list and leaves its number and
// text. Lines count from 1, blanks and comments included.
InstantList ReadInstantList(std::string_view text) {
  constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(ByteOrderMark)) text.remove_prefix(ByteOrderMark.size());
  InstantList list;
  std::size_t number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\r\n");
    const std::string_view line = text.substr(0, end);
    ++number;
    if (end == std::string_view::npos) {
      text = {};
    } else {
      // CR LF is removed as one break; taken as two it would count an extra empty line and shift
      // problemLine. A lone CR or LF also ends a line.
      const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
      text.remove_prefix(end + (crlf ? 2 : 1));
    }
    if (IsInstantComment(line)) continue;
    const std::optional<TypedInstant> instant = ParseInstant(line);
    if (!instant) {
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
