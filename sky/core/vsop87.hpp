// The planetary theory VSOP87 (P. Bretagnon and G. Francou, Astronomy and
// Astrophysics 202, 309, 1988), version B, with every one of its terms, for
// Venus and the Earth: their heliocentric positions and velocities.
//
// VSOP87 comes within about 0.04" of JPL's DE405 for both planets over
// 1600-2200 (ERFA's eraEpv00, a fit to DE405, serves to test the Earth), where
// ERFA's eraPlan94 is 3-4" off for Venus; each arcsecond of Venus's place
// relative to the Sun moves a contact of a transit by about 15 s.
//
// Time: TDB as a two-part Julian date in ERFA's manner; TT serves (they
// differ by less than 2 ms). Frame: the series are on the ecliptic and
// dynamical equinox of J2000; the results are turned to the equator of J2000
// by the rotation VSOP87's authors publish with it, which lands within about
// 0.02" of the ICRS axes (the GCRS's, ERFA's BCRS). Simply tilting by the
// obliquity would leave the equinox 0.09" and the pole 0.04" out.
#pragma once

#include <array>
#include <cstddef>

namespace quorvel::sky {

enum class VsopPlanet { Venus, Earth };

// The heliocentric place from the series as they stand.
struct VsopSpherical {
  double longitude =
      0;                // L, radians, ecliptic and dynamical equinox of J2000 (not reduced to 2 pi)
  double latitude = 0;  // B, radians
  double radius = 0;    // R, au
};

// Given a planet and a TDB date (tdb1 + tdb2, Julian days), returns its
// heliocentric position: au, ICRS axes.
std::array<double, 3> VsopPosition(VsopPlanet planet, double tdb1, double tdb2);

struct VsopState {
  std::array<double, 3> position{};  // au, ICRS axes
  std::array<double, 3> velocity{};  // au per day of TDB, ICRS axes
};

// Given a planet and a TDB date (tdb1 + tdb2, Julian days), returns its
// heliocentric position and velocity (the series differentiated term by
// term), ICRS axes. Costs about twice VsopPosition.
VsopState VsopStateAt(VsopPlanet planet, double tdb1, double tdb2);

// The number of terms of the two planets' series together: every one the
// theory publishes for them (4,274).
std::size_t VsopTermTotal();

}  // namespace quorvel::sky
