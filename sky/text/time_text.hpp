// Instants, days and times of day as text: ISO 8601 for files and programs,
// clock readings for tables and figures. Pure: each returns text.
#pragma once

#include <optional>
#include <string>

#include "sky/core/time.hpp"

namespace quorvel::sky {

// A date as YYYY-MM-DD, as ParseDate reads it.
std::string DateText(const CalendarDate& date);

// An instant as ISO 8601, rounded to the nearest second: 2012-06-05T22:09:38Z
// for UTC; for UT1 without the Z (which means UTC): 2117-12-11T02:48:20.
std::string IsoText(const Instant& instant);

// The instant of `seconds` after 0 h UT of `day` (with Delta T from its
// series, or the one given), as ISO 8601 with tenths of a second: with a Z in
// UTC (2004-06-08T05:20:43.2Z), without in UT1 (1769-06-03T19:27:45.2);
// empty outside the years covered.
std::string IsoTenths(CalendarDate day, double seconds,
                      std::optional<double> deltaT = std::nullopt);

// "UTC" or "UT1".
std::string TimeScaleName(TimeScale scale);

// Seconds after 0 h as hh:mm:ss, rounded to the nearest second (hours past
// 24 as they come).
std::string ClockText(double seconds);
// As hh:mm:ss.ss, rounded to the nearest hundredth.
std::string ClockHundredthsText(double seconds);
// As hh:mm of the day, rounded to the nearest minute (24:00 is 00:00).
std::string ClockMinutesText(double seconds);

// Sidereal time in hours as hh:mm:ss, rounded to the nearest second (24:00:00
// becomes 00:00:00).
std::string SiderealText(double hours);

}  // namespace quorvel::sky
