// Local time as the clocks of the past kept it: mean time of the site's
// meridian, or apparent (sundial) time, which the equation of time turns into
// mean time.
#pragma once

#include <optional>
#include <string_view>

#include "sky/core/time.hpp"

namespace quorvel::sky {

// What a clock shows.
enum class Clock {
  Utc,       // universal time
  Lmt,       // local mean time of the site's meridian: UT + longitude / (15 degrees per hour)
  Apparent,  // local apparent (sundial) time: local mean time + the equation of time
};

// "utc", "lmt" or "apparent".
std::string_view ClockName(Clock clock);
// The clock named by the text (case-insensitive; "lat", local apparent
// time, is "apparent"), or nothing.
std::optional<Clock> ParseClock(std::string_view text);

// The equation of time at the instant: apparent minus mean solar time,
// seconds, within +-1000 (the Sun's Greenwich hour angle from the apparent
// sidereal time and the Sun's apparent right ascension of date, less the
// mean time UT1 - 12 h).
double EquationOfTime(const Instant& instant);

// The UT of a clock's reading `clockSeconds` after 0 h of `date` at a site
// of the given longitude (radians, east positive; taken within +-pi), as
// seconds after 0 h UT of `date` (below 0 or past a day where the local date
// differs from Greenwich's). Nothing when the instant lies outside FirstYear
// to LastYear.
std::optional<double> UniversalSeconds(CalendarDate date, double clockSeconds, Clock clock,
                                       double longitude);

}  // namespace quorvel::sky
