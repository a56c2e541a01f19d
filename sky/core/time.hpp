// Instants on the time scales the astronomy needs: UT as given, UT1 and TT,
// made in one place (InstantAt).
#pragma once

#include <optional>

#include "sky/core/delta_t.hpp"

namespace quorvel::sky {

// A day of the Gregorian calendar.
struct CalendarDate {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 28, 29, 30 or 31
  // Dates compare as the days they name: earlier is less.
  auto operator<=>(const CalendarDate&) const = default;
};

// A Julian date in two parts, whole + fraction, in ERFA's manner.
struct JulianDate {
  double whole = 0;     // days
  double fraction = 0;  // days
};

// What the times typed and printed are.
enum class TimeScale {
  Utc,  // from 1962 to the end of the observed Delta T (late 2022), unless
        // Delta T is given: TT = UTC + (TAI - UTC) + 32.184 s exactly, and
        // UT1 = TT - Delta T observed
  Ut1,  // before and after, or with Delta T given: TT = UT1 + Delta T
};

// One instant on the three time scales the astronomy needs. Made only by
// InstantAt, the one place that converts between them.
struct Instant {
  CalendarDate date;     // the UT date the instant falls on
  double utSeconds = 0;  // seconds after 0 h UT of date, 0 <= s < 86400
  JulianDate ut;         // UT as given: UTC (quasi-JD) or UT1, as `scale` says
  JulianDate ut1;        // UT1: the Earth's rotation
  JulianDate tt;         // TT: the ephemerides (used as TDB, which differs by < 2 ms)
  double deltaT = 0;     // TT - UT1, seconds
  DeltaTOrigin source = DeltaTOrigin::Observed;
  TimeScale scale = TimeScale::Utc;
};

// Given a UT date and seconds after its 0 h (any value: 90000 s is 01:00 on
// the next day, negative values go back) and, optionally, TT - UT1 in seconds
// to use instead of the built-in series (delta_t.hpp), returns the instant, or
// nothing when the date is not a day of the calendar, the instant lies
// outside FirstYear to LastYear, or the Delta T given is not finite.
//  1. A leap second itself (23:59:60) cannot be named: 86400 s and more fall
//     on the next day.
//  2. Where the observed series ends, the times typed change from UTC to UT1:
//     TT steps by UT1 - UTC there (0.02 s); Delta T itself has no step.
std::optional<Instant> InstantAt(CalendarDate date, double utSeconds,
                                 std::optional<double> deltaT = std::nullopt);

// The time from one instant to another on the UT scale given, days or
// seconds (negative when `to` is earlier); whole and fraction apart, so that
// instants far from the Julian epoch keep their precision.
double DaysBetween(const Instant& from, const Instant& to);
double SecondsBetween(const Instant& from, const Instant& to);

// The calendar date `days` days after `date` (negative: before), by the
// calendar itself, never by adding fractions of a day; nothing when `date` is
// not a day of the calendar or the result lies outside FirstYear - 1 to
// LastYear + 1.
std::optional<CalendarDate> DateAfter(CalendarDate date, int days);

// 0 h UT of the instant's own UT date, with the instant's Delta T when it
// was given: the midnight every "day of an instant" counts from.
std::optional<Instant> MidnightOf(const Instant& instant);

// The UT instant `days` after `instant` (days may be fractional or negative),
// with the same Delta T if it was given, or nothing outside the range.
std::optional<Instant> Later(const Instant& instant, double days);

}  // namespace quorvel::sky
