// VSOP87 fitted by Chebyshev polynomials over a few days, for runs that ask
// for many instants close together: the full series cost tens of
// microseconds an evaluation, the fit a fraction of one.
//
// Over at most VsopFitMaxDays the fit stays within about 1e-11 au of the series for
// both planets (a few microarcseconds seen from the Earth), far inside the
// 0.005" its tests hold it to.
#pragma once

#include <array>
#include <cstddef>

#include "sky/vsop87.hpp"

namespace quorvel::sky {

inline constexpr std::size_t VsopFitTerms = 16;  // Chebyshev polynomials T0 to T15
inline constexpr double VsopFitMaxDays = 4;      // the longest span fitted

// One coordinate's Chebyshev coefficients over the span.
using ChebyshevSeries = std::array<double, VsopFitTerms>;

struct VsopFit {
  double start1 = 0;  // TDB of the span's start, Julian days, in two parts
  double start2 = 0;
  double days = 0;                         // the span's length
  std::array<ChebyshevSeries, 3> venus{};  // heliocentric x, y, z, au, ICRS axes
  std::array<ChebyshevSeries, 3> earth{};
};

// Given the TDB start (tdb1 + tdb2, Julian days) and length in days (above
// 0, at most VsopFitMaxDays; longer spans are cut to it), returns the fit of
// both planets' heliocentric positions.
VsopFit FitVsop(double tdb1, double tdb2, double days);

// Whether the TDB date (tdb1 + tdb2) lies within the fit's span.
bool FitCovers(const VsopFit& fit, double tdb1, double tdb2);

// Given a fit and a TDB date within its span, returns the planet's
// heliocentric position (au) and velocity (au per day), ICRS axes, as
// VsopStateAt does from the series.
VsopState FittedStateAt(const VsopFit& fit, VsopPlanet planet, double tdb1, double tdb2);

}  // namespace quorvel::sky
