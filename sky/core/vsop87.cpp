// VSOP87B summed term by term. The coefficients are constant data, laid out
// by the compiler: nothing is built when the program starts.
#include "sky/core/vsop87.hpp"

#include <erfam.h>

#include <cmath>
#include <span>

namespace quorvel::sky {

namespace {

struct VsopTerm {
  double a = 0;  // amplitude: radians for L and B, au for R
  double b = 0;  // phase, radians
  double c = 0;  // frequency, radians per Julian millennium
};
using VsopTerms = std::span<const VsopTerm>;
// L, B and R, each as the series of t^0 to t^5.
using VsopSeries = std::array<std::array<VsopTerms, 6>, 3>;

#include "sky/data/vsop87b.inc"

constexpr double J2000 = ERFA_DJ00;           // JD of J2000.0 (TDB)
constexpr double DaysPerMillennium = 365250;  // Julian

// From the ecliptic and dynamical equinox of J2000 (VSOP87's frame) to the
// equator of J2000, as published with the theory (Bretagnon & Francou 1988;
// the file VSOP87.doc of its distribution).
constexpr double Rotation[3][3] = {
    {1.0, 0.000000440360, -0.000000190919},
    {-0.000000479966, 0.917482137087, -0.397776982902},
    {0.0, 0.397776982902, 0.917482137087},
};

const VsopSeries& SeriesOf(VsopPlanet planet) {
  return planet == VsopPlanet::Venus ? VenusSeries : EarthSeries;
}

// Julian millennia of TDB from J2000, with the two parts kept apart as long
// as possible for the sake of precision.
double Millennia(double tdb1, double tdb2) {
  return ((tdb1 - J2000) + tdb2) / DaysPerMillennium;
}

// One coordinate: the value and, when rate is given, its derivative per
// millennium.
double Sum(const std::array<VsopTerms, 6>& series, double t, double* rate) {
  double value = 0;
  double derivative = 0;
  // Horner's scheme over the powers of t, from the highest.
  for (std::size_t k = series.size(); k-- > 0;) {
    double s = 0;
    double ds = 0;
    if (rate == nullptr) {
      for (const VsopTerm& term : series[k]) s += term.a * std::cos(term.b + term.c * t);
    } else {
      for (const VsopTerm& term : series[k]) {
        const double phase = term.b + term.c * t;
        s += term.a * std::cos(phase);
        ds -= term.a * term.c * std::sin(phase);
      }
    }
    derivative = derivative * t + value + ds;  // d/dt of (value * t + s), before value moves
    value = value * t + s;
  }
  if (rate != nullptr) *rate = derivative;
  return value;
}

std::array<double, 3> Rotate(const double v[3]) {
  std::array<double, 3> r{};
  for (std::size_t i = 0; i < 3; ++i) {
    r[i] = Rotation[i][0] * v[0] + Rotation[i][1] * v[1] + Rotation[i][2] * v[2];
  }
  return r;
}

// Given a planet and a TDB date (tdb1 + tdb2, Julian days), returns L, B and R.
VsopSpherical VsopSphericalAt(VsopPlanet planet, double tdb1, double tdb2) {
  const VsopSeries& series = SeriesOf(planet);
  const double t = Millennia(tdb1, tdb2);
  return {Sum(series[0], t, nullptr), Sum(series[1], t, nullptr), Sum(series[2], t, nullptr)};
}

}  // namespace

std::array<double, 3> VsopPosition(VsopPlanet planet, double tdb1, double tdb2) {
  const VsopSpherical p = VsopSphericalAt(planet, tdb1, tdb2);
  const double cb = std::cos(p.latitude);
  const double ecliptic[3] = {p.radius * cb * std::cos(p.longitude),
                              p.radius * cb * std::sin(p.longitude),
                              p.radius * std::sin(p.latitude)};
  return Rotate(ecliptic);
}

VsopState VsopStateAt(VsopPlanet planet, double tdb1, double tdb2) {
  const VsopSeries& series = SeriesOf(planet);
  const double t = Millennia(tdb1, tdb2);
  double dl = 0;
  double db = 0;
  double dr = 0;
  const double l = Sum(series[0], t, &dl);
  const double b = Sum(series[1], t, &db);
  const double r = Sum(series[2], t, &dr);
  dl /= DaysPerMillennium;
  db /= DaysPerMillennium;
  dr /= DaysPerMillennium;
  const double cl = std::cos(l);
  const double sl = std::sin(l);
  const double cb = std::cos(b);
  const double sb = std::sin(b);
  const double position[3] = {r * cb * cl, r * cb * sl, r * sb};
  const double velocity[3] = {dr * cb * cl - r * sb * db * cl - r * cb * sl * dl,
                              dr * cb * sl - r * sb * db * sl + r * cb * cl * dl,
                              dr * sb + r * cb * db};
  return {Rotate(position), Rotate(velocity)};
}

std::size_t VsopTermTotal() {
  return VsopTermCount;
}

}  // namespace quorvel::sky
