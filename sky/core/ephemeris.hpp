// The Sun and Venus at one instant (Venus and the Earth about the Sun from
// DE405 or VSOP87, planets.hpp; ERFA: IAU 2006/2000A precession-nutation, the Earth's barycentric
// position), observers on the Earth, and the apparent places they see.
//
// Units: angles inside records are radians unless a field says otherwise;
// distances are astronomical units (au); vectors are geocentric or barycentric
// as stated, with the axes of the GCRS (ICRS-aligned) unless the field says
// "of date" (true equator and equinox of date, IAU 2006/2000A).
#pragma once

#include <optional>

#include "sky/core/chebyshev.hpp"
#include "sky/core/conventions.hpp"
#include "sky/core/time.hpp"
#include "sky/core/vector.hpp"

namespace quorvel::sky {

// The nutation (IAU 2000A, adjusted to the IAU 2006 precession) of a date:
// its value at 0 h UT, and what carries it to any instant near that date.
// The full series is the costly part of the precession-nutation, so it is
// computed twice per date (0 h and the next 0 h); an instant's nutation is
// the short series (IAU 2000B, 77 terms) at the instant plus the difference
// between the two series, which moves slowly and is interpolated across the
// day: within 0.0002" of the full series over the day, within 0.002" from a
// day before to two days after.
struct DayNutation {
  CalendarDate date;
  double dpsi = 0;  // nutation in longitude at 0 h, radians
  double deps = 0;  // nutation in obliquity at 0 h, radians
  // The CIO locator s (IAU 2006) at 0 h, radians: it moves by microarcseconds
  // a day, and held it spares the sidereal time its costliest series.
  std::optional<double> cioLocator;
  // Full less short series at 0 h and its change per day (radians); without
  // them the nutation at 0 h is held for every instant.
  struct Residual {
    JulianDate tt;  // 0 h UT of the date, TT
    double dpsi = 0;
    double deps = 0;
    double dpsiPerDay = 0;
    double depsPerDay = 0;
  };
  std::optional<Residual> residual;
};

// Given a date in range, returns its nutation (nothing for a date out of range).
std::optional<DayNutation> NutationOn(CalendarDate date);

// The nutation at a TT date (tt1 + tt2) near the day's: dpsi, deps, radians.
struct NutationAngles {
  double dpsi = 0;
  double deps = 0;
};
NutationAngles NutationAt(const DayNutation& nutation, double tt1, double tt2);

// Given a TT date (tt1 + tt2, Julian days) and a date's nutation, writes to
// npb the bias-precession-nutation matrix (GCRS to the true equator and
// equinox of date: IAU 2006 precession, as eraPn06 gives it) with the
// nutation of that instant (NutationAt).
void PrecessionNutation(double tt1, double tt2, const DayNutation& nutation, double npb[3][3]);

// The positions that cost most, fitted by Chebyshev polynomials over a few
// days for runs of many instants close together: Venus and the Earth by the
// theory, and the Earth's barycentric position from eraEpv00. Each fit stays
// within a few microarcseconds of its series as seen from the Earth.
struct EphemerisFit {
  ChebyshevFit venus;      // heliocentric, au, ICRS axes, over TT
  ChebyshevFit earth;      // heliocentric
  ChebyshevFit earthBary;  // barycentric
  EphemerisTheory theory = EphemerisTheory::De405;
  ChebyshevFit nutation;  // dpsi, deps (radians) and 0: NutationAt of the date's nutation
};

// Given a date in range, the fit from a day before its 0 h UT to two days
// after (a transit that touches the date lies within), or nothing for a date
// out of range. It costs about as much as 50 instants computed without it.
std::optional<EphemerisFit> FitAround(CalendarDate date,
                                      EphemerisTheory theory = EphemerisTheory::De405);

// Everything at one instant that does not depend on where the observer is.
// Venus and the Earth about the Sun are the theory's (planets.hpp); the Earth's
// place about the solar system's barycentre, which the aberration needs,
// eraEpv00's, and the Sun's is the difference.
struct Ephemeris {
  Instant instant;
  DayNutation nutation;  // of a date near the instant
  VenusRadius venusRadius = VenusRadius::Published;
  EphemerisTheory theory = EphemerisTheory::De405;
  Matrix npb{};                // GCRS to true equator and equinox of date: IAU 2006 precession
                               // and nutation at the instant
  double gast = 0;             // Greenwich apparent sidereal time, radians, 0 to 2 pi
  Vector earthBary{};          // Earth, barycentric position, au (eraEpv00)
  Vector earthBaryVelocity{};  // au/day
  Vector earthHelio{};         // Earth, heliocentric position, au (the theory's)
  Vector sunBary{};            // Sun, barycentric position, au
  Vector sunBaryVelocity{};    // au/day
  const EphemerisFit* fit = nullptr;  // Venus from it where it covers the instant (and is
                                      // of the same theory)
};

// The ephemeris at an instant, with the nutation of a date within a day of it,
// Venus's radius by the convention given, and the positions by the theory
// given, from the fit where it covers the instant and is of that theory (the
// fit must outlive the ephemeris).
Ephemeris EphemerisAt(const Instant& instant, const DayNutation& nutation,
                      VenusRadius venusRadius = VenusRadius::Published,
                      const EphemerisFit* fit = nullptr,
                      EphemerisTheory theory = EphemerisTheory::De405);
// The same with the nutation of the instant's own date.
Ephemeris EphemerisAt(const Instant& instant);

// Venus's heliocentric position (au, ICRS axes) at a TT date (tt1 + tt2),
// from the ephemeris's fit where it covers the date, else from its theory.
Vector VenusHelio(const Ephemeris& ephemeris, double tt1, double tt2);

// A longitude in degrees east brought within -180 to 180 (200 is -160, 360
// is 0): sites are made with it, so that everything after, local mean time
// above all, sees one longitude for one meridian.
double NormalLongitude(double degrees);

// A place on the Earth.
struct Site {
  double latitude = 0;   // geodetic (WGS84), radians, north positive
  double longitude = 0;  // radians, east positive, -pi to pi (NormalLongitude)
  double height = 0;     // above the ellipsoid, metres
};

// An observer at an instant: geocentric, GCRS axes.
struct Observer {
  Vector position{};  // au (zero for the Earth's centre)
  Vector velocity{};  // au/day, the Earth's rotation
  Vector zenith{};    // unit vector of the ellipsoid's normal, true equator of date
                      // (zero for the Earth's centre)
};

Observer Geocentre();
// The straight distance between two sites through the Earth, metres (WGS84).
double SitesApartMetres(const Site& a, const Site& b);
// The site at the ephemeris's instant (polar motion neglected: < 0.5"). With
// a scale, its geocentric position and velocity are multiplied by it, as if
// the Earth were that much larger against the astronomical unit: the solar
// parallax times the scale.
Observer ObserverAt(const Ephemeris& ephemeris, const Site& site, double scale = 1);
// The site's zenith, the ellipsoid's normal, as a unit vector on the true
// equator of date when the Greenwich sidereal time is `siderealTime`
// (radians).
Vector ZenithAt(const Site& site, double siderealTime);

// One body as an observer sees it.
struct Place {
  Vector direction{};   // apparent (light time, aberration) unit vector, of date
  double distance = 0;  // au, light-time corrected
  double ra = 0;        // apparent right ascension of date, radians, 0 to 2 pi
  double dec = 0;       // apparent declination of date, radians
  double radius = 0;    // apparent angular radius, radians (conventions.hpp)
  Vector motion{};      // rate of change of direction, of date, per day (light time and
                        // aberration held fixed)
};

struct SunAndVenus {
  Place sun;
  Place venus;
};

// The apparent Sun and Venus seen by the observer: the light time to each
// body, the annual and diurnal aberration (eraAb), then the GCRS to the true
// equator and equinox of date. Gravitational deflection by the Sun is left out:
// for Venus in front of the Sun it is below 0.01".
SunAndVenus Observe(const Ephemeris& ephemeris, const Observer& observer);

}  // namespace quorvel::sky
