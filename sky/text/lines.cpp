// Text files read whole: lines, blanks and comments.
#include "sky/text/lines.hpp"

namespace quorvel::sky {

namespace {

bool Blank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

}  // namespace

std::string_view WithoutByteOrderMark(std::string_view text) {
  if (text.starts_with(ByteOrderMark)) text.remove_prefix(ByteOrderMark.size());
  return text;
}

std::string_view TakeLine(std::string_view& text) {
  const std::size_t end = text.find_first_of("\r\n");
  const std::string_view line = text.substr(0, end);
  if (end == std::string_view::npos) {
    // Emptied here, so that a caller's loop over a non-empty `text` stops after a last line that
    // has no end.
    text = {};
  } else {
    // CR LF goes as one end; cut at the CR alone, it would give an extra empty line. With
    // "a\r\nb", `end` is 1, three bytes go and "b" is left.
    const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
    text.remove_prefix(end + (crlf ? 2 : 1));
  }
  return line;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && Blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && Blank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsBlankOrComment(std::string_view line) {
  line = TrimBlanks(line);
  return line.empty() || line.front() == '#';
}

}  // namespace quorvel::sky
