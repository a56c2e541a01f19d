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

// What VSOP87's error leaves in the solar parallax a campaign of contact
// timings is fitted to, arcseconds: VSOP87 puts Venus about 0.03" from
// DE405's place against the Sun, which moves every site's contacts alike
// (by up to 0.35 s in 2004 and 2012) and so biases the fit by an amount no
// number of timings averages away. Simulated campaigns of 2012 timed from
// DE405 put it at 0.003" for observers around the Pacific
// (bench/de405_campaign.py; DE405 itself leaves 0.0003") and at 0.006-0.008"
// for 40 observers spread over the globe in an outside study: the larger is
// stated.
inline constexpr double Vsop87ParallaxFloorArcsec = 0.008;

// Whether any of the TDB dates (tdb1 + tdb2 pairs) rests on VSOP87, wholly or
// in part, by the theory.
bool Vsop87Serves(EphemerisTheory theory, double tdb1, double tdb2);

// The position alone (as cheap where DE405 serves, half the cost elsewhere).
std::array<double, 3> PlanetPosition(VsopPlanet planet, double tdb1, double tdb2,
                                     EphemerisTheory theory);

}  // namespace quorvel::sky
