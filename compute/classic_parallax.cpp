#include "compute/classic_parallax.hpp"

#include <cmath>

#include "compute/conversions.hpp"
#include "compute/trigonometry.hpp"

namespace quorvel {
namespace {

// Local sidereal time: the Greenwich sidereal time at 0 h UT, the site's
// longitude, and the sidereal time gained since 0 h. One turn is taken off a
// value above a full circle; nothing else is reduced, as the angle only enters
// through its sine and cosine.
double LocalSiderealTime(const ParallaxInputs& run, double time, double longitude) {
  double lst = run.siderealAt0 + longitude + SiderealRate * time;
  if (lst > TwoPi) lst -= TwoPi;
  return lst;
}

}  // namespace

ParallaxInputs ParallaxInputsOf(const RunAnswers& a) {
  ParallaxInputs run;
  run.sunVector = PolarToCart(PolarCoord{1.0, a.sunRa * DegToRad, a.sunDec * DegToRad});
  run.sunRadius = a.sunRadius / ArcminutesPerDegree * DegToRad;
  run.siderealAt0 = HmsToRadians(a.sidereal);
  run.sunDistance = a.sunDistance;
  run.radiusRatio = a.radiusRatio;
  run.lat1 = a.lat1 * DegToRad;
  run.lon1 = a.lon1 * DegToRad;
  run.lat2 = a.lat2 * DegToRad;
  run.lon2 = a.lon2 * DegToRad;
  return run;
}

double PassTimeOf(double hhmm) {
  return HhMmToHours(hhmm) * HoursToDegrees * DegToRad;
}

ParallaxRun PrepareParallaxRun(const ParallaxInputs& inputs) {
  return {inputs, TermsOfLatitude(inputs.lat1), TermsOfLatitude(inputs.lat2)};
}

ParallaxResult ParallaxOfPass(const ParallaxInputs& run, const PassInputs& pass) {
  return ParallaxOfPass(PrepareParallaxRun(run), pass);
}

ParallaxResult ParallaxOfPass(const ParallaxRun& prepared, const PassInputs& pass) {
  const ParallaxInputs& run = prepared.inputs;
  ParallaxResult r;
  // The disc positions, measured in solar radii, as angles.
  r.x1 = pass.x1 * run.sunRadius;
  r.y1 = pass.y1 * run.sunRadius;
  r.x2 = pass.x2 * run.sunRadius;
  r.y2 = pass.y2 * run.sunRadius;

  r.lst1 = LocalSiderealTime(run, pass.time, run.lon1);
  r.lst2 = LocalSiderealTime(run, pass.time, run.lon2);

  // The Earth is a sphere of radius 1. A second site entered at latitude 0
  // stands for the Earth's centre; every other latitude, however small, is a
  // real site on the surface.
  r.observer1Polar = PolarCoord{1.0, r.lst1, run.lat1};
  r.observer1 = PolarToCart(r.observer1Polar, prepared.site1Latitude);
  r.observer2Polar = PolarCoord{run.lat2 == 0.0 ? 0.0 : 1.0, r.lst2, run.lat2};
  r.observer2 = PolarToCart(r.observer2Polar, prepared.site2Latitude);

  r.baseline = VecDiff(r.observer2, r.observer1);
  const double delta = r.baseline.r;

  // The Sun vector has length 1: the scalar product over the baseline's length
  // is the cosine of the angle between the baseline and the Sun's direction.
  r.w = ArcCos(ScalarProduct(r.baseline, run.sunVector) / delta);

  const double dx = r.x1 - r.x2;
  const double dy = r.y1 - r.y2;
  r.beta = std::sqrt(dx * dx + dy * dy) / DegToRad * ArcsecondsPerDegree;

  // beta = p * Delta sin(w) * ratio / (1 - ratio), with p the Sun's parallax on
  // the day; times the Sun's distance it is the parallax at one unit.
  r.sinW = Sine(r.w);
  r.parallax = r.beta / delta / r.sinW * (1.0 / run.radiusRatio - 1.0);
  r.parallax = r.parallax * run.sunDistance;
  return r;
}

double EarthRadiiPerUnit(double parallax) {
  return 1.0 / (parallax / ArcsecondsPerDegree * DegToRad);
}

}  // namespace quorvel
