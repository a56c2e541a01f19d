// The almanac: the Sun's values the dialogue asks for first, at one instant.
#pragma once

#include <optional>
#include <vector>

#include "sky/core/ephemeris.hpp"
#include "sky/core/time.hpp"

namespace quorvel::sky {

// The six answers quorvel's dialogue asks for first, for one instant, and
// Venus's place.
struct Almanac {
  double sunRa = 0;          // geocentric apparent right ascension of date, degrees, 0 to 360
  double sunDec = 0;         // geocentric apparent declination of date, degrees
  double sunRadius = 0;      // apparent radius, arcminutes (959.63" at 1 au)
  double siderealHours = 0;  // Greenwich apparent sidereal time at 0 h UT of the instant's
                             // UT date, hours, 0 to 24
  double sunDistance = 0;    // geocentric distance of the Sun, au
  double radiusRatio = 0;    // Venus's distance from the Sun over the Earth's
  double venusRa = 0;        // Venus, geocentric apparent right ascension of date, degrees
  double venusDec = 0;       // Venus, geocentric apparent declination of date, degrees
  double venusDistance = 0;  // Venus, geocentric distance, au
};

// What the almanac needs of an instant's date alone, once per date.
struct AlmanacDay {
  CalendarDate date;
  DayNutation nutation;      // at 0 h UT of the date
  double siderealHours = 0;  // Greenwich apparent sidereal time at 0 h UT, hours
};

// The date of the instant, at its 0 h UT (with the instant's Delta T when it
// was given), or nothing out of range; `known`, when it is that date's
// nutation, spares computing it again.
std::optional<AlmanacDay> AlmanacDayOf(const Instant& instant, const DayNutation* known = nullptr);

// The almanac at the ephemeris's instant, with its date's part.
Almanac AlmanacFrom(const Ephemeris& ephemeris, const AlmanacDay& day);
Almanac AlmanacFrom(const Ephemeris& ephemeris);
Almanac AlmanacAt(const Instant& instant, EphemerisTheory theory = EphemerisTheory::De405);

// The almanac of many instants, in their order: what depends on a date alone
// is computed once per date, and for a date with many instants the
// ephemeris is fitted around it once (FitAround). The instants' dates in
// range, each almanac is AlmanacAt's to within 1e-9 of its units.
std::vector<Almanac> AlmanacBatch(const std::vector<Instant>& instants,
                                  EphemerisTheory theory = EphemerisTheory::De405);

}  // namespace quorvel::sky
