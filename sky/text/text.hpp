// What users type: dates, times, angles and sites.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sky/core/ephemeris.hpp"
#include "sky/core/time.hpp"

namespace quorvel::sky {

// What users type. Each returns nothing for text it does not accept.
// YYYY-MM-DD, a day of the Gregorian calendar.
std::optional<CalendarDate> ParseDate(std::string_view text);
// hh:mm or hh:mm:ss (seconds may have decimals), UT; hours 0 to 47 (24:00 and
// later is the next day, so that a run can follow a transit past midnight);
// returns seconds after 0 h.
std::optional<double> ParseTime(std::string_view text);
// Decimal degrees (-33.862) or D:M:S or D:M (-33:51:43), sign for the whole
// angle; returns degrees.
std::optional<double> ParseAngle(std::string_view text);
// A finite decimal number, the whole text, as a log's fields hold it: an
// optional sign, digits with an optional point, an optional exponent (no hex,
// no inf or nan, no spaces).
std::optional<double> ParseDecimal(std::string_view text);

// A site typed as LAT,LON[,HEIGHT], latitude first. Each coordinate is
// either signed, as ParseAngle reads it (degrees north, east: -33.862 or
// -33:51:43; longitudes to 360), or unsigned with its hemisphere's letter
// after it, N or S, E or W in either case (33.862S, 33:51:43s; longitudes to
// 180); the two coordinates either both have their letter or neither does.
// A degree sign may follow the number and spaces may surround the parts, so
// that "21.307° N, 157.858° W", as the legends write a site, reads back.
// HEIGHT is metres above the sea, -1000 to 100000. Returns the site in
// radians and metres, or the problem: one line naming the faulty part, not
// quoting the text.
struct SiteText {
  std::optional<Site> site;
  std::string problem;  // why the text is no site, when it is none
};
SiteText ParseSite(std::string_view text);

// Sites as ParseSite takes them, to show in a message about a site.
inline constexpr std::string_view SiteExamples = "21.3N,157.8W or 21.307,-157.858,5";

// Outside text as a message shows it: control characters (a NUL, an
// escape) as \xNN (EscapedControls), and at most ShownTextMost bytes of it,
// whole characters, then "...", so that a message stays one readable line
// whatever the input held.
inline constexpr std::size_t ShownTextMost = 60;
std::string ShownText(std::string_view text);
// ShownText between single quotes: how a message quotes what was typed.
std::string Quoted(std::string_view text);

}  // namespace quorvel::sky
