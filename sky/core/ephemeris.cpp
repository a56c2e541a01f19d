// The apparent Sun and Venus: Venus and the Earth about the Sun by the
// theory (DE405 or VSOP87), the rest from ERFA: the Earth about the barycentre (eraEpv00),
// precession-nutation (IAU 2006/2000A), sidereal time, sites (eraGd2gc),
// light time and aberration (eraAb).
#include <erfa.h>

#include <cmath>

#include "sky/core/constants.hpp"
#include "sky/core/ephemeris.hpp"
#include "sky/core/planets.hpp"
#include "sky/core/vsop87.hpp"

namespace quorvel::sky {

namespace {

constexpr int Wgs84 = 1;  // eraGd2gc's number for WGS84
constexpr double AuMetres = AuKm * 1000;
constexpr double LightAuPerDay = 173.1446326742403;  // c in au/day (ERFA_CMPS * 86400 / ERFA_DAU)
// The Earth's rotation rate, radians per day of UT1 (as eraPvtob takes it).
constexpr double EarthRotationPerDay = EarthTurnsPerDay * ERFA_D2PI;

// Whether the ephemeris's fit serves at the date.
bool FitServes(const Ephemeris& e, ChebyshevFit EphemerisFit::*part, double tt1, double tt2) {
  return e.fit != nullptr && e.fit->theory == e.theory && ChebyshevCovers(e.fit->*part, tt1, tt2);
}

// Venus's heliocentric position and velocity from the fit where it covers
// the date, else from the theory.
VsopState VenusState(const Ephemeris& e, double tt1, double tt2) {
  if (FitServes(e, &EphemerisFit::venus, tt1, tt2)) {
    const ChebyshevValue v = ChebyshevAt(e.fit->venus, tt1, tt2);
    return {v.value, v.rate};
  }
  return PlanetStateAt(VsopPlanet::Venus, tt1, tt2, e.theory);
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
    const VsopState venus = VenusState(e, e.instant.tt.whole, e.instant.tt.fraction - tau);
    const Vector sun = Sub(e.sunBary, Scale(tau, e.sunBaryVelocity));
    light.position = Add(venus.position, sun);
    light.velocity = Add(venus.velocity, e.sunBaryVelocity);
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
  const double along = Dot(relative, u);
  place.motion = Times(e.npb, Scale(1 / body.distance, Sub(relative, Scale(along, u))));
  double ra = 0;
  double dec = 0;
  eraC2s(place.direction.data(), &ra, &dec);
  place.ra = eraAnp(ra);
  place.dec = dec;
  return place;
}

}  // namespace

NutationAngles NutationAt(const DayNutation& nutation, double tt1, double tt2) {
  if (!nutation.residual) return {nutation.dpsi, nutation.deps};
  const DayNutation::Residual& r = *nutation.residual;
  const double days = (tt1 - r.tt.whole) + (tt2 - r.tt.fraction);
  NutationAngles angles;
  eraNut00b(tt1, tt2, &angles.dpsi, &angles.deps);
  angles.dpsi += r.dpsi + days * r.dpsiPerDay;
  angles.deps += r.deps + days * r.depsPerDay;
  return angles;
}

namespace {

void PrecessionNutationOf(double tt1, double tt2, const NutationAngles& angles, double npb[3][3]) {
  // eraPn06's other matrices and the obliquity: not needed here.
  double epsa = 0;
  double rb[3][3];
  double rp[3][3];
  double rbp[3][3];
  double rn[3][3];
  eraPn06(tt1, tt2, angles.dpsi, angles.deps, &epsa, rb, rp, rbp, rn, npb);
}

}  // namespace

void PrecessionNutation(double tt1, double tt2, const DayNutation& nutation, double npb[3][3]) {
  PrecessionNutationOf(tt1, tt2, NutationAt(nutation, tt1, tt2), npb);
}

std::optional<DayNutation> NutationOn(CalendarDate date) {
  const std::optional<Instant> midnight = InstantAt(date, 0);
  // The next 0 h, or at the range's last day the one before.
  std::optional<Instant> next = InstantAt(date, SecondsPerDay);
  if (!next) next = InstantAt(date, -SecondsPerDay);
  if (!midnight || !next) return std::nullopt;
  DayNutation nutation;
  nutation.date = midnight->date;
  eraNut06a(midnight->tt.whole, midnight->tt.fraction, &nutation.dpsi, &nutation.deps);
  // Full less short series at both ends of the day.
  double shortPsi = 0;
  double shortEps = 0;
  eraNut00b(midnight->tt.whole, midnight->tt.fraction, &shortPsi, &shortEps);
  DayNutation::Residual r;
  r.tt = midnight->tt;
  r.dpsi = nutation.dpsi - shortPsi;
  r.deps = nutation.deps - shortEps;
  double fullPsi = 0;
  double fullEps = 0;
  eraNut06a(next->tt.whole, next->tt.fraction, &fullPsi, &fullEps);
  eraNut00b(next->tt.whole, next->tt.fraction, &shortPsi, &shortEps);
  const double days = (next->tt.whole - r.tt.whole) + (next->tt.fraction - r.tt.fraction);
  r.dpsiPerDay = (fullPsi - shortPsi - r.dpsi) / days;
  r.depsPerDay = (fullEps - shortEps - r.deps) / days;
  nutation.residual = r;
  double npb[3][3];
  PrecessionNutation(midnight->tt.whole, midnight->tt.fraction, nutation, npb);
  double x = 0;
  double y = 0;
  eraBpn2xy(npb, &x, &y);
  nutation.cioLocator = eraS06(midnight->tt.whole, midnight->tt.fraction, x, y);
  return nutation;
}

std::optional<EphemerisFit> FitAround(CalendarDate date, EphemerisTheory theory) {
  const std::optional<Instant> midnight = InstantAt(date, 0);
  const std::optional<DayNutation> nutation = NutationOn(date);
  if (!midnight || !nutation) return std::nullopt;
  const double start1 = midnight->tt.whole;
  const double start2 = midnight->tt.fraction - 1;
  constexpr double Days = 3;
  EphemerisFit fit;
  fit.theory = theory;
  fit.venus = FitChebyshev(start1, start2, Days, [theory](double tt1, double tt2) {
    return PlanetPosition(VsopPlanet::Venus, tt1, tt2, theory);
  });
  fit.earth = FitChebyshev(start1, start2, Days, [theory](double tt1, double tt2) {
    return PlanetPosition(VsopPlanet::Earth, tt1, tt2, theory);
  });
  fit.earthBary = FitChebyshev(start1, start2, Days, [](double tt1, double tt2) {
    double pvh[2][3];
    double pvb[2][3];
    eraEpv00(tt1, tt2, pvh, pvb);
    return std::array<double, 3>{pvb[0][0], pvb[0][1], pvb[0][2]};
  });
  fit.nutation = FitChebyshev(start1, start2, Days, [&nutation](double tt1, double tt2) {
    const NutationAngles angles = NutationAt(*nutation, tt1, tt2);
    return std::array<double, 3>{angles.dpsi, angles.deps, 0};
  });
  return fit;
}

Vector VenusHelio(const Ephemeris& e, double tt1, double tt2) {
  if (FitServes(e, &EphemerisFit::venus, tt1, tt2))
    return ChebyshevAt(e.fit->venus, tt1, tt2).value;
  return PlanetPosition(VsopPlanet::Venus, tt1, tt2, e.theory);
}

Ephemeris EphemerisAt(const Instant& instant, const DayNutation& nutation, VenusRadius venusRadius,
                      const EphemerisFit* fit, EphemerisTheory theory) {
  Ephemeris e;
  e.instant = instant;
  e.nutation = nutation;
  e.venusRadius = venusRadius;
  e.theory = theory;
  e.fit = fit;
  const double tt1 = instant.tt.whole;
  const double tt2 = instant.tt.fraction;
  // The nutation of the instant: from the fit where it covers it (a
  // fraction of the series' cost), else from the date's.
  NutationAngles angles;
  if (fit != nullptr && ChebyshevCovers(fit->nutation, tt1, tt2)) {
    const ChebyshevValue fitted = ChebyshevAt(fit->nutation, tt1, tt2);
    angles = {fitted.value[0], fitted.value[1]};
  } else {
    angles = NutationAt(nutation, tt1, tt2);
  }
  double npb[3][3];
  PrecessionNutationOf(tt1, tt2, angles, npb);
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j) e.npb[i][j] = npb[i][j];
  }
  if (nutation.cioLocator) {
    // eraGst06 with the day's s: the Earth rotation angle less the equation
    // of the origins.
    e.gast = eraAnp(eraEra00(instant.ut1.whole, instant.ut1.fraction) -
                    eraEors(npb, *nutation.cioLocator));
  } else {
    e.gast = eraGst06(instant.ut1.whole, instant.ut1.fraction, tt1, tt2, npb);
  }

  // The Earth about the Sun by the theory, as Venus, so that the two agree;
  // about the barycentre from eraEpv00, which enters only through the
  // Earth's velocity (the aberration) and the Sun's slow motion over the
  // light time. (eraEpv00 warns outside 1900-2100: its accuracy declines
  // slowly there, far from what those need.)
  VsopState earth;
  if (FitServes(e, &EphemerisFit::earth, tt1, tt2) && ChebyshevCovers(fit->earthBary, tt1, tt2)) {
    const ChebyshevValue helio = ChebyshevAt(fit->earth, tt1, tt2);
    const ChebyshevValue bary = ChebyshevAt(fit->earthBary, tt1, tt2);
    earth = {helio.value, helio.rate};
    e.earthBary = bary.value;
    e.earthBaryVelocity = bary.rate;
  } else {
    earth = PlanetStateAt(VsopPlanet::Earth, tt1, tt2, theory);
    double pvh[2][3];
    double pvb[2][3];
    eraEpv00(tt1, tt2, pvh, pvb);
    e.earthBary = {pvb[0][0], pvb[0][1], pvb[0][2]};
    e.earthBaryVelocity = {pvb[1][0], pvb[1][1], pvb[1][2]};
  }
  e.earthHelio = earth.position;
  e.sunBary = Sub(e.earthBary, earth.position);
  e.sunBaryVelocity = Sub(e.earthBaryVelocity, earth.velocity);
  return e;
}

Ephemeris EphemerisAt(const Instant& instant) {
  // The instant's own date is in range, so its nutation exists.
  return EphemerisAt(instant, NutationOn(instant.date).value_or(DayNutation{}));
}

double NormalLongitude(double degrees) {
  return std::remainder(degrees, 360.0);
}

Observer Geocentre() {
  return {};
}

double SitesApartMetres(const Site& a, const Site& b) {
  double pa[3];
  double pb[3];
  eraGd2gc(Wgs84, a.longitude, a.latitude, a.height, pa);
  eraGd2gc(Wgs84, b.longitude, b.latitude, b.height, pb);
  double d[3];
  eraPmp(pa, pb, d);
  return eraPm(d);
}

Observer ObserverAt(const Ephemeris& e, const Site& site, double scale) {
  double itrs[3];
  eraGd2gc(Wgs84, site.longitude, site.latitude, site.height, itrs);
  for (double& x : itrs) x *= scale;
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
  observer.zenith = ZenithAt(site, e.gast);
  return observer;
}

Vector ZenithAt(const Site& site, double siderealTime) {
  const double local = siderealTime + site.longitude;
  return {std::cos(site.latitude) * std::cos(local), std::cos(site.latitude) * std::sin(local),
          std::sin(site.latitude)};
}

SunAndVenus Observe(const Ephemeris& e, const Observer& observer) {
  const Vector ob = Add(e.earthBary, observer.position);
  const Vector ov = Add(e.earthBaryVelocity, observer.velocity);
  const double sunDistance = Norm(Sub(ob, e.sunBary));
  const Light sun = SunFrom(e, ob);
  const Light venus = VenusFrom(e, ob);
  SunAndVenus seen;
  seen.sun = Apparent(e, sun, ob, ov, sunDistance);
  seen.sun.radius = SunRadiusAt(sun.distance);
  seen.venus = Apparent(e, venus, ob, ov, sunDistance);
  seen.venus.radius = VenusRadiusAt(e.venusRadius, venus.distance);
  return seen;
}

}  // namespace quorvel::sky
