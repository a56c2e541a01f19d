// The library's constants: its range of dates and the IAU's figures for the
// Earth (the radii of the Sun and Venus are conventions: conventions.hpp). ERFA's own (ERFA_DR2D,
// ERFA_DAU, ERFA_DJM0, ERFA_TTMTAI, ...) are used as ERFA names them, from <erfam.h>.
#pragma once

#include <erfam.h>

namespace quorvel::sky {

inline constexpr int FirstYear = 1600;           // dates from 1600-01-01 ...
inline constexpr int LastYear = 2200;            // ... to 2200-12-31 are in range
inline constexpr double AuKm = ERFA_DAU / 1000;  // km (IAU 2012)
inline constexpr double SecondsPerDay = ERFA_DAYSEC;
inline constexpr double ArcsecondsPerRadian = ERFA_DR2AS;
inline constexpr double EarthRadiusKm = 6378.1366;  // equatorial radius (IAU)
// The astronomical unit in equatorial Earth radii: the sites' positions come
// from the ellipsoid in metres and the ephemeris in au of AuKm.
inline constexpr double AuEarthRadii = AuKm / EarthRadiusKm;
// The solar parallax these give, arcseconds (8.794143): the Earth's
// equatorial radius seen from 1 au (the sine's difference from the angle, 3e-10
// of it, is far below every use); the scale 1 of the sites in every
// prediction and reduction.
inline constexpr double SolarParallaxArcsec = ArcsecondsPerRadian / AuEarthRadii;
// Earth rotation angle turns per UT1 day (IAU 2000, eraEra00's rate).
inline constexpr double EarthTurnsPerDay = 1.00273781191135448;

}  // namespace quorvel::sky
