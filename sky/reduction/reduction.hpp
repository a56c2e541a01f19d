// The rigorous reduction: for each observation of a log, the solar parallax
// that the exact geometry needs for the measured separation of the two
// positions, and all observations combined into one estimate with its
// standard error.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "sky/core/constants.hpp"
#include "sky/core/ephemeris.hpp"

namespace quorvel::sky {

// The two sites at one instant, and the separation the exact geometry
// predicts for them as a function of the scale of the Earth against the
// astronomical unit.
struct ReductionGeometry {
  Ephemeris ephemeris;
  Observer observer1;  // the sites at their true distance from the Earth's centre
  Observer observer2;
  // Predicted separation of the two disc positions (each in its own site's
  // solar radii) with the sites' geocentric positions and velocities scaled by
  // k: D(k) = k (a + b k + c k^2), fitted through the exact D at k = 1/2, 1, 2.
  // D(0) = 0 exactly (both sites at the centre see the same). The terms past
  // the first are of the order of the parallax itself (1e-4 of D): from
  // ModelLow to ModelHigh the fit meets the exact D to 1e-8 of it for long
  // baselines and 5e-7 for sites 200 km apart, whose exact D is itself only
  // good to about 1e-11 solar radii (2e-8 of it) by rounding.
  double a = 0;
  double b = 0;
  double c = 0;
};
inline constexpr double ModelLow = 0.25;  // the range of k where the fit serves
inline constexpr double ModelHigh = 4;

// The exact separation of the disc positions seen from the two observers with
// their geocentric positions and velocities times `scale`.
double SeparationAt(const Ephemeris& ephemeris, const Observer& observer1,
                    const Observer& observer2, double scale);

// The geometry of two sites at the ephemeris's instant.
ReductionGeometry GeometryOf(const Ephemeris& ephemeris, const Site& site1, const Site& site2);

// The rigorous result of one observation.
struct Rigorous {
  bool solved = false;
  std::string problem;                  // why there is no result, when not solved
  double scale = 0;                     // k: the sites' distances over the true ones
  double parallax = 0;                  // arcseconds: Earth's equatorial radius / au
  std::optional<double> parallaxSigma;  // arcseconds, when sigma is known
  double au = 0;                        // Earth radii; infinite for a parallax of 0
  std::optional<double> auSigma;        // Earth radii; none for a parallax of 0
  double auKm = 0;                      // km: au x EarthRadiusKm
};

// Solves D(k) = separation (solar radii) for k > 0: Newton's method on the
// fitted D within the model's range, else the secant through D(0) = 0 on the
// exact separation. sigma, the uncertainty of each of the four coordinates,
// gives the separation's sqrt(2) sigma and through dD/dk the parallax's.
//  1. Noise across the line joining the two positions lengthens the measured
//     separation M on average by sigma^2 / M (3e-3 of it for sigma 2" on a
//     long baseline): invisible in one observation, but the bias of a mean of
//     thousands. With a sigma the solve takes sqrt(M^2 - 2 sigma^2), whose
//     mean is the true separation to the next order; a separation within
//     that of zero gives k = 0 (parallax 0 with its sigma, an infinite au),
//     kept so that a combination does not favour the longer separations.
//  2. No result (solved false, problem says why) when the geometry predicts
//     no separation (the sites coincide or their baseline points at the
//     Sun), or when k would leave [1e-3, 1e3] (the baseline is too short for
//     the measured separation).
Rigorous SolveParallax(const ReductionGeometry& geometry, double separation,
                       std::optional<double> sigma);

// All observations.

// Running sums over the solved observations, in constant memory.
struct Combination {
  std::size_t n = 0;
  bool weighted = true;  // every observation so far had a sigma
  double weight = 0;     // sum of w = 1 / sigma^2 over those with a sigma
  double mean = 0;       // their weighted mean parallax, arcseconds
  double scatter = 0;    // their sum of w (p - mean)^2: chi^2
  double plainMean = 0;  // the mean parallax of all, unweighted
};

// Adds a solved observation (an unsolved one changes nothing).
void Combine(Combination& combination, const Rigorous& observation);

struct Combined {
  std::size_t n = 0;                    // solved observations
  std::optional<double> parallax;       // weighted mean, arcseconds; none for n = 0
  std::optional<double> parallaxSigma;  // its standard error: 1 / sqrt(sum of weights)
  std::optional<double> au;             // Earth radii
  std::optional<double> auSigma;
  std::optional<double> auKm;
  std::optional<double> chi2PerDof;  // chi^2 / (n - 1), for n > 1
};
// The weighted mean when every observation had a sigma; otherwise the plain
// mean with no sigma and no chi^2.
Combined CombinedResult(const Combination& combination);

}  // namespace quorvel::sky
