// The observer's plan against astropy (tests/data/plan-2012.tsv, written by
// tests/data/plan_reference.py): the Sun's altitude and azimuth, where Venus
// stands on the limb, sunrise and sunset, and the midnight Sun.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "sky/plan/plan.hpp"
#include "sky/text/text.hpp"
#include "sky_test_support.hpp"

namespace quorvel::sky {
namespace {

constexpr double Degree = 0.017453292519943295769;

Instant At(const std::string& text) {
  const CalendarDate date = ParseDate(text.substr(0, 10)).value();
  const double seconds = ParseTime(text.substr(11, 8)).value() +
                         (text.size() > 19 ? std::stod("0" + text.substr(19)) : 0.0);
  return InstantAt(date, seconds).value();
}

double AngleGap(double a, double b) {
  return std::fabs(std::remainder(a - b, 360.0));
}

TEST(Plan, TheSunAndTheLimbAsAstropySeesThem) {
  int checked = 0;
  for (const testing::ValidationRow& row : testing::ReadValidationRows(QUORVEL_PLAN_DATA)) {
    const Site site{row.Number("latitude") * Degree, row.Number("longitude") * Degree, 0};
    const std::string kind = row.Text("kind");
    const Instant instant = At(row.Text("ut"));
    const std::string what = row.Text("site") + " " + kind + " " + row.Text("ut");
    if (kind == "view") {
      const SunView view = SunViewAt(EphemerisAt(instant), site);
      const double altitude = row.Number("sun_altitude");
      EXPECT_NEAR(view.altitude, altitude, 0.003) << what;
      // An azimuth near the zenith moves fast: 0.003 degrees on the sky.
      EXPECT_LT(AngleGap(view.azimuth, row.Number("sun_azimuth")),
                0.003 / std::cos(altitude * Degree))
          << what;
      // astropy's own ephemeris takes Venus from eraPlan94, about 3" off; on
      // the limb (950" from the centre) that is 0.2 degrees of position angle.
      EXPECT_LT(AngleGap(view.positionAngle, row.Number("position_angle")), 0.2) << what;
    } else if (kind == "rise" || kind == "set") {
      // The local day's search, started 9 hours before.
      const SunDay day = SunRiseAndSet(site, Later(instant, -9.0 / 24).value(), 24);
      const std::optional<Instant>& found = kind == "rise" ? day.rise : day.set;
      ASSERT_TRUE(found) << what;
      EXPECT_NEAR(UtSecondsOf(*found), UtSecondsOf(instant), 2.0) << what;
    } else {
      const SunDay day = SunRiseAndSet(site, instant, 24);
      EXPECT_EQ(day.upAllDay, kind == "up") << what;
      EXPECT_EQ(day.downAllDay, kind == "down") << what;
      EXPECT_FALSE(day.rise || day.set) << what;
    }
    ++checked;
  }
  EXPECT_GE(checked, 11);
}

TEST(Plan, TheVertexAngleCountsFromTheTopOfTheDisc) {
  // With the Sun due south at noon, seen from the northern hemisphere, the
  // top of the disc is its north point: the two angles agree. At
  // Singapore's noon (near 05:03 UT) the June Sun stands north of the
  // zenith, which turns the top to the south point.
  const Site singapore{1.2833 * Degree, 103.8333 * Degree, 0};
  const Site paris{48.8566 * Degree, 2.3522 * Degree, 0};
  const SunView paris_noon = SunViewAt(EphemerisAt(At("2012-06-05 11:50:00")), paris);
  EXPECT_LT(AngleGap(paris_noon.azimuth, 180), 1.0);
  EXPECT_LT(AngleGap(paris_noon.vertexAngle, paris_noon.positionAngle), 1.0);
  const SunView singapore_noon = SunViewAt(EphemerisAt(At("2012-06-06 05:03:00")), singapore);
  EXPECT_LT(AngleGap(singapore_noon.azimuth, 0), 1.0);
  EXPECT_LT(AngleGap(singapore_noon.vertexAngle, singapore_noon.positionAngle + 180), 1.0);
}

TEST(Plan, BothSitesSeeTheTransitWhileTheSunIsUpAtBoth) {
  const Site honolulu{21.306944 * Degree, -157.858333 * Degree, 0};
  const Site sydney{-33.866667 * Degree, 151.216667 * Degree, 0};
  const Site vardo{70.3705 * Degree, 31.11 * Degree, 0};
  const CalendarDate date{2012, 6, 5};
  const SitePlan h = PlanFor(date, honolulu, 0).value();
  const SitePlan s = PlanFor(date, sydney, 0).value();
  // The Sun is up over the whole transit at both: the stretch is the
  // transit that both see, from the later contact I to the earlier IV.
  const std::vector<Stretch> both = BothSee(h, s);
  ASSERT_EQ(both.size(), 1U);
  const double start =
      std::max(UtSecondsOf(*h.contacts.contact1), UtSecondsOf(*s.contacts.contact1));
  const double end = std::min(UtSecondsOf(*h.contacts.contact4), UtSecondsOf(*s.contacts.contact4));
  EXPECT_NEAR(UtSecondsOf(both[0].start), start, 1.0);
  EXPECT_NEAR(UtSecondsOf(both[0].end), end, 1.0);
  for (const MomentView& m : h.moments) EXPECT_TRUE(m.visible);

  // Vardø's midnight Sun stands 3 degrees high at the start: above 10
  // degrees it is only later, and the stretch begins when it gets there.
  const SitePlan v = PlanFor(date, vardo, 10).value();
  const std::vector<Stretch> high = BothSee(h, v);
  ASSERT_EQ(high.size(), 1U);
  EXPECT_NEAR(SunViewAt(EphemerisAt(high[0].start), vardo).altitude, 10, 0.01);
  EXPECT_FALSE(v.moments.front().visible);
  EXPECT_TRUE(v.moments.back().visible);
}

// With the Delta T the published local contacts of 2012 used (66.9 s), the
// plan of Honolulu gives them (to the second they are published to, and
// the 1.1 s the ephemeris and the site add); 10 s more moves every moment
// 10 s earlier.
TEST(Plan, ADeltaTGivenMovesEveryMoment) {
  const Site honolulu{21.307 * Degree, -157.858 * Degree, 0};
  const CalendarDate date{2012, 6, 5};
  Conventions conventions;
  conventions.deltaT = 66.9;
  const SitePlan plan = PlanFor(date, honolulu, 0, conventions).value();
  const Instant midnight = InstantAt(date, 0, conventions.deltaT).value();
  // I, II, greatest (not published), III, IV: seconds after 0 h UT1 of June 5.
  const double published[] = {22 * 3600 + 10 * 60 + 7, 22 * 3600 + 27 * 60 + 46, -1,
                              28 * 3600 + 26 * 60 + 38, 28 * 3600 + 44 * 60 + 38};
  ASSERT_EQ(plan.moments.size(), 5U);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(plan.moments[i].instant.scale, TimeScale::Ut1);
    if (published[i] < 0) continue;
    EXPECT_NEAR(SecondsBetween(midnight, plan.moments[i].instant), published[i], 3) << i;
  }
  conventions.deltaT = 76.9;
  const SitePlan moved = PlanFor(date, honolulu, 0, conventions).value();
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_NEAR(SecondsBetween(plan.moments[i].instant, moved.moments[i].instant), -10, 0.2) << i;
  }
}

}  // namespace
}  // namespace quorvel::sky
