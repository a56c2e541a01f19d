// Delta T from the observed series, the polynomials, and the easing between.
#include "sky/core/delta_t.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace quorvel::sky {

namespace {

// Turns a date into TT - UT1, and into an estimate of its error, by choosing between a table of
// observed values and piecewise polynomials. The table's first and last rows split time into
// three: before, within and after it. Both DeltaTAt and DeltaTUncertainty branch on those two
// rows, so replacing the table moves every boundary with it. Dates arrive as MJD and become
// fractional years for the polynomials and easing, while the table is searched in MJD.
struct ObservedDeltaT {
  double mjd = 0;      // 0 h UTC
  double seconds = 0;  // TT - UT1
};

#include "sky/data/delta_t.inc"

constexpr double Mjd2000 = 51544.5;  // MJD of 2000 January 1.5
constexpr double DaysPerYear = 365.25;

// The ends are taken by position, so the table must be non-empty and ascending in mjd.
constexpr const ObservedDeltaT& First = ObservedDeltaTs[0];
constexpr const ObservedDeltaT& Last = ObservedDeltaTs[std::size(ObservedDeltaTs) - 1];

double YearOf(double mjd) {
  // Uniform years of 365.25 days, not calendar years: MJD 37665 gives 2000 - 13879.5 / 365.25 =
  // 1962.
  return 2000 + (mjd - Mjd2000) / DaysPerYear;
}

// 0 at x <= 0 to 1 at x >= 1 with level ends: the weights of an easing that
// leaves neither a step nor a kink at either end.
double Ease(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return x * x * (3 - 2 * x);
}

double Observed(double mjd) {
  // Finds the first row strictly later than mjd, so a date equal to a row's uses that row as the
  // left end and returns its value unchanged.
  const auto* next =
      std::upper_bound(std::begin(ObservedDeltaTs), std::end(ObservedDeltaTs), mjd,
                       [](double m, const ObservedDeltaT& row) { return m < row.mjd; });
  if (next == std::begin(ObservedDeltaTs)) return First.seconds;
  // Also taken when mjd equals the last row's date, which has no later row to interpolate towards.
  if (next == std::end(ObservedDeltaTs)) return Last.seconds;
  const ObservedDeltaT& a = *(next - 1);
  return a.seconds + (next->seconds - a.seconds) * (mjd - a.mjd) / (next->mjd - a.mjd);
}

}  // namespace

double EspenakMeeusDeltaT(double y) {
  // Each branch tests only its upper bound and relies on the earlier ones having returned, so the
  // order must stay ascending. Each t counts from its own branch's epoch.
  if (y < 1700) {
    const double t = y - 1600;
    return 120 - 0.9808 * t - 0.01532 * t * t + t * t * t / 7129;
  }
  if (y < 1800) {
    const double t = y - 1700;
    return 8.83 + 0.1603 * t - 0.0059285 * t * t + 0.00013336 * t * t * t - t * t * t * t / 1174000;
  }
  if (y < 1860) {
    const double t = y - 1800;
    return 13.72 - 0.332447 * t + 0.0068612 * std::pow(t, 2) + 0.0041116 * std::pow(t, 3) -
           0.00037436 * std::pow(t, 4) + 0.0000121272 * std::pow(t, 5) -
           0.0000001699 * std::pow(t, 6) + 0.000000000875 * std::pow(t, 7);
  }
  if (y < 1900) {
    const double t = y - 1860;
    return 7.62 + 0.5737 * t - 0.251754 * std::pow(t, 2) + 0.01680668 * std::pow(t, 3) -
           0.0004473624 * std::pow(t, 4) + std::pow(t, 5) / 233174;
  }
  if (y < 1920) {
    const double t = y - 1900;
    return -2.79 + 1.494119 * t - 0.0598939 * std::pow(t, 2) + 0.0061966 * std::pow(t, 3) -
           0.000197 * std::pow(t, 4);
  }
  if (y < 1941) {
    const double t = y - 1920;
    return 21.20 + 0.84493 * t - 0.076100 * std::pow(t, 2) + 0.0020936 * std::pow(t, 3);
  }
  if (y < 1961) {
    const double t = y - 1950;
    return 29.07 + 0.407 * t - std::pow(t, 2) / 233 + std::pow(t, 3) / 2547;
  }
  if (y < 1986) {
    const double t = y - 1975;
    return 45.45 + 1.067 * t - std::pow(t, 2) / 260 - std::pow(t, 3) / 718;
  }
  if (y < 2005) {
    const double t = y - 2000;
    return 63.86 + 0.3345 * t - 0.060374 * std::pow(t, 2) + 0.0017275 * std::pow(t, 3) +
           0.000651814 * std::pow(t, 4) + 0.00002373599 * std::pow(t, 5);
  }
  if (y < 2050) {
    const double t = y - 2000;
    return 62.92 + 0.32217 * t + 0.005589 * t * t;
  }
  const double u = (y - 1820) / 100;
  // The linear term fades to 0 at 2150, so this meets the plain parabola there. At 2050 it gives
  // -20 + 169.28 - 56.28 = 93.0, matching the branch before.
  if (y < 2150) return -20 + 32 * u * u - 0.5628 * (2150 - y);
  return -20 + 32 * u * u;
}

DeltaT DeltaTAt(double mjd) {
  const double year = YearOf(mjd);
  if (mjd < First.mjd) {
    // The polynomials, shifted over the half year before the series by what
    // separates them from its first value (about 0.01 s).
    const double firstYear = YearOf(First.mjd);
    const double offset = First.seconds - EspenakMeeusDeltaT(firstYear);
    // A quarter year before the series the argument is 0.5 and half the offset applies; half a
    // year or more before, none does.
    const double weight = Ease(1 - (firstYear - year) / DeltaTLeadInYears);
    return {EspenakMeeusDeltaT(year) + weight * offset, DeltaTOrigin::Model};
  }
  if (mjd <= Last.mjd) return {Observed(mjd), DeltaTOrigin::Observed};
  const double x = (year - YearOf(Last.mjd)) / DeltaTBlendYears;
  if (x >= 1) return {EspenakMeeusDeltaT(year), DeltaTOrigin::Model};
  // Five years past the last row x is 0.25 and the weight 0.15625, so the last observed value
  // still dominates.
  const double weight = Ease(x);
  return {(1 - weight) * Last.seconds + weight * EspenakMeeusDeltaT(year), DeltaTOrigin::Blend};
}

double DeltaTUncertainty(double mjd) {
  constexpr double Observed = 0.005;
  if (mjd >= First.mjd && mjd <= Last.mjd) return Observed;
  const double year = YearOf(mjd);
  if (mjd > Last.mjd) {
    const double years = year - YearOf(Last.mjd);
    // 1 ms of excess day length unforeseen, and the parabola's 0.8 s t^2.
    const double rotation = 0.365 * years;
    const double centuries = years / 100;
    const double parabola = 0.8 * centuries * centuries;
    // Independent errors add in quadrature: ten years on, 3.65 s and 0.008 s give about 3.65 s. At
    // the last row this shrinks to the observed figure, leaving no jump.
    return std::hypot(Observed, std::hypot(rotation, parabola));
  }
  // Morrison and Stephenson (2004), between their years linearly; the last
  // row is the observed series' start.
  struct Row {
    double year;
    double sigma;
  };
  const Row rows[] = {{1600, 20},
                      {1700, 5},
                      {1750, 2},
                      {1800, 1},
                      {1900, 1},
                      {1950, 0.1},
                      {YearOf(First.mjd), Observed}};
  if (year <= rows[0].year) return rows[0].sigma;
  for (std::size_t i = 1; i < std::size(rows); ++i) {
    if (year <= rows[i].year) {
      // For 1725, x is 0.5 between 5 s and 2 s, giving 3.5 s.
      const double x = (year - rows[i - 1].year) / (rows[i].year - rows[i - 1].year);
      return rows[i - 1].sigma + x * (rows[i].sigma - rows[i - 1].sigma);
    }
  }
  return Observed;
}

ObservedDays ObservedDeltaTDays() {
  return {First.mjd, Last.mjd};
}

}  // namespace quorvel::sky
