// The almanac: the Sun's values the dialogue asks for first, at one instant.
#pragma once

#include "sky/ephemeris.hpp"
#include "sky/time.hpp"

namespace quorvel::sky {

// The six answers quorvel's dialogue asks for first, for one instant.
struct Almanac {
  double sunRa = 0;          // geocentric apparent right ascension of date, degrees, 0 to 360
  double sunDec = 0;         // geocentric apparent declination of date, degrees
  double sunRadius = 0;      // apparent radius, arcminutes (959.63" at 1 au)
  double siderealHours = 0;  // Greenwich apparent sidereal time at 0 h UT of the instant's
                             // UT date, hours, 0 to 24
  double sunDistance = 0;    // geocentric distance of the Sun, au
  double radiusRatio = 0;    // Venus's distance from the Sun over the Earth's
};

// The almanac at the ephemeris's instant; the sidereal time at 0 h UT uses
// the ephemeris's nutation when it is that of the instant's date.
Almanac AlmanacFrom(const Ephemeris& ephemeris);
Almanac AlmanacAt(const Instant& instant);

}  // namespace quorvel::sky
