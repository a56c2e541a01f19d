// Instants typed one a line, for runs of many (almanac --instants).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sky/core/time.hpp"

namespace quorvel::sky {

// A date and a time of day as typed: seconds after 0 h of the date, which
// may run past 24 h as ParseTime allows.
struct TypedInstant {
  CalendarDate date;
  double seconds = 0;
};

// "YYYY-MM-DD hh:mm[:ss]" or "YYYY-MM-DDThh:mm[:ss]" (the date as ParseDate
// takes it, the time as ParseTime), or the date alone for 0 h; blanks and a
// CR around it are ignored. Nothing for any other text.
std::optional<TypedInstant> ParseInstant(std::string_view text);

// A list of instants, one a line, as a file or standard input holds it: lines
// end at LF, CR LF or CR alone, a UTF-8 byte-order mark may start it, and
// blank lines and comments carry none. Either every instant in order, or the
// first line that is none: its number (from 1) and its text as a message
// shows it (ShownText), with no instant.
struct InstantList {
  std::vector<TypedInstant> instants;
  std::size_t problemLine = 0;  // 0 when every line is read
  std::string problemText;
};
InstantList ReadInstantList(std::string_view text);

}  // namespace quorvel::sky
