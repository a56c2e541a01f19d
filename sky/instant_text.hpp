// Instants typed one a line, for runs of many (almanac --instants).
#pragma once

#include <optional>
#include <string_view>

#include "sky/sky.hpp"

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

// Whether a line of a list of instants carries none: blank, or a comment
// whose first non-blank character is #.
bool IsInstantComment(std::string_view line);

}  // namespace quorvel::sky
