// The rigorous reduction: the solar parallax that makes the exact topocentric
// geometry give the measured separation, and the combination of many.
#include <algorithm>
#include <cmath>
#include <utility>

#include "sky/core/search.hpp"
#include "sky/events/disc.hpp"
#include "sky/reduction/reduction.hpp"

namespace quorvel::sky {

namespace {

constexpr double ScaleMin = 1e-3;         // the answers allowed: an astronomical unit from
constexpr double ScaleMax = 1e3;          // 23.5 to 23 million Earth radii
constexpr double Tolerance = 1e-13;       // relative change of k that ends Newton's method
constexpr double SecantTolerance = 1e-7;  // ... the secant on the exact separation
constexpr int MaxSteps = 60;

// The parallax in arcseconds and the astronomical unit in Earth radii at
// scale k.

Observer Scaled(const Observer& observer, double scale) {
  Observer o = observer;
  for (std::size_t k = 0; k < 3; ++k) {
    o.position[k] *= scale;
    o.velocity[k] *= scale;
  }
  return o;
}

double Model(const ReductionGeometry& g, double k) {
  return k * (g.a + k * (g.b + k * g.c));
}

double ModelSlope(const ReductionGeometry& g, double k) {
  return g.a + k * (2 * g.b + k * 3 * g.c);
}

Rigorous NoResult(std::string problem) {
  Rigorous r;
  r.problem = std::move(problem);
  return r;
}

}  // namespace

double SeparationAt(const Ephemeris& ephemeris, const Observer& observer1,
                    const Observer& observer2, double scale) {
  const Disc d1 = DiscSeen(ephemeris, Scaled(observer1, scale));
  const Disc d2 = DiscSeen(ephemeris, Scaled(observer2, scale));
  return std::hypot(d1.x - d2.x, d1.y - d2.y);
}

ReductionGeometry GeometryOf(const Ephemeris& ephemeris, const Site& site1, const Site& site2) {
  ReductionGeometry g;
  g.ephemeris = ephemeris;
  g.observer1 = ObserverAt(ephemeris, site1);
  g.observer2 = ObserverAt(ephemeris, site2);
  // D(k) / k = a + b k + c k^2 through k = 1/2, 1, 2: Newton's divided
  // differences of the three values.
  const double k0 = 0.5;
  const double k1 = 1;
  const double k2 = 2;
  const double f0 = SeparationAt(ephemeris, g.observer1, g.observer2, k0) / k0;
  const double f1 = SeparationAt(ephemeris, g.observer1, g.observer2, k1) / k1;
  const double f2 = SeparationAt(ephemeris, g.observer1, g.observer2, k2) / k2;
  const double d01 = (f1 - f0) / (k1 - k0);
  const double d12 = (f2 - f1) / (k2 - k1);
  g.c = (d12 - d01) / (k2 - k0);
  g.b = d01 - g.c * (k0 + k1);
  g.a = f0 - k0 * (g.b + g.c * k0);
  return g;
}

Rigorous SolveParallax(const ReductionGeometry& g, double measured, std::optional<double> sigma) {
  // Below a micro-arcsecond of predicted displacement the geometry has no
  // baseline to speak of.
  if (!(g.a > 1e-12)) return NoResult("the baseline seen from the Sun is too short");
  if (!(measured >= 0)) return NoResult("the separation is not a number");
  double separation = measured;
  if (sigma) {
    // The mean of M^2 is the true separation's square plus 4 sigma^2; half of
    // that lies along the separation and does not lengthen it on average. A
    // separation within its noise of zero counts as zero, kept with its sigma:
    // leaving it out would favour the longer ones.
    separation = std::sqrt(std::max(measured * measured - 2 * *sigma * *sigma, 0.0));
  }

  double k = separation / g.a;
  bool converged = k == 0;
  if (!converged && k >= ModelLow && k <= ModelHigh) {
    const auto newton = [&g, separation](double x) -> std::optional<double> {
      return x - (Model(g, x) - separation) / ModelSlope(g, x);
    };
    const std::optional<double> root = Converged(newton, k, Tolerance, MaxSteps);
    converged = root.has_value();
    if (root) k = *root;
  }
  const bool modelled = converged && k <= ModelHigh && (k == 0 || k >= ModelLow);
  if (!modelled) {
    // Far from the true parallax: the secant through D(0) = 0 on the exact
    // geometry, k <- k s / D(k), which D(k) / k varying by 1e-4 of itself
    // makes converge at once, down to the rounding of the exact separation
    // (2e-8 of it for close sites).
    const auto secant = [&g, separation](double x) -> std::optional<double> {
      if (!(x >= ScaleMin && x <= ScaleMax)) return std::nullopt;
      const double d = SeparationAt(g.ephemeris, g.observer1, g.observer2, x);
      if (!(d > 0)) return std::nullopt;
      return x * separation / d;
    };
    const std::optional<double> root =
        Converged(secant, separation / g.a, SecantTolerance, MaxSteps);
    if (!root || !(*root >= ScaleMin && *root <= ScaleMax)) {
      return NoResult("no solution: the baseline is too short for the measured separation");
    }
    k = *root;
  }

  Rigorous r;
  r.solved = true;
  r.scale = k;
  r.parallax = SolarParallaxArcsec * k;
  r.au = AuEarthRadii / k;  // infinite for a separation of zero
  r.auKm = r.au * EarthRadiusKm;
  if (sigma) {
    // The separation's error: each coordinate's sigma, through dD/dx = +-dx/D
    // and dD/dy = +-dy/D, adds up to sqrt(2) sigma whatever the direction.
    const double slope = modelled
                             ? ModelSlope(g, k)
                             : (SeparationAt(g.ephemeris, g.observer1, g.observer2, k * 1.001) -
                                SeparationAt(g.ephemeris, g.observer1, g.observer2, k * 0.999)) /
                                   (0.002 * k);
    const double scaleSigma = std::sqrt(2.0) * *sigma / slope;
    r.parallaxSigma = SolarParallaxArcsec * scaleSigma;
    if (k > 0) r.auSigma = r.au * scaleSigma / k;
  }
  return r;
}

void Combine(Combination& c, const Rigorous& observation) {
  if (!observation.solved) return;
  ++c.n;
  c.plainMean += (observation.parallax - c.plainMean) / static_cast<double>(c.n);
  if (!observation.parallaxSigma) {
    c.weighted = false;
    return;
  }
  // West's update of a weighted mean and sum of squares: no cancellation
  // however many observations.
  const double w = 1 / (*observation.parallaxSigma * *observation.parallaxSigma);
  c.weight += w;
  const double delta = observation.parallax - c.mean;
  c.mean += w / c.weight * delta;
  c.scatter += w * delta * (observation.parallax - c.mean);
}

Combined CombinedResult(const Combination& c) {
  Combined r;
  r.n = c.n;
  if (c.n == 0) return r;
  const double parallax = c.weighted ? c.mean : c.plainMean;
  r.parallax = parallax;
  r.au = ArcsecondsPerRadian / parallax;
  r.auKm = *r.au * EarthRadiusKm;
  if (c.weighted) {
    r.parallaxSigma = 1 / std::sqrt(c.weight);
    r.auSigma = *r.au * *r.parallaxSigma / parallax;
    if (c.n > 1) r.chi2PerDof = c.scatter / static_cast<double>(c.n - 1);
  }
  return r;
}

}  // namespace quorvel::sky
