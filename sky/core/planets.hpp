// Venus and the Earth about the Sun by the chosen theory: JPL's DE405 over
// 1960-2060 (de405.hpp), VSOP87 (vsop87.hpp) before and after, eased from
// one into the other over the span's first and last year so that nothing
// steps (the two differ by a few hundredths of an arcsecond).
//
// Time: TDB as a two-part Julian date; TT serves (they differ by less than
// 2 ms). Frame: ICRS axes. Positions au, velocities au per day.
#pragma once

#include "sky/core/conventions.hpp"
#include "sky/core/vsop87.hpp"

namespace quorvel::sky {

// DE405's share of a position at a TDB date (tdb1 + tdb2): 1 from 1961 to
// 2059, 0 before 1960 and after 2060, eased between (and 0 by the theory
// VSOP87 at any date).
double De405Share(EphemerisTheory theory, double tdb1, double tdb2);

// Given a planet, a TDB date and the theory, its heliocentric position and
// velocity.
VsopState PlanetStateAt(VsopPlanet planet, double tdb1, double tdb2, EphemerisTheory theory);

// The position alone (as cheap where DE405 serves, half the cost elsewhere).
std::array<double, 3> PlanetPosition(VsopPlanet planet, double tdb1, double tdb2,
                                     EphemerisTheory theory);

}  // namespace quorvel::sky
