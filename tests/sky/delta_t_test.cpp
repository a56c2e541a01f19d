// Delta T against published values, and its seams: the polynomials meeting
// the observed series in 1962, and the series handing over to the
// polynomials after its end.
#include <gtest/gtest.h>

#include <cmath>

#include "sky/core/delta_t.hpp"

namespace sky = quorvel::sky;

namespace {

constexpr double Mjd2000 = 51544.5;

double MjdOfYear(double year) {
  return Mjd2000 + (year - 2000) * 365.25;
}

TEST(DeltaT, PublishedValues) {
  struct Case {
    double year;
    double seconds;    // published TT - UT1
    double tolerance;  // seconds
    sky::DeltaTOrigin origin;
  };
  const Case cases[] = {
      // Observed (IERS; the values of the Astronomical Almanac's table).
      {1970.0, 40.18, 0.02, sky::DeltaTOrigin::Observed},
      {1980.0, 50.54, 0.02, sky::DeltaTOrigin::Observed},
      {1990.0, 56.86, 0.02, sky::DeltaTOrigin::Observed},
      {2000.0, 63.83, 0.02, sky::DeltaTOrigin::Observed},
      {2010.0, 66.07, 0.02, sky::DeltaTOrigin::Observed},
      // The transits' published predictions took 64.6 s and 66.9 s ahead of
      // time; what was then observed differs by a tenth or so.
      {2004.0 + 159.0 / 366, 64.6, 0.1, sky::DeltaTOrigin::Observed},
      {2012.0 + 157.9 / 366, 66.9, 0.2, sky::DeltaTOrigin::Observed},
      // From old observations (Morrison & Stephenson; Espenak & Meeus's
      // table), to within what the polynomials claim.
      {1650.0, 50.0, 2.0, sky::DeltaTOrigin::Model},
      {1750.0, 13.0, 1.0, sky::DeltaTOrigin::Model},
      {1850.0, 7.0, 0.5, sky::DeltaTOrigin::Model},
      {1900.0, -2.7, 0.2, sky::DeltaTOrigin::Model},
      {1950.0, 29.1, 0.1, sky::DeltaTOrigin::Model},
  };
  for (const Case& c : cases) {
    const sky::DeltaT got = sky::DeltaTAt(MjdOfYear(c.year));
    EXPECT_NEAR(got.seconds, c.seconds, c.tolerance) << c.year;
    EXPECT_EQ(got.source, c.origin) << c.year;
  }
}

// Each seam from both sides: no step (a day moves Delta T by a few
// milliseconds at most in these years) and no kink (the day-to-day change
// just before and just after agree).
TEST(DeltaT, NoStepAtTheSeams) {
  const sky::ObservedDays observed = sky::ObservedDeltaTDays();
  const double blendEnd = observed.last + sky::DeltaTBlendYears * 365.25;
  const double leadIn = observed.first - sky::DeltaTLeadInYears * 365.25;
  struct Case {
    double mjd;
    sky::DeltaTOrigin before;
    sky::DeltaTOrigin after;
  };
  const Case seams[] = {
      {leadIn, sky::DeltaTOrigin::Model, sky::DeltaTOrigin::Model},
      {observed.first, sky::DeltaTOrigin::Model, sky::DeltaTOrigin::Observed},
      {observed.last, sky::DeltaTOrigin::Observed, sky::DeltaTOrigin::Blend},
      {blendEnd, sky::DeltaTOrigin::Blend, sky::DeltaTOrigin::Model},
  };
  for (const Case& seam : seams) {
    const double epsilon = 1e-6;  // days
    const sky::DeltaT before = sky::DeltaTAt(seam.mjd - epsilon);
    const sky::DeltaT after = sky::DeltaTAt(seam.mjd + epsilon);
    EXPECT_EQ(before.source, seam.before) << seam.mjd;
    EXPECT_EQ(after.source, seam.after) << seam.mjd;
    EXPECT_NEAR(before.seconds, after.seconds, 1e-4) << seam.mjd;
    const double rateBefore = before.seconds - sky::DeltaTAt(seam.mjd - 10).seconds;
    const double rateAfter = sky::DeltaTAt(seam.mjd + 10).seconds - after.seconds;
    EXPECT_NEAR(rateBefore, rateAfter, 0.01) << seam.mjd;  // seconds in ten days
  }
}

// The series ends where the polynomials run about 4 s high: after it,
// Delta T starts from its last value and reaches theirs only years later.
TEST(DeltaT, AfterTheSeriesItEasesIntoThePolynomials) {
  const sky::ObservedDays observed = sky::ObservedDeltaTDays();
  const double last = sky::DeltaTAt(observed.last).seconds;
  const double lastYear = 2000 + (observed.last - Mjd2000) / 365.25;
  EXPECT_GT(sky::EspenakMeeusDeltaT(lastYear) - last, 3);
  double previous = last;
  for (int year = 1; year <= sky::DeltaTBlendYears; ++year) {
    const double years = year;
    const double now = sky::DeltaTAt(observed.last + years * 365.25).seconds;
    EXPECT_GT(now, previous) << years;
    EXPECT_LT(now, sky::EspenakMeeusDeltaT(lastYear + years) + 1e-9) << years;
    previous = now;
  }
}

// Everywhere in 1600-2200, one day never moves Delta T by more than the
// largest step the polynomials have themselves (0.16 s, where their pieces
// for the 17th and 18th centuries meet in 1700).
TEST(DeltaT, ContinuousOverTheRange) {
  const double first = MjdOfYear(1600);
  double previous = sky::DeltaTAt(first).seconds;
  for (int day = 1; first + day < MjdOfYear(2201); ++day) {
    const double mjd = first + day;
    const double now = sky::DeltaTAt(mjd).seconds;
    ASSERT_LT(std::fabs(now - previous), 0.17) << mjd;
    previous = now;
  }
}

}  // namespace
