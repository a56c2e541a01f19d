// The six once-per-run answers of quorvel's dialogue.
#include <erfa.h>

#include <cmath>

#include "sky/almanac.hpp"
#include "sky/constants.hpp"
#include "sky/vector.hpp"

namespace quorvel::sky {

namespace {

constexpr double RadiansToHours = 12 / 3.14159265358979323846;

}  // namespace

Almanac AlmanacFrom(const Ephemeris& ephemeris) {
  // Geocentre() as the observer keeps every value here free of any site's parallax.
  const SunAndVenus seen = Observe(ephemeris, Geocentre());
  Almanac almanac;
  almanac.sunRa = seen.sun.ra * ERFA_DR2D;
  almanac.sunDec = seen.sun.dec * ERFA_DR2D;
  // Radians times arcseconds per radian gives arcseconds, and 60 of those make an arcminute:
  // 959.63 arcseconds become about 15.994 arcminutes.
  almanac.sunRadius = seen.sun.radius * ArcsecondsPerRadian / 60;
  almanac.sunDistance = seen.sun.distance;

  // Both distances from the Sun at the instant itself.
  double venus[2][3];
  // Planet 2 is Venus to eraPlan94, which fills venus[0] with the heliocentric position in au and
  // venus[1] with the velocity; only the position is used.
  eraPlan94(ephemeris.instant.tt.whole, ephemeris.instant.tt.fraction, 2, venus);
  almanac.radiusRatio = eraPm(venus[0]) / Norm(ephemeris.earthHelio);

  // The sidereal time at 0 h UT of the instant's date.
  const Instant midnight = InstantAt(ephemeris.instant.date, 0).value_or(ephemeris.instant);
  // The ephemeris's nutation is reused only when year, month and day all match midnight's date.
  // Otherwise it is computed for that date, and the ephemeris's own stands in if that gives no
  // value.
  const DayNutation nutation = ephemeris.nutation.date.year == midnight.date.year &&
                                       ephemeris.nutation.date.month == midnight.date.month &&
                                       ephemeris.nutation.date.day == midnight.date.day
                                   ? ephemeris.nutation
                                   : NutationOn(midnight.date).value_or(ephemeris.nutation);
  double epsa = 0;
  double rb[3][3];
  double rp[3][3];
  double rbp[3][3];
  double rn[3][3];
  double npb[3][3];
  // Of these outputs only npb, the bias-precession-nutation matrix, is used afterwards; eraPn06
  // fills the others as well.
  eraPn06(midnight.tt.whole, midnight.tt.fraction, nutation.dpsi, nutation.deps, &epsa, rb, rp, rbp,
          rn, npb);
  almanac.siderealHours = eraGst06(midnight.ut1.whole, midnight.ut1.fraction, midnight.tt.whole,
                                   midnight.tt.fraction, npb) *
                          RadiansToHours;
  return almanac;
}

Almanac AlmanacAt(const Instant& instant) {
  return AlmanacFrom(EphemerisAt(instant));
}

}  // namespace quorvel::sky
