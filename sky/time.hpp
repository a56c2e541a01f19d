// Instants on the time scales the astronomy needs: UT as given, UT1 and TT,
// made in one place (InstantAt).
#pragma once

#include <optional>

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

// Where TT - UT comes from.
enum class DeltaTSource {
  LeapSeconds,  // 1962 to the end of ERFA's leap-second table: UT is UTC,
                // TT = UTC + (TAI - UTC) + 32.184 s, UT1 taken as UTC
  Model,        // before 1962 and after the table: UT is UT1 and TT - UT1 is
                // the polynomial of Espenak and Meeus (NASA, Five Millennium
                // Canon of Solar Eclipses, 2006)
};

// One instant on the three time scales the astronomy needs. Made only by
// InstantAt, the one place that converts between them.
struct Instant {
  CalendarDate date;     // the UT date the instant falls on
  double utSeconds = 0;  // seconds after 0 h UT of date, 0 <= s < 86400
  JulianDate ut;         // UT as given (UTC quasi-JD in the leap-second era)
  JulianDate ut1;        // UT1: the Earth's rotation
  JulianDate tt;         // TT: the ephemerides (used as TDB, which differs by < 2 ms)
  double deltaT = 0;     // TT - UT1, seconds
  DeltaTSource source = DeltaTSource::LeapSeconds;
};

// Given a UT date and seconds after its 0 h (any value: 90000 s is 01:00 on
// the next day, negative values go back), returns the instant, or nothing when
// the date is not a day of the calendar or the instant lies outside FirstYear
// to LastYear.
//  1. A leap second itself (23:59:60) cannot be named: 86400 s and more fall
//     on the next day.
//  2. The switch from the table to the model after the table's end is a step
//     of a few seconds in TT; no transit of Venus falls near it.
std::optional<Instant> InstantAt(CalendarDate date, double utSeconds);

// The time from one instant to another on the UT scale given, days or
// seconds (negative when `to` is earlier); whole and fraction apart, so that
// instants far from the Julian epoch keep their precision.
double DaysBetween(const Instant& from, const Instant& to);
double SecondsBetween(const Instant& from, const Instant& to);

// The UT instant `days` after `instant` (days may be fractional or negative),
// or nothing outside the range.
std::optional<Instant> Later(const Instant& instant, double days);

}  // namespace quorvel::sky
