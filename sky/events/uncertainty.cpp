// The one-sigma uncertainty of a predicted contact time.
#include "sky/events/uncertainty.hpp"

#include <erfam.h>

#include <cmath>

#include "sky/core/delta_t.hpp"
#include "sky/core/planets.hpp"

namespace quorvel::sky {

namespace {

constexpr double Mjd2000 = 51544.5;
// Left out of the apparent places: the Sun's deflection of Venus's light,
// below 0.01" in front of the Sun; and TT used as TDB, within 2 ms.
constexpr double DeflectionArcsec = 0.01;
constexpr double TdbSeconds = 0.002;
// DE405 as the program evaluates it: contacts within 0.025 s of those from
// JPL's own table (tests/sky/de405_test.cpp), about 0.0015" at 2012's rates;
// DE405 itself lies within a few thousandths of an arcsecond of the planets'
// later ephemerides.
constexpr double De405Arcsec = 0.003;

// The error of VSOP87's apparent Venus-Sun separation against JPL's
// ephemerides, arcseconds, by century: about 0.03" near 2000 (the contacts
// of 2012 come out 0.1 to 0.3 s off JPL's DE405, a bias of that size), taken
// as 0.05" from 1900 to 2100, 0.07" from 1800 and to 2200, 0.1" before.
double EphemerisArcsec(double year) {
  const double away = std::fabs(year - 2000);
  if (away <= 100) return 0.05;
  if (away <= 200) return 0.07;
  return 0.1;
}

}  // namespace

TimeUncertainty ContactUncertainty(const Instant& at, double rate, EphemerisTheory theory) {
  TimeUncertainty u;
  const double mjd = at.ut1.whole - ERFA_DJM0 + at.ut1.fraction;
  u.deltaT = at.source == DeltaTOrigin::Given ? 0 : DeltaTUncertainty(mjd);
  // A contact whose separation hardly changes (a grazing one) is badly
  // defined: at least a second of arc a minute.
  const double speed = std::fmax(std::fabs(rate), 1.0 / 60);
  const double year = 2000 + (mjd - Mjd2000) / 365.25;
  const double share = De405Share(theory, at.tt.whole, at.tt.fraction);
  u.ephemeris = (share * De405Arcsec + (1 - share) * EphemerisArcsec(year)) / speed;
  u.conventions = std::hypot(DeflectionArcsec / speed, TdbSeconds);
  u.total =
      std::sqrt(u.deltaT * u.deltaT + u.ephemeris * u.ephemeris + u.conventions * u.conventions);
  return u;
}

}  // namespace quorvel::sky
