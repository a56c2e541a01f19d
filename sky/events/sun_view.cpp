// The Sun as a site sees it: the horizon, and the tangent plane at the Sun.
#include "sky/events/sun_view.hpp"

#include <erfam.h>

#include <algorithm>
#include <cmath>

namespace quorvel::sky {

namespace {

Vector Cross(const Vector& a, const Vector& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Vector Unit(const Vector& a) {
  const double n = Norm(a);
  return {a[0] / n, a[1] / n, a[2] / n};
}

// An angle in degrees from atan2, put in 0 to 360.
double Circle(double y, double x) {
  const double degrees = std::atan2(y, x) * ERFA_DR2D;
  return degrees < 0 ? degrees + 360 : degrees;
}

double PositionAngleIn(const SkyAxes& axes, const Vector& direction) {
  return Circle(Dot(direction, axes.east), Dot(direction, axes.north));
}

}  // namespace

double AltitudeOf(const Vector& toward, const Vector& zenith, double length) {
  return std::asin(std::clamp(Dot(toward, zenith) / length, -1.0, 1.0)) * ERFA_DR2D;
}

double PositionAngleOf(const Place& centre, const Vector& direction) {
  return PositionAngleIn(SkyAxesAt(centre.ra, centre.dec), direction);
}

SunView ViewOf(const SunAndVenus& seen, const Vector& zenith) {
  const Vector& s = seen.sun.direction;
  SunView view;
  view.altitude = AltitudeOf(s, zenith);
  // The horizon's north: the pole of date brought down into the horizon.
  const Vector pole = {0, 0, 1};
  const double up = Dot(pole, zenith);
  const Vector north =
      Unit({pole[0] - up * zenith[0], pole[1] - up * zenith[1], pole[2] - up * zenith[2]});
  const Vector east = Cross(north, zenith);
  view.azimuth = Circle(Dot(s, east), Dot(s, north));
  // On the sky at the Sun's centre: north toward the pole, east toward
  // increasing right ascension.
  const SkyAxes axes = SkyAxesAt(seen.sun.ra, seen.sun.dec);
  view.positionAngle = PositionAngleIn(axes, seen.venus.direction);
  // The zenith's own position angle is where the vertex angle counts from.
  view.zenithAngle = PositionAngleIn(axes, zenith);
  view.vertexAngle = std::fmod(view.positionAngle - view.zenithAngle + 360, 360.0);
  return view;
}

SunView SunViewAt(const Ephemeris& ephemeris, const Site& site) {
  const Observer observer = ObserverAt(ephemeris, site);
  return ViewOf(Observe(ephemeris, observer), observer.zenith);
}

}  // namespace quorvel::sky
