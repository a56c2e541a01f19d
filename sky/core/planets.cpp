// The theories side by side, and the ease between them at DE405's ends.
#include "sky/core/planets.hpp"

#include "sky/core/de405.hpp"

namespace quorvel::sky {

namespace {

// 1960-01-01 and 2060-01-01, 0 h TDB (Julian days), and the year over which
// one theory is eased into the other inside them.
constexpr double SpanStart = 2436934.5;
constexpr double SpanEnd = 2473459.5;
constexpr double EaseDays = 365.25;

struct Share {
  double share = 0;  // DE405's
  double rate = 0;   // its change per day
};

// A smooth step (3u^2 - 2u^3) across the ease: level at both ends.
Share ShareAt(double tdb1, double tdb2) {
  const double fromStart = (tdb1 - SpanStart) + tdb2;
  const double toEnd = (SpanEnd - tdb1) - tdb2;
  if (!(fromStart > 0 && toEnd > 0)) return {};
  const bool opening = fromStart < EaseDays;
  const double u = (opening ? fromStart : toEnd) / EaseDays;
  if (u >= 1) return {1, 0};
  const double rate = 6 * u * (1 - u) / EaseDays;
  return {u * u * (3 - 2 * u), opening ? rate : -rate};
}

}  // namespace

double De405Share(EphemerisTheory theory, double tdb1, double tdb2) {
  return theory == EphemerisTheory::De405 ? ShareAt(tdb1, tdb2).share : 0;
}

bool Vsop87Serves(EphemerisTheory theory, double tdb1, double tdb2) {
  return De405Share(theory, tdb1, tdb2) < 1;
}

VsopState PlanetStateAt(VsopPlanet planet, double tdb1, double tdb2, EphemerisTheory theory) {
  const Share share = theory == EphemerisTheory::De405 ? ShareAt(tdb1, tdb2) : Share{};
  if (share.share <= 0) return VsopStateAt(planet, tdb1, tdb2);
  // Within the span's ends the series exist (they begin before 1960 and end
  // after 2060).
  const VsopState jpl = De405StateAt(planet, tdb1, tdb2).value_or(VsopState{});
  if (share.share >= 1) return jpl;
  const VsopState vsop = VsopStateAt(planet, tdb1, tdb2);
  VsopState blend;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    const double step = jpl.position[axis] - vsop.position[axis];
    blend.position[axis] = vsop.position[axis] + share.share * step;
    blend.velocity[axis] = vsop.velocity[axis] +
                           share.share * (jpl.velocity[axis] - vsop.velocity[axis]) +
                           share.rate * step;
  }
  return blend;
}

std::array<double, 3> PlanetPosition(VsopPlanet planet, double tdb1, double tdb2,
                                     EphemerisTheory theory) {
  if (De405Share(theory, tdb1, tdb2) <= 0) return VsopPosition(planet, tdb1, tdb2);
  return PlanetStateAt(planet, tdb1, tdb2, theory).position;
}

}  // namespace quorvel::sky
