// The transits of Venus from FirstYear to LastYear, as a table, and the
// nearest to a date for the messages of commands asked about a date without
// one. The table is the library's own reckoning (contacts I and IV and the
// greatest transit from the Earth's centre, UT dates; ContactsOn gives them);
// its test finds every inferior conjunction of the years with the
// ephemeris and checks that exactly these are transits, on the published
// dates.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "sky/core/time.hpp"

namespace quorvel::sky {

// One transit from the Earth's centre: the UT dates of contact I, greatest
// transit and contact IV.
struct TransitDays {
  CalendarDate first;
  CalendarDate greatest;
  CalendarDate last;
};

inline constexpr std::array<TransitDays, 10> TransitsInRange = {{
    {{1631, 12, 7}, {1631, 12, 7}, {1631, 12, 7}},
    {{1639, 12, 4}, {1639, 12, 4}, {1639, 12, 4}},
    {{1761, 6, 6}, {1761, 6, 6}, {1761, 6, 6}},
    {{1769, 6, 3}, {1769, 6, 3}, {1769, 6, 4}},
    {{1874, 12, 9}, {1874, 12, 9}, {1874, 12, 9}},
    {{1882, 12, 6}, {1882, 12, 6}, {1882, 12, 6}},
    {{2004, 6, 8}, {2004, 6, 8}, {2004, 6, 8}},
    {{2012, 6, 5}, {2012, 6, 6}, {2012, 6, 6}},
    {{2117, 12, 10}, {2117, 12, 11}, {2117, 12, 11}},
    {{2125, 12, 8}, {2125, 12, 8}, {2125, 12, 8}},
}};

// The transit whose contacts I to IV from the Earth's centre touch the UT
// date, if any.
std::optional<TransitDays> TransitTouching(CalendarDate date);

// The transits nearest to a date: the last that begins on or before it and
// the first that begins after it (none beyond the table's ends).
struct NearestTransits {
  std::optional<TransitDays> before;
  std::optional<TransitDays> after;
};

// The transits nearest to the date, for a message that says there is none
// on it: "the nearest are 2012-06-05/06 and 2117-12-10/11"; at the table's
// ends "the nearest is 1631-12-07 (none from 1600 before it)".
std::string NearestTransitsText(CalendarDate date);

}  // namespace quorvel::sky
