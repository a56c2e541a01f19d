// plot with one site, the picture for a class: the disc turned so that the
// zenith is up (the zenith's position angle against the parallactic angle
// worked by hand from the hour angle), times in the site's local time
// against the published contacts, the safety line, and what a single site
// cannot be given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "sky/figures/figures.hpp"
#include "tests/sky/sky_test_support.hpp"

namespace sky = quorvel::sky;
namespace figures = quorvel::sky::figures;

namespace {

using quorvel::sky::testing::Sky;
using quorvel::sky::testing::SkyRun;

constexpr double Degree = 0.017453292519943295769;

// The parallactic angle q = atan2(sin H, tan(lat) cos(dec) - sin(dec) cos(H)),
// the zenith's position angle from north through east: 0 at the meridian for
// a Sun south of the zenith, 180 for one north of it, and in the afternoon
// between. H from the apparent solar time (UT + longitude + the equation of
// time, +1.0 min on 2004-06-08, +1.4 min on 2012-06-06), dec the Sun's
// (+22.8 and +22.65 degrees).
TEST(SiteFigure, TheZenithIsWhereTheParallacticAngleSaysItIs) {
  const struct {
    const char* what;
    sky::CalendarDate date;
    sky::Site site;
    double seconds;  // UT after 0 h of date
    double expected;
    double tolerance;
  } cases[] = {
      // Apparent noon 11:49:36 UT; latitude above the declination.
      {"Paris at noon", {2004, 6, 8}, {48.8667 * Degree, 2.3333 * Degree, 0}, 42576, 0, 2},
      // Apparent noon 01:53:46 UT on June 6; the Sun north of the zenith.
      {"Sydney at noon", {2012, 6, 5}, {-33.8688 * Degree, 151.2093 * Degree, 0}, 93226, 180, 2},
      // Contact IV, 04:44 UT on June 6: H = 93.5 degrees.
      {"Honolulu at sunset",
       {2012, 6, 5},
       {21.3069 * Degree, -157.8583 * Degree, 0},
       103440,
       std::atan2(std::sin(93.5 * Degree), std::tan(21.3069 * Degree) * std::cos(22.65 * Degree) -
                                               std::sin(22.65 * Degree) * std::cos(93.5 * Degree)) /
           Degree,
       1.5},
  };
  for (const auto& c : cases) {
    const std::optional<sky::Transit> transit = sky::TransitOn(c.date, c.site, c.site);
    ASSERT_TRUE(transit) << c.what;
    const double angle = figures::ZenithAngle(*transit, c.seconds, {});
    EXPECT_NEAR(std::remainder(angle - c.expected, 360.0), 0, c.tolerance) << c.what;
  }
}

std::vector<std::string> Texts(const std::string& svgText) {
  std::vector<std::string> texts;
  for (std::size_t at = svgText.find("<text"); at != std::string::npos;
       at = svgText.find("<text", at + 1)) {
    const std::size_t start = svgText.find('>', at) + 1;
    texts.push_back(svgText.substr(start, svgText.find("</text>", start) - start));
  }
  return texts;
}

bool Has(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Honolulu's published contact I of 2012 (22:10:07 UT) and sunset (05:11:36
// UT) in HST, the place's own zone, or in the zone --tz names; the safety
// line.
TEST(SiteFigure, TimesInTheSitesOwnZoneOrTzsAndTheSafetyLine) {
  const SkyRun own = Sky({"plot", "--site", "Honolulu", "2012-06-05"});
  ASSERT_EQ(own.status, 0) << own.err;
  const std::vector<std::string> texts = Texts(own.out);
  EXPECT_TRUE(Has(texts, "12:10")) << own.out;
  EXPECT_TRUE(Has(texts, "sunset 19:12"));
  EXPECT_TRUE(Has(texts, "times HST (UTC\u221210)"));
  EXPECT_TRUE(Has(texts,
                  "Never look at the Sun with the naked eye, or through binoculars, a telescope "
                  "or a camera"));
  EXPECT_TRUE(Has(texts, "\u2191 zenith (straight up)"));
  const SkyRun utc = Sky({"plot", "--site", "Honolulu", "2012-06-05", "--tz", "UTC"});
  ASSERT_EQ(utc.status, 0) << utc.err;
  EXPECT_TRUE(Has(Texts(utc.out), "22:10"));
  EXPECT_TRUE(Has(Texts(utc.out), "sunset 05:12"));
  // Coordinates bring no zone: UT.
  const SkyRun plain = Sky({"plot", "--site", "21.3069,-157.8583", "2012-06-05"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_TRUE(Has(Texts(plain.out), "22:10"));
  EXPECT_TRUE(Has(Texts(plain.out), "times UT"));
}

TEST(SiteFigure, ASiteThatNeverSeesItIsToldSo) {
  const SkyRun run = Sky({"plot", "--site", "-22.9068,-43.1729", "2012-06-05"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Has(Texts(run.out), "Not seen from here: the Sun is"));
}

TEST(SiteFigure, WhatOneSiteCannotBeGiven) {
  const struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"plot", "--site", "Honolulu", "2012-06-05", "--log", "x.csv"},
       "--log: a log needs two sites (--site A --site B)"},
      {{"plot", "--site", "Honolulu", "2012-06-05", "--tz", "Mars/Olympus"}, ""},
      {{"plot", "--site", "Honolulu", "2013-06-05"}, ""},
  };
  for (const auto& c : cases) {
    const SkyRun run = Sky(c.args);
    EXPECT_NE(run.status, 0) << c.args.back();
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    if (!c.line.empty()) {
      EXPECT_EQ(run.err, "quorvel-sky: " + c.line + "\n");
    }
  }
}

}  // namespace
