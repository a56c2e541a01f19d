#include <cmath>

#include "astro/conversions.hpp"
#include "astro/trigonometry.hpp"
#include "astro/vectors.hpp"
#include "evaluation/screens.hpp"

namespace quorvel {
namespace {

// Local sidereal time: the Greenwich sidereal time at 0 h UT, the site's
// longitude, and the sidereal time gained since 0 h. One turn is taken off a
// value above a full circle; nothing else is reduced, as the angle only enters
// through its sine and cosine.
double LocalSiderealTime(const TransitState& s, double longitude) {
  double lst = s.siderealAt0 + longitude + SiderealRate * s.time;
  if (lst > TwoPi) lst -= TwoPi;
  return lst;
}

}  // namespace

void ComputeParallax(TransitState& s) {
  // The disc positions, measured in solar radii, as angles.
  s.x1 = s.x1 * s.sunRadius;
  s.y1 = s.y1 * s.sunRadius;
  s.x2 = s.x2 * s.sunRadius;
  s.y2 = s.y2 * s.sunRadius;

  s.lst1 = LocalSiderealTime(s, s.lon1);
  s.lst2 = LocalSiderealTime(s, s.lon2);

  // The Earth is a sphere of radius 1. A second site entered at latitude 0
  // stands for the Earth's centre; every other latitude, however small, is a
  // real site on the surface.
  s.observer1Polar = PolarCoord{1.0, s.lst1, s.lat1};
  s.observer1 = PolarToCart(s.observer1Polar);
  s.observer2Polar = PolarCoord{s.lat2 == 0.0 ? 0.0 : 1.0, s.lst2, s.lat2};
  s.observer2 = PolarToCart(s.observer2Polar);

  s.baseline = VecDiff(s.observer2, s.observer1);
  const double delta = s.baseline.r;

  // The Sun vector has length 1: the scalar product over the baseline's length
  // is the cosine of the angle between the baseline and the Sun's direction.
  s.w = ArcCos(ScalarProduct(s.baseline, s.sunVector) / delta);

  const double dx = s.x1 - s.x2;
  const double dy = s.y1 - s.y2;
  s.beta = std::sqrt(dx * dx + dy * dy) / DegToRad * ArcsecondsPerDegree;

  // beta = p * Delta sin(w) * ratio / (1 - ratio), with p the Sun's parallax on
  // the day; times the Sun's distance it is the parallax at one unit.
  s.parallax = s.beta / delta / Sine(s.w) * (1.0 / s.radiusRatio - 1.0);
  s.parallax = s.parallax * s.sunDistance;
}

}  // namespace quorvel
