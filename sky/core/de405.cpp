// DE405's refitted series: each span's coefficients summed by Clenshaw's
// recurrence, with their derivative for the velocity.
#include "sky/core/de405.hpp"

#include <erfa.h>
#include <erfam.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

namespace quorvel::sky {

namespace {

#include "sky/data/de405.inc"

constexpr double MjdZero = ERFA_DJM0;

struct Series {
  std::span<const std::int64_t> coefficients;
  std::size_t terms = 0;
};

// The series of Venus or of the Earth-Moon barycentre, whole.
Series SeriesOf(VsopPlanet planet) {
  return planet == VsopPlanet::Venus ? Series{De405Venus, De405VenusTerms}
                                     : Series{De405EarthMoon, De405EarthMoonTerms};
}

// The state from one span's coefficients at x (-1 to 1 across the span).
VsopState Sum(const Series& series, std::size_t span, double x) {
  VsopState state;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    const std::size_t first = (span * 3 + axis) * series.terms;
    double b1 = 0;
    double b2 = 0;
    double d1 = 0;
    double d2 = 0;
    for (std::size_t j = series.terms; j-- > 1;) {
      const double c = static_cast<double>(series.coefficients[first + j]);
      const double b = 2 * x * b1 - b2 + c;
      b2 = b1;
      b1 = b;
      const double d = 2 * x * d1 - d2 + static_cast<double>(j) * c;
      d2 = d1;
      d1 = d;
    }
    const double c0 = static_cast<double>(series.coefficients[first]);
    state.position[axis] = (x * b1 - b2 + c0) * De405Unit;
    state.velocity[axis] = d1 * 2 / De405SpanDays * De405Unit;
  }
  return state;
}

static_assert(sizeof De405Venus / sizeof De405Venus[0] == De405Spans * 3 * De405VenusTerms);
static_assert(sizeof De405EarthMoon / sizeof De405EarthMoon[0] ==
              De405Spans * 3 * De405EarthMoonTerms);

}  // namespace

std::optional<VsopState> De405StateAt(VsopPlanet planet, double tdb1, double tdb2) {
  const double days = (tdb1 - MjdZero - De405StartMjd) + tdb2;
  const double spans = days / De405SpanDays;
  if (!(spans >= 0 && spans <= static_cast<double>(De405Spans))) return std::nullopt;
  const std::size_t span = std::min(static_cast<std::size_t>(spans), De405Spans - 1);
  const double x = (spans - static_cast<double>(span)) * 2 - 1;
  VsopState state = Sum(SeriesOf(planet), span, x);
  if (planet == VsopPlanet::Earth) {
    // The Earth lies opposite the Moon from the barycentre, at 1/(1 + mass
    // ratio) of the Moon's geocentric place (ERFA's: GCRS, au).
    double moon[2][3];
    eraMoon98(tdb1, tdb2, moon);
    constexpr double Share = 1 / (1 + De405EarthMoonMassRatio);
    for (std::size_t axis = 0; axis < 3; ++axis) {
      state.position[axis] -= Share * moon[0][axis];
      state.velocity[axis] -= Share * moon[1][axis];
    }
  }
  return state;
}

}  // namespace quorvel::sky
