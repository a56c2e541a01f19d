// The list of instants almanac --instants reads from a file or standard
// input, whatever bytes it holds. No undefined behaviour (the sanitizers
// watch); either instants that keep the parser's promises, or the number of a
// line that exists and its text fit for a message: one line, no control byte.
// A list of one line is that line as ParseInstant reads it.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sky/text/instant_text.hpp"
#include "sky/text/lines.hpp"
#include "sky/text/text.hpp"
#include "sky/text/time_text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvel::sky;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const InstantList list = ReadInstantList(text);

  // Lines end at LF, CR LF or CR: at most one per CR or LF, and one more.
  std::size_t lines = 1;
  for (const char c : text) lines += c == '\n' || c == '\r';
  if ((list.problemLine == 0) != list.problemText.empty()) std::abort();
  if (list.problemLine > lines || list.instants.size() > lines) std::abort();
  if (list.problemLine != 0 && !list.instants.empty()) std::abort();
  for (const char c : list.problemText) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) std::abort();
  }
  if (list.problemText.size() > 4 * ShownTextMost + 3) std::abort();

  // Each instant is a day of the calendar, as typed, and a time before 48 h.
  for (const TypedInstant& t : list.instants) {
    const std::optional<CalendarDate> date = ParseDate(DateText(t.date));
    if (!date || date->year != t.date.year || date->month != t.date.month ||
        date->day != t.date.day) {
      std::abort();
    }
    if (!(t.seconds >= 0 && t.seconds < 48 * 3600.0)) std::abort();
  }

  // One line (no line end, no byte-order mark): the list and ParseInstant agree.
  if (text.find_first_of("\r\n") == std::string_view::npos && !text.starts_with("\xEF\xBB\xBF")) {
    const std::optional<TypedInstant> one = ParseInstant(text);
    if (IsBlankOrComment(text)) {
      if (!list.instants.empty() || list.problemLine != 0) std::abort();
    } else if (one) {
      if (list.instants.size() != 1 || list.instants[0].seconds != one->seconds ||
          list.instants[0].date.day != one->date.day) {
        std::abort();
      }
    } else if (list.problemLine != 1) {
      std::abort();
    }
  }
  return 0;
}
