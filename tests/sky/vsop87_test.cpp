// VSOP87 against an independent ephemeris: ERFA's eraEpv00, a fit to JPL's
// DE405 in the ICRS, for the Earth; ERFA's eraPlan94 for Venus (good to a few
// arcseconds, enough to catch a wrong or missing series).
#include <erfa.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "sky/core/chebyshev.hpp"
#include "sky/core/vsop87.hpp"

namespace sky = quorvel::sky;

namespace {

constexpr double J2000 = 2451545.0;
constexpr double DaysPerYear = 365.25;
constexpr double Arcsecond = 4.848136811095359935899141e-6;

double Separation(const std::array<double, 3>& a, const double b[3]) {
  double pa[3] = {a[0], a[1], a[2]};
  double pb[3] = {b[0], b[1], b[2]};
  return eraSepp(pa, pb);
}

double Length(const std::array<double, 3>& a) {
  return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
}

TEST(Vsop87, EveryTermOfBothPlanets) {
  // Bretagnon & Francou's VSOP87B: 2,564 terms for the Earth, 1,710 for Venus.
  EXPECT_EQ(sky::VsopTermTotal(), 4274u);
}

// The frame rotation is what this guards: tilting the ecliptic by the
// obliquity alone misses by 0.11", and applying the FK5-to-ICRS rotation on
// top of VSOP87's own by 0.065".
TEST(Vsop87, EarthAgreesWithDe405From1900To2100) {
  double worstAngle = 0;
  double worstDistance = 0;
  double worstSpeed = 0;
  // Every 29.3 days (not a whole fraction of a year, so the year is sampled
  // at every phase).
  const double first = -100 * DaysPerYear;
  for (int step = 0; first + step * 29.3 <= 100 * DaysPerYear; ++step) {
    const double day = first + step * 29.3;
    const sky::VsopState state = sky::VsopStateAt(sky::VsopPlanet::Earth, J2000, day);
    double heliocentric[2][3];
    double barycentric[2][3];
    eraEpv00(J2000, day, heliocentric, barycentric);
    worstAngle = std::max(worstAngle, Separation(state.position, heliocentric[0]));
    worstDistance =
        std::max(worstDistance, std::fabs(Length(state.position) - eraPm(heliocentric[0])));
    const std::array<double, 3> dv = {state.velocity[0] - heliocentric[1][0],
                                      state.velocity[1] - heliocentric[1][1],
                                      state.velocity[2] - heliocentric[1][2]};
    worstSpeed = std::max(worstSpeed, Length(dv));
  }
  EXPECT_LE(worstAngle / Arcsecond, 0.06);
  EXPECT_LE(worstDistance, 3e-7);
  // 1e-8 au/day is 0.02 % of the Earth's speed: the velocity's own test.
  EXPECT_LE(worstSpeed, 1e-8);
}

// Over the whole range, 1600 to 2200, the two stay close: a series summed
// with the wrong powers of time would part from them there first.
TEST(Vsop87, BothPlanetsStayCloseToErfaFrom1600To2200) {
  double worstEarth = 0;
  double worstVenus = 0;
  const double first = -400 * DaysPerYear;
  for (int step = 0; first + step * 197.3 <= 200 * DaysPerYear; ++step) {
    const double day = first + step * 197.3;
    double heliocentric[2][3];
    double barycentric[2][3];
    eraEpv00(J2000, day, heliocentric, barycentric);
    worstEarth = std::max(
        worstEarth,
        Separation(sky::VsopPosition(sky::VsopPlanet::Earth, J2000, day), heliocentric[0]));
    double venus[2][3];
    eraPlan94(J2000, day, 2, venus);
    worstVenus = std::max(
        worstVenus, Separation(sky::VsopPosition(sky::VsopPlanet::Venus, J2000, day), venus[0]));
  }
  EXPECT_LE(worstEarth / Arcsecond, 0.5);
  EXPECT_LE(worstVenus / Arcsecond, 8);
}

// The velocity is the derivative of the position: for Venus, which nothing
// else here checks it against.
TEST(Vsop87, VenusVelocityIsThePositionsRate) {
  const double days[] = {-140000, -4444.4, 0, 4525.5, 73000};
  for (const double day : days) {
    const double h = 0.01;  // days
    const auto before = sky::VsopPosition(sky::VsopPlanet::Venus, J2000, day - h);
    const auto after = sky::VsopPosition(sky::VsopPlanet::Venus, J2000, day + h);
    const sky::VsopState state = sky::VsopStateAt(sky::VsopPlanet::Venus, J2000, day);
    const auto at = sky::VsopPosition(sky::VsopPlanet::Venus, J2000, day);
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_NEAR(state.velocity[k], (after[k] - before[k]) / (2 * h), 1e-9) << day;
      EXPECT_DOUBLE_EQ(state.position[k], at[k]) << day;
    }
  }
}

// The Chebyshev fit against the series it stands for, across its span, in
// the years of transits and at both ends of the range: every error in
// position, seen from the Earth at Venus's least distance (0.26 au), within
// 0.005".
TEST(Vsop87, ChebyshevFitWithinAFewMilliarcsecondsOfTheSeries) {
  constexpr double Closest = 0.26;  // au, Venus's least distance from the Earth
  // Days from J2000: 1600, the transits of 2004 and 2012, 2117, 2200.
  const double starts[] = {-146000.5, 1619.5, 4538.5, 43078.25, 73048.5};
  const double spans[] = {1, 4};
  for (const double start : starts) {
    for (const double days : spans) {
      for (const sky::VsopPlanet planet : {sky::VsopPlanet::Venus, sky::VsopPlanet::Earth}) {
        const sky::ChebyshevFit fit = sky::FitChebyshev(
            J2000, start, days,
            [planet](double day1, double day2) { return sky::VsopPosition(planet, day1, day2); });
        double worst = 0;
        double worstSpeed = 0;
        for (int i = 0; i <= 64; ++i) {
          const double day = start + days * i / 64;
          ASSERT_TRUE(sky::ChebyshevCovers(fit, J2000, day));
          const sky::VsopState want = sky::VsopStateAt(planet, J2000, day);
          const sky::ChebyshevValue got = sky::ChebyshevAt(fit, J2000, day);
          for (std::size_t k = 0; k < 3; ++k) {
            worst = std::max(worst, std::fabs(got.value[k] - want.position[k]));
            worstSpeed = std::max(worstSpeed, std::fabs(got.rate[k] - want.velocity[k]));
          }
        }
        EXPECT_LE(worst / Closest / Arcsecond, 0.005) << start << " " << days;
        EXPECT_LE(worstSpeed, 1e-8) << start << " " << days;
        EXPECT_FALSE(sky::ChebyshevCovers(fit, J2000, start - 0.01));
        EXPECT_FALSE(sky::ChebyshevCovers(fit, J2000, start + days + 0.01));
      }
    }
  }
}

}  // namespace
