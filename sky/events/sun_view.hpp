// The Sun as a site sees it at one instant: its altitude and azimuth on the
// horizon of the ellipsoid's normal, and directions on its disc as position
// angles. Every altitude, azimuth and position angle of the library comes
// from here: the disc, the contacts, the site contacts, the plan and the
// figures.
//
// Angles are degrees. Altitudes are of the Sun's centre without refraction.
// Azimuths run from north through east. Position angles run from the north
// point of the Sun's disc (toward the celestial pole of date) through east,
// that is counter-clockwise on the sky as seen with the naked eye; the vertex
// angle runs the same way from the disc's zenith point (the top of the disc
// as the observer stands).
#pragma once

#include "sky/core/ephemeris.hpp"
#include "sky/core/vector.hpp"

namespace quorvel::sky {

// The Sun and the direction of Venus as a site sees them at one instant.
struct SunView {
  double altitude = 0;       // the Sun's centre, degrees, no refraction
  double azimuth = 0;        // degrees, 0 to 360, from north through east
  double positionAngle = 0;  // Venus's centre from the Sun's, degrees, 0 to 360, from north
  double vertexAngle = 0;    // the same from the disc's zenith point, degrees, 0 to 360
  double zenithAngle = 0;    // the disc's zenith point (the parallactic angle), degrees, 0 to
                             // 360, from north
};

// The altitude, degrees, of the direction `toward` (a vector of length
// `length`) above the horizon whose zenith is the unit vector `zenith`, in
// the same frame.
double AltitudeOf(const Vector& toward, const Vector& zenith, double length = 1);

// The position angle, degrees, 0 to 360, of the unit vector `direction` on
// the sky about the place `centre` (its right ascension and declination).
double PositionAngleOf(const Place& centre, const Vector& direction);

// The view of the observed Sun and Venus from a site whose zenith (unit, true
// equator of date) is given.
SunView ViewOf(const SunAndVenus& seen, const Vector& zenith);

// At the ephemeris's instant, from the site (polar motion neglected, < 0.5").
SunView SunViewAt(const Ephemeris& ephemeris, const Site& site);

}  // namespace quorvel::sky
