// The apparent Sun and Venus from ERFA: Earth (eraEpv00), Venus (eraPlan94),
// precession-nutation (IAU 2006/2000A), sidereal time, sites (eraGd2gc),
// light time and aberration (eraAb).
#include <erfa.h>

#include <cmath>

#include "sky/constants.hpp"
#include "sky/ephemeris.hpp"

namespace quorvel::sky {

namespace {

constexpr int VenusNumber = 2;  // eraPlan94's number for Venus
constexpr int Wgs84 = 1;        // eraGd2gc's number for WGS84
constexpr double AuMetres = AuKm * 1000;
constexpr double LightAuPerDay = 173.1446326742403;  // c in au/day (ERFA_CMPS * 86400 / ERFA_DAU)
// The Earth's rotation rate, radians per day of UT1 (as eraPvtob takes it).
constexpr double EarthRotationPerDay = 1.00273781191135448 * ERFA_D2PI;

Vector Sub(const Vector& a, const Vector& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vector Add(const Vector& a, const Vector& b) {
  return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
Vector Scale(double s, const Vector& a) {
  return {s * a[0], s * a[1], s * a[2]};
}

Vector Times(const Matrix& m, const Vector& v) {
  Vector r{};
  for (int i = 0; i < 3; ++i) {
    const auto k = static_cast<std::size_t>(i);
    r[k] = m[k][0] * v[0] + m[k][1] * v[1] + m[k][2] * v[2];
  }
  return r;
}

Vector TransposeTimes(const Matrix& m, const Vector& v) {
  Vector r{};
  for (std::size_t k = 0; k < 3; ++k) r[k] = m[0][k] * v[0] + m[1][k] * v[1] + m[2][k] * v[2];
  return r;
}

// Venus, barycentric, at the TT date less the light time, iterated from the
// observer at ob. The Sun's barycentric motion over the light time (minutes)
// is taken as uniform.
struct Light {
  Vector position{};  // barycentric, au
  Vector velocity{};  // barycentric, au/day
  double distance = 0;
};

Light VenusFrom(const Ephemeris& e, const Vector& ob) {
  Light light;
  double tau = 0;
  for (int pass = 0; pass < 3; ++pass) {
    double pv[2][3];
    eraPlan94(e.instant.tt.whole, e.instant.tt.fraction - tau, VenusNumber, pv);
    const Vector sun = Sub(e.sunBary, Scale(tau, e.sunBaryVelocity));
    light.position = Add({pv[0][0], pv[0][1], pv[0][2]}, sun);
    light.velocity = Add({pv[1][0], pv[1][1], pv[1][2]}, e.sunBaryVelocity);
    light.distance = Norm(Sub(light.position, ob));
    tau = light.distance / LightAuPerDay;
  }
  return light;
}

Light SunFrom(const Ephemeris& e, const Vector& ob) {
  Light light;
  double tau = 0;
  for (int pass = 0; pass < 2; ++pass) {
    light.position = Sub(e.sunBary, Scale(tau, e.sunBaryVelocity));
    light.velocity = e.sunBaryVelocity;
    light.distance = Norm(Sub(light.position, ob));
    tau = light.distance / LightAuPerDay;
  }
  return light;
}

// The apparent place of a body at `body` (barycentric, light-time corrected)
// seen from ob moving at ov (barycentric, au/day).
Place Apparent(const Ephemeris& e, const Light& body, const Vector& ob, const Vector& ov,
               double sunDistance) {
  const Vector d = Sub(body.position, ob);
  double natural[3] = {d[0] / body.distance, d[1] / body.distance, d[2] / body.distance};
  double v[3] = {ov[0] / LightAuPerDay, ov[1] / LightAuPerDay, ov[2] / LightAuPerDay};
  const double bm1 = std::sqrt(1 - (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
  double proper[3];
  eraAb(natural, v, sunDistance, bm1, proper);
  Place place;
  place.direction = Times(e.npb, {proper[0], proper[1], proper[2]});
  place.distance = body.distance;
  // How the direction turns: the motion across the line of sight over the
  // distance.
  const Vector u = {natural[0], natural[1], natural[2]};
  const Vector relative = Sub(body.velocity, ov);
  const double along = relative[0] * u[0] + relative[1] * u[1] + relative[2] * u[2];
  place.motion = Times(e.npb, Scale(1 / body.distance, Sub(relative, Scale(along, u))));
  double ra = 0;
  double dec = 0;
  eraC2s(place.direction.data(), &ra, &dec);
  place.ra = eraAnp(ra);
  place.dec = dec;
  return place;
}

}  // namespace

std::optional<DayNutation> NutationOn(CalendarDate date) {
  const std::optional<Instant> midnight = InstantAt(date, 0);
  if (!midnight) return std::nullopt;
  DayNutation nutation;
  nutation.date = midnight->date;
  eraNut06a(midnight->tt.whole, midnight->tt.fraction, &nutation.dpsi, &nutation.deps);
  return nutation;
}

Ephemeris EphemerisAt(const Instant& instant, const DayNutation& nutation) {
  Ephemeris e;
  e.instant = instant;
  e.nutation = nutation;
  const double tt1 = instant.tt.whole;
  const double tt2 = instant.tt.fraction;
  double npb[3][3];
  double epsa = 0;
  double rb[3][3];
  double rp[3][3];
  double rbp[3][3];
  double rn[3][3];
  eraPn06(tt1, tt2, nutation.dpsi, nutation.deps, &epsa, rb, rp, rbp, rn, npb);
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j) e.npb[i][j] = npb[i][j];
  }
  e.gast = eraGst06(instant.ut1.whole, instant.ut1.fraction, tt1, tt2, npb);

  // eraEpv00 warns outside 1900-2100: its accuracy declines slowly there,
  // which the range 1600-2200 accepts.
  double pvh[2][3];
  double pvb[2][3];
  eraEpv00(tt1, tt2, pvh, pvb);
  for (std::size_t k = 0; k < 3; ++k) {
    e.earthBary[k] = pvb[0][k];
    e.earthBaryVelocity[k] = pvb[1][k];
    e.earthHelio[k] = pvh[0][k];
    e.sunBary[k] = pvb[0][k] - pvh[0][k];
    e.sunBaryVelocity[k] = pvb[1][k] - pvh[1][k];
  }
  return e;
}

Ephemeris EphemerisAt(const Instant& instant) {
  // The instant's own date is in range, so its nutation exists.
  return EphemerisAt(instant, NutationOn(instant.date).value_or(DayNutation{}));
}

Observer Geocentre() {
  return {};
}

Observer ObserverAt(const Ephemeris& e, const Site& site) {
  double itrs[3];
  eraGd2gc(Wgs84, site.longitude, site.latitude, site.height, itrs);
  // The Earth's rotation takes the terrestrial frame to the true equator and
  // equinox of date.
  const double c = std::cos(e.gast);
  const double s = std::sin(e.gast);
  const Vector ofDate = {(c * itrs[0] - s * itrs[1]) / AuMetres,
                         (s * itrs[0] + c * itrs[1]) / AuMetres, itrs[2] / AuMetres};
  const Vector velocityOfDate = {-EarthRotationPerDay * ofDate[1], EarthRotationPerDay * ofDate[0],
                                 0};
  Observer observer;
  observer.position = TransposeTimes(e.npb, ofDate);
  observer.velocity = TransposeTimes(e.npb, velocityOfDate);
  const double local = e.gast + site.longitude;
  observer.zenith = {std::cos(site.latitude) * std::cos(local),
                     std::cos(site.latitude) * std::sin(local), std::sin(site.latitude)};
  return observer;
}

SunAndVenus Observe(const Ephemeris& e, const Observer& observer) {
  const Vector ob = Add(e.earthBary, observer.position);
  const Vector ov = Add(e.earthBaryVelocity, observer.velocity);
  const double sunDistance = Norm(Sub(ob, e.sunBary));
  const Light sun = SunFrom(e, ob);
  const Light venus = VenusFrom(e, ob);
  SunAndVenus seen;
  seen.sun = Apparent(e, sun, ob, ov, sunDistance);
  seen.sun.radius = SunRadiusAt1Au / sun.distance / ArcsecondsPerRadian;
  seen.venus = Apparent(e, venus, ob, ov, sunDistance);
  seen.venus.radius = std::asin(VenusRadiusKm / (venus.distance * AuKm));
  return seen;
}

}  // namespace quorvel::sky
