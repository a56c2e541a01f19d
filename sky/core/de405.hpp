// JPL's planetary ephemeris DE405 (E. M. Standish 1998; public domain) for
// Venus and the Earth about the Sun, from the end of 1959 to early 2060.
//
// The file compiled in, sky/data/de405.inc, is written by
// sky/data/de405_from_casacore.py from Debian's casacore-data-jpl-de405:
// Venus and the Earth-Moon barycentre about the Sun refitted as Chebyshev
// series over 64-day spans, within 1e-10 au of JPL's own (below 0.0001" seen
// from the Earth). The Earth is then placed about the barycentre by ERFA's
// lunar theory (eraMoon98) and DE405's Earth/Moon mass ratio: the Earth lies
// 1/82.3 of the Moon's distance from the barycentre, so the lunar theory's
// few arcseconds become a thousandth of an arcsecond or less.
//
// Time: TDB as a two-part Julian date (TT serves). Frame: ICRF axes.
#pragma once

#include <optional>

#include "sky/core/vsop87.hpp"

namespace quorvel::sky {

// Given a planet and a TDB date (tdb1 + tdb2), its heliocentric position and
// velocity (au, au per day), or nothing outside the series' span.
std::optional<VsopState> De405StateAt(VsopPlanet planet, double tdb1, double tdb2);

}  // namespace quorvel::sky
