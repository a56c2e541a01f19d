// The library against the 2012 transit data (tests/data/transits-2012.tsv),
// computed outside this project with an independent ephemeris (its README
// says how). Each tolerance stands beside its data with why it is that size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sky/all.hpp"
#include "sky/cli/format.hpp"
#include "tests/sky/sky_test_support.hpp"

namespace sky = quorvel::sky;

namespace {

// The reference ephemeris is itself good to about 1" and 1e-5 au; ours
// (VSOP87 for Venus and the Earth) to 0.05" and 1e-7 au, so what these
// tolerances allow is the reference's own error, measured on these rows with
// VSOP87 (the worst figure beside each) and a little room.
constexpr double RaDecArcsec = 0.8;         // the Sun's place: 0.61" measured
constexpr double DistanceAu = 1.2e-5;       // 8.3e-6 au measured
constexpr double RatioTolerance = 1e-5;     // the same, over Venus's distance: 7.0e-6 measured
constexpr double RadiusArcmin = 2.5e-4;     // 959.63" over the distance, so its 8e-6 relative
                                            // (1.3e-4' measured), and the data's last digit
constexpr double SiderealSeconds = 0.55;    // the reference rounds to the whole second (0.42 s
                                            // measured)
constexpr double DiscRadii = 0.0016;        // 1.5": the reference's own Venus (1.39" measured)
constexpr double DifferenceRadii = 2.5e-6;  // the parallax: both ephemerides' errors cancel in
                                            // x1 - x2 and y1 - y2, the site geometry and the
                                            // reference's time scale do not (1.9e-6 measured)

using Row = quorvel::sky::testing::ValidationRow;

std::vector<Row> ReadRows() {
  return quorvel::sky::testing::ReadValidationRows(QUORVEL_VALIDATION_DATA);
}

// The instant of a row: hh.mm on June 5 from noon on, June 6 before.
sky::Instant InstantOf(const Row& row) {
  const double hhmm = row.Number("time");
  const double hours = std::trunc(hhmm);
  const double seconds = hours * 3600 + std::round((hhmm - hours) * 100) * 60;
  const sky::CalendarDate date{2012, 6, hours >= 12 ? 5 : 6};
  return sky::InstantAt(date, seconds).value();
}

sky::Site SiteOf(const Row& row, const std::string& n) {
  const double degrees = 0.017453292519943295769;
  return {row.Number("lat" + n) * degrees, row.Number("lon" + n) * degrees, 0};
}

double SiderealSecondsOf(const std::string& text) {
  return std::stoi(text.substr(0, 2)) * 3600.0 + std::stoi(text.substr(3, 2)) * 60.0 +
         std::stoi(text.substr(6, 2));
}

TEST(SkyValidation, AllThirtyOneCasesAreRead) {
  EXPECT_EQ(ReadRows().size(), 31U);
}

TEST(SkyValidation, AlmanacOnEveryCase) {
  for (const Row& row : ReadRows()) {
    const std::string id = row.field.at("id");
    const sky::Almanac a = sky::AlmanacAt(InstantOf(row));
    const double cosDec = std::cos(a.sunDec * 0.017453292519943295769);
    EXPECT_NEAR(a.sunRa * 3600 * cosDec, row.Number("sunRa") * 3600 * cosDec, RaDecArcsec) << id;
    EXPECT_NEAR(a.sunDec * 3600, row.Number("sunDec") * 3600, RaDecArcsec) << id;
    EXPECT_NEAR(a.sunRadius, row.Number("sunRadius"), RadiusArcmin) << id;
    // The reference's UT is UT1; ours is UTC in 2012, and 0 h UTC comes
    // UT1 - UTC (-0.59 s then) after 0 h UT1 in sidereal time.
    const sky::Instant instant = InstantOf(row);
    const double ut1MinusUtc = 32.184 + 34 - instant.deltaT;
    EXPECT_NEAR(a.siderealHours * 3600,
                SiderealSecondsOf(row.field.at("sidereal")) + ut1MinusUtc * 1.00273781191135448,
                SiderealSeconds)
        << id;
    EXPECT_NEAR(a.sunDistance, row.Number("sunDistance"), DistanceAu) << id;
    EXPECT_NEAR(a.radiusRatio, row.Number("radiusRatio"), RatioTolerance) << id;
  }
}

TEST(SkyValidation, DiscPositionsAndTheirDifferenceOnEveryCase) {
  double worstDisc = 0;
  double worstDifference = 0;
  for (const Row& row : ReadRows()) {
    const std::string id = row.field.at("id");
    // The reference takes Venus's radius as a body's, 6051.8 km, in its phases.
    const sky::Instant instant = InstantOf(row);
    const sky::DiscPair d = sky::DiscsFrom(
        sky::EphemerisAt(instant, sky::NutationOn(instant.date).value(), sky::VenusRadius::Body),
        SiteOf(row, "1"), SiteOf(row, "2"));
    EXPECT_NEAR(d.site1.x, row.Number("x1"), DiscRadii) << id;
    EXPECT_NEAR(d.site1.y, row.Number("y1"), DiscRadii) << id;
    EXPECT_NEAR(d.site2.x, row.Number("x2"), DiscRadii) << id;
    EXPECT_NEAR(d.site2.y, row.Number("y2"), DiscRadii) << id;
    const double dx = (d.site1.x - d.site2.x) - (row.Number("x1") - row.Number("x2"));
    const double dy = (d.site1.y - d.site2.y) - (row.Number("y1") - row.Number("y2"));
    EXPECT_NEAR(dx, 0, DifferenceRadii) << id;
    EXPECT_NEAR(dy, 0, DifferenceRadii) << id;
    EXPECT_EQ(d.site1.phase, sky::Phase::OnDisc) << id;
    EXPECT_EQ(d.site2.phase, sky::Phase::OnDisc) << id;
    EXPECT_GE(d.site1.sunAltitude, 5) << id;
    EXPECT_GE(d.site2.sunAltitude, 5) << id;
    worstDisc =
        std::max({worstDisc, std::fabs(d.site1.x - row.Number("x1")),
                  std::fabs(d.site1.y - row.Number("y1")), std::fabs(d.site2.x - row.Number("x2")),
                  std::fabs(d.site2.y - row.Number("y2"))});
    worstDifference = std::max({worstDifference, std::fabs(dx), std::fabs(dy)});
  }
  RecordProperty("worstDisc", std::to_string(worstDisc));
  RecordProperty("worstDifference", std::to_string(worstDifference));
  std::printf("worst disc %.7f radii, worst difference %.8f radii\n", worstDisc, worstDifference);
}

}  // namespace
