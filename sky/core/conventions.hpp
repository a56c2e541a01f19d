// The conventions a prediction rests on: the ephemeris, the radii of the Sun
// and Venus, and TT - UT1. Each moves contacts by seconds, so each is
// stated with every result.
//
// The published predictions of the transits (and the observers' tables
// built on them) take the Sun's radius 959.63" and Venus's 8.41" at 1 au.
// Venus's radius as a body, 6051.8 km (IAU), is 8.34" at 1 au: the
// published 8.41" allows for its atmosphere, which is what an observer sees
// touch the limb. The difference moves contacts by about 4.5 s.
#pragma once

#include <erfam.h>

#include <cmath>
#include <optional>

#include "sky/core/constants.hpp"

namespace quorvel::sky {

inline constexpr double SunRadiusAt1Au = 959.63;     // arcseconds (IAU)
inline constexpr double VenusRadiusAt1Au = 8.41;     // arcseconds, the published predictions'
inline constexpr double VenusBodyRadiusKm = 6051.8;  // km (IAU)

enum class VenusRadius {
  Published,  // VenusRadiusAt1Au at 1 au, in proportion to the distance
  Body,       // the solid body, VenusBodyRadiusKm
};

// Where Venus and the Earth come from (core/planets.hpp).
enum class EphemerisTheory {
  De405,   // JPL's DE405 over 1960-2060, VSOP87 before and after
  Vsop87,  // VSOP87 at every date
};

struct Conventions {
  VenusRadius venusRadius = VenusRadius::Published;
  EphemerisTheory theory = EphemerisTheory::De405;
  // TT - UT1, seconds, for every instant; none: the series of delta_t.hpp.
  // Given, it makes every time typed or printed UT1.
  std::optional<double> deltaT;
};

// The Sun's apparent angular radius at a distance (au), radians.
inline double SunRadiusAt(double distance) {
  return SunRadiusAt1Au / distance * ERFA_DAS2R;
}

// Venus's apparent angular radius at a distance (au) by the convention, radians.
inline double VenusRadiusAt(VenusRadius convention, double distance) {
  return convention == VenusRadius::Published ? VenusRadiusAt1Au / distance * ERFA_DAS2R
                                              : std::asin(VenusBodyRadiusKm / (distance * AuKm));
}

}  // namespace quorvel::sky
