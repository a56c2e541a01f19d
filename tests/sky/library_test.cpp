// The library's parts apart from the validation data: what users type, the
// time scales, and the phase of Venus against the limb.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sky/all.hpp"
#include "sky/text/instant_text.hpp"
#include "sky/text/lines.hpp"

namespace sky = quorvel::sky;

namespace {

constexpr double Degree = 0.017453292519943295769;

TEST(SkyText, Dates) {
  struct Case {
    const char* text;
    std::optional<sky::CalendarDate> want;
  };
  const Case cases[] = {
      {"2012-06-06", sky::CalendarDate{2012, 6, 6}},
      {"1600-01-01", sky::CalendarDate{1600, 1, 1}},
      {"2000-02-29", sky::CalendarDate{2000, 2, 29}},
      {"1900-02-29", std::nullopt},  // not a leap year
      {"2012-13-01", std::nullopt},
      {"2012-06-31", std::nullopt},
      {"2012-6-6", std::nullopt},
      {"2012-06-06T01:00", std::nullopt},
      {"", std::nullopt},
      {"+012-06-06", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<sky::CalendarDate> got = sky::ParseDate(c.text);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.text;
    if (got) {
      EXPECT_EQ(got->year, c.want->year) << c.text;
      EXPECT_EQ(got->month, c.want->month) << c.text;
      EXPECT_EQ(got->day, c.want->day) << c.text;
    }
  }
}

TEST(SkyText, Times) {
  struct Case {
    const char* text;
    std::optional<double> want;  // seconds
  };
  // Signs are no part of a time: "-1:00" was 23:00 the day before.
  const Case cases[] = {
      {"01:45", 6300.0},       {"1:45", 6300.0},         {"22:09:38", 79778.0},
      {"01:45:30.5", 6330.5},  {"25:30", 91800.0},       {"47:59:59", 172799.0},
      {"48:00", std::nullopt}, {"01:60", std::nullopt},  {"01:45:60", std::nullopt},
      {"1.45", std::nullopt},  {"01:5", std::nullopt},   {"-01:00", std::nullopt},
      {"", std::nullopt},      {"01:45:", std::nullopt}, {"01:45:3", std::nullopt},
      {"-1:00", std::nullopt}, {"12:-1", std::nullopt},  {"-9:-9", std::nullopt},
      {"+1:00", std::nullopt}, {"12:+1", std::nullopt},  {"12:00:-1", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<double> got = sky::ParseTime(c.text);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.text;
    if (got) {
      EXPECT_DOUBLE_EQ(*got, *c.want) << c.text;
    }
  }
}

TEST(SkyText, Angles) {
  struct Case {
    const char* text;
    std::optional<double> want;  // degrees
  };
  const Case cases[] = {
      {"-33.862", -33.862},
      {"151.205", 151.205},
      {"+61.167", 61.167},
      {"-33:51:43", -(33 + 51 / 60.0 + 43 / 3600.0)},
      {"-0:30", -0.5},  // the sign is the whole angle's, even with 0 degrees
      {"12:30.5", 12 + 30.5 / 60},
      {"12:60", std::nullopt},
      {"12.5:30", std::nullopt},  // decimals only in the last part
      {"1e3", std::nullopt},
      {"nan", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"1:2:3:4", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<double> got = sky::ParseAngle(c.text);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.text;
    if (got) {
      EXPECT_NEAR(*got, *c.want, 1e-12) << c.text;
    }
  }
}

// A log's numbers: decimal, with an exponent; nothing a spreadsheet or a
// C library would also take (hex, inf, nan, spaces, two signs).
TEST(SkyText, Decimals) {
  struct Case {
    const char* text;
    std::optional<double> want;
  };
  const Case cases[] = {
      {"0.58", 0.58},
      {"-0.14", -0.14},
      {"+2", 2},
      {"1e-3", 1e-3},
      {"5.", 5},
      {".5", 0.5},
      {"0x10", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"1e999", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"++1", std::nullopt},
      {"+-1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1,5", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<double> got = sky::ParseDecimal(c.text);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.text;
    if (got) {
      EXPECT_DOUBLE_EQ(*got, *c.want) << c.text;
    }
  }
}

// Every form of a site, each against the signed decimal degrees it means.
TEST(SkyText, SitesAccepted) {
  struct Case {
    const char* text;
    double latitude;  // degrees
    double longitude;
    double height;  // metres
  };
  constexpr double Honolulu[] = {21 + 18 / 60.0 + 25 / 3600.0, -(157 + 51 / 60.0 + 30 / 3600.0)};
  const Case cases[] = {
      {"-33.862,151.205", -33.862, 151.205, 0},
      {"-33.862,151.205,58", -33.862, 151.205, 58},
      {"31.5,35.5,-400", 31.5, 35.5, -400},
      {"-33:51:43,151:12:18", -(33 + 51 / 60.0 + 43 / 3600.0), 151 + 12 / 60.0 + 18 / 3600.0, 0},
      {"21:18:25,-157:51:30", Honolulu[0], Honolulu[1], 0},
      {"21:18:25,-157.858333333333", Honolulu[0], -157.858333333333, 0},  // forms mixed
      {"90,0", 90, 0, 0},
      {"-90,360", -90, 0, 0},  // longitudes within -180 to 180: one meridian, one number
      {"10,-360", 10, 0, 0},
      {"10,200", 10, -160, 0},
      {"21.3N,157.8W", 21.3, -157.8, 0},
      {"21.3n,157.8w", 21.3, -157.8, 0},
      {"33.862S,151.205E,58", -33.862, 151.205, 58},
      {"33.862s,151.205e", -33.862, 151.205, 0},
      {"21:18:25N,157:51:30W", Honolulu[0], Honolulu[1], 0},
      {"21:18.5N,157:51W", 21 + 18.5 / 60, -(157 + 51 / 60.0), 0},
      {"90S,180E", -90, 180, 0},
      {"0N,180W,0", 0, -180, 0},
      // As the legends write a site, and as people copy it.
      {"21.307\u00b0 N, 157.858\u00b0 W", 21.307, -157.858, 0},
      {" 21.3 N , 157.8 W , 5 ", 21.3, -157.8, 5},
      {"21.3\u00b0,-157.8\u00b0", 21.3, -157.8, 0},
  };
  for (const Case& c : cases) {
    const sky::SiteText got = sky::ParseSite(c.text);
    ASSERT_TRUE(got.site.has_value()) << c.text << ": " << got.problem;
    EXPECT_TRUE(got.problem.empty()) << c.text;
    EXPECT_NEAR(got.site->latitude, c.latitude * Degree, 1e-15) << c.text;
    EXPECT_NEAR(got.site->longitude, c.longitude * Degree, 1e-15) << c.text;
    EXPECT_EQ(got.site->height, c.height) << c.text;
  }
  // South of nothing is no negative zero (a "-0.000" in a table).
  EXPECT_FALSE(std::signbit(sky::ParseSite("0S,0W").site.value().latitude));
  EXPECT_FALSE(std::signbit(sky::ParseSite("0S,0W").site.value().longitude));
}

TEST(SkyText, SitesRefused) {
  struct Case {
    std::string text;
    const char* problem;  // the start of the message
  };
  const Case cases[] = {
      {"10", "needs a latitude and a longitude"},
      {"", "needs a latitude and a longitude"},
      {"10,20,30,40", "has more than LAT,LON,HEIGHT"},
      // Out of range, each form.
      {"90.1,0", "latitude is beyond 90"},
      {"-91,0", "latitude is beyond 90"},
      {"90.1N,0E", "latitude is beyond 90"},
      {"90:00:01S,0E", "latitude is beyond 90"},
      {"10,400", "longitude is beyond 360"},
      {"10N,180.5W", "longitude is beyond 180"},
      {"10N,200E", "longitude is beyond 180"},
      {std::string(100, '9') + ",0", "latitude is beyond 90"},
      {"0," + std::string(400, '9'), "longitude must be degrees east"},  // beyond a double
      // Letters: doubled, misplaced, with a sign, on one coordinate alone.
      {"21.3NN,157.8W", "latitude must be degrees north"},
      {"21.3NS,157.8W", "latitude must be degrees north"},
      {"21.3N,157.8WW", "longitude must be degrees east"},
      {"N21.3,W157.8", "latitude must be degrees north"},
      {"21N3,157W8", "latitude must be degrees north"},
      {"21.3X,157.8W", "latitude must be degrees north"},
      {"21.3E,157.8N", "latitude has E or W: the latitude comes first"},
      {"21.3N,157.8S", "longitude has N or S: the latitude comes first"},
      {"-21.3S,157.8W", "latitude has both a sign and a hemisphere letter"},
      {"21.3N,+157.8E", "longitude has both a sign and a hemisphere letter"},
      {"21.3N,157.8", "the latitude has a hemisphere letter and the longitude none"},
      {"21.3,157.8W", "the longitude has a hemisphere letter and the latitude none"},
      {"21.3N\u00b0,157.8W", "latitude must be degrees north"},  // the sign before the letter
      {"21.3\u00b0\u00b0N,157.8W", "latitude must be degrees north"},
      // Sexagesimal: 60 is no minute or second, decimals only last.
      {"21:60,157", "latitude must be degrees north"},
      {"21:18:60,157", "latitude must be degrees north"},
      {"21,157:60:00", "longitude must be degrees east"},
      {"21:18.5:30N,157W", "latitude must be degrees north"},
      {"21:18:25:01,157", "latitude must be degrees north"},
      // Empty parts.
      {",157.8", "latitude is empty"},
      {"21.3,", "longitude is empty"},
      {" ,157.8", "latitude is empty"},
      {"N,157.8W", "latitude must be degrees north"},
      {"21.3N,157.8W,", "height must be metres"},
      {"21::25,157", "latitude must be degrees north"},
      {"21:,157", "latitude must be degrees north"},
      {"21.,157", "latitude must be degrees north"},
      {".5,157", "latitude must be degrees north"},
      // Numbers C reads and a site does not: no NaN, infinity, exponent or hex.
      {"nan,0", "latitude must be degrees north"},
      {"NaN,0", "latitude must be degrees north"},
      {"0,-nan", "longitude must be degrees east"},
      {"inf,0", "latitude must be degrees north"},
      {"0,infinity", "longitude must be degrees east"},
      {"INFN,0E", "latitude must be degrees north"},
      {"1e1,0", "latitude must be degrees north"},
      {"1e999,0", "latitude must be degrees north"},
      {"0,1e-999", "longitude must be degrees east"},
      {"0x10,0", "latitude must be degrees north"},
      {"north,20", "latitude must be degrees north"},
      {"10,east", "longitude must be degrees east"},
      {std::string("n\0\x1b[2J", 6) + ",0", "latitude must be degrees north"},
      // Heights.
      {"10,20,high", "height must be metres"},
      {"10,20,-5000", "height must be metres"},
      {"10,20,100001", "height must be metres"},
      {"10,20,1e3", "height must be metres"},
      {"10,20,5m", "height must be metres"},
  };
  for (const Case& c : cases) {
    const sky::SiteText got = sky::ParseSite(c.text);
    EXPECT_FALSE(got.site.has_value()) << c.text;
    EXPECT_EQ(got.problem.rfind(c.problem, 0), 0U) << c.text << ": " << got.problem;
    // One line, and none of the text: the caller shows it, escaped.
    EXPECT_EQ(got.problem.find_first_of("\n\r"), std::string::npos) << c.text;
  }
}

// TT - UT1 of each era: observed from 1962 to late 2022, where the times
// are UTC and TT follows from the leap seconds; the Espenak-Meeus
// polynomials before (values worked by hand from the published formulas),
// and eased into after; Delta T as given, with the times UT1.
TEST(SkyTime, TheScalesOfEachEra) {
  struct Case {
    sky::CalendarDate date;
    std::optional<double> given;
    sky::DeltaTOrigin source;
    sky::TimeScale scale;
    double deltaT;  // seconds
    double tolerance;
    std::optional<double> ttMinusUtc;  // exactly, where the times are UTC
  };
  using Origin = sky::DeltaTOrigin;
  using Scale = sky::TimeScale;
  const Case cases[] = {
      // IERS: 66.77 s and 64.66 s observed; TAI - UTC 34 s and 32 s.
      {{2012, 6, 6}, {}, Origin::Observed, Scale::Utc, 66.77, 0.02, 66.184},
      {{2004, 6, 8}, {}, Origin::Observed, Scale::Utc, 64.66, 0.02, 64.184},
      {{2017, 1, 1}, {}, Origin::Observed, Scale::Utc, 68.59, 0.02, 69.184},
      {{2012, 6, 6}, 66.9, Origin::Given, Scale::Ut1, 66.9, 0, {}},
      {{1961, 12, 31}, {}, Origin::Model, Scale::Ut1, 33.99, 0.02, {}},  // eased to 33.997
      {{1882, 12, 6}, {}, Origin::Model, Scale::Ut1, -5.46, 0.05, {}},   // the transit of 1882
      {{1769, 6, 3}, {}, Origin::Model, Scale::Ut1, 16.22, 0.05, {}},    // the transit of 1769
      {{2117, 12, 11}, {}, Origin::Model, Scale::Ut1, 246.1, 0.1, {}},   // the next transit
      {{1600, 1, 1}, {}, Origin::Model, Scale::Ut1, 120, 0.1, {}},
      {{2030, 1, 1}, {}, Origin::Blend, Scale::Ut1, 71.5, 0.5, {}},  // between 69.2 and 77.6
  };
  for (const Case& c : cases) {
    const std::optional<sky::Instant> instant = sky::InstantAt(c.date, 3600, c.given);
    ASSERT_TRUE(instant) << c.date.year;
    EXPECT_EQ(instant->source, c.source) << c.date.year;
    EXPECT_EQ(instant->scale, c.scale) << c.date.year;
    EXPECT_NEAR(instant->deltaT, c.deltaT, c.tolerance) << c.date.year;
    // TT runs ahead of UT1 by exactly deltaT.
    const double tt =
        (instant->tt.whole - instant->ut1.whole) + instant->tt.fraction - instant->ut1.fraction;
    EXPECT_NEAR(tt * 86400, instant->deltaT, 1e-4) << c.date.year;
    const double ut =
        ((instant->tt.whole - instant->ut.whole) + instant->tt.fraction - instant->ut.fraction) *
        86400;
    EXPECT_NEAR(ut, c.ttMinusUtc.value_or(instant->deltaT), 1e-4) << c.date.year;
  }
  EXPECT_FALSE(sky::InstantAt({2012, 6, 6}, 0, std::nan("")));
}

TEST(SkyTime, TheRangeIs1600To2200) {
  EXPECT_TRUE(sky::InstantAt({1600, 1, 1}, 0));
  EXPECT_TRUE(sky::InstantAt({2200, 12, 31}, 86399));
  EXPECT_FALSE(sky::InstantAt({1599, 12, 31}, 86399));
  EXPECT_FALSE(sky::InstantAt({2200, 12, 31}, 86400));  // the next day, 2201
  EXPECT_FALSE(sky::InstantAt({1600, 1, 1}, -1));
  EXPECT_FALSE(sky::InstantAt({2012, 2, 30}, 0));
  EXPECT_FALSE(sky::InstantAt({2012, 6, 6}, std::nan("")));
}

TEST(SkyTime, SecondsPastMidnightFallOnTheNextDay) {
  const sky::Instant late = sky::InstantAt({2012, 6, 5}, 91800).value();  // 25:30
  EXPECT_EQ(late.date.day, 6);
  EXPECT_DOUBLE_EQ(late.utSeconds, 5400);
  const sky::Instant early = sky::InstantAt({2012, 6, 6}, 5400).value();
  EXPECT_DOUBLE_EQ(late.tt.whole + late.tt.fraction, early.tt.whole + early.tt.fraction);
}

// Venus against the limb from the Earth's centre around the contacts of 2012
// (I 22:09:38, II 22:27:34, III 04:31:38, IV 04:49:35 UT published).
TEST(SkyDisc, PhasesAroundTheContactsOf2012) {
  struct Case {
    sky::CalendarDate date;
    double seconds;
    sky::Phase want;
  };
  const Case cases[] = {
      {{2012, 6, 4}, 12 * 3600.0, sky::Phase::BeforeContact1},
      {{2012, 6, 5}, 21 * 3600.0, sky::Phase::BeforeContact1},
      {{2012, 6, 5}, 22 * 3600.0 + 20 * 60, sky::Phase::Entering},
      {{2012, 6, 6}, 1.5 * 3600, sky::Phase::OnDisc},
      {{2012, 6, 6}, 4 * 3600.0 + 40 * 60, sky::Phase::Leaving},
      {{2012, 6, 6}, 6 * 3600.0, sky::Phase::AfterContact4},
      {{2012, 6, 7}, 12 * 3600.0, sky::Phase::AfterContact4},
  };
  for (const Case& c : cases) {
    const sky::Ephemeris e = sky::EphemerisAt(sky::InstantAt(c.date, c.seconds).value());
    EXPECT_EQ(sky::DiscSeen(e, sky::Geocentre()).phase, c.want) << c.seconds;
  }
}

}  // namespace

namespace {

TEST(SkyText, InstantsOneALine) {
  struct Case {
    const char* text;
    std::optional<double> seconds;  // after 0 h of 2012-06-05; none: not an instant
  };
  const Case cases[] = {
      {"2012-06-05 22:09:38", 79778.0},    {"2012-06-05T22:09", 79740.0},
      {"  2012-06-05 01:00\r", 3600.0},    {"2012-06-05", 0.0},
      {"2012-06-05 25:30", 91800.0},       {"2012-06-05  22:09", std::nullopt},
      {"2012-06-05T22:09Z", std::nullopt}, {"2012-06-05 22", std::nullopt},
      {"2012-06-05x22:09", std::nullopt},  {"2012-06-31 01:00", std::nullopt},
      {"22:09 2012-06-05", std::nullopt},  {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<sky::TypedInstant> got = sky::ParseInstant(c.text);
    ASSERT_EQ(got.has_value(), c.seconds.has_value()) << c.text;
    if (got) {
      EXPECT_EQ(got->date.day, 5) << c.text;
      EXPECT_DOUBLE_EQ(got->seconds, *c.seconds) << c.text;
    }
  }
  EXPECT_TRUE(sky::IsBlankOrComment("  # the first night"));
  EXPECT_TRUE(sky::IsBlankOrComment(" \t\r"));
  EXPECT_FALSE(sky::IsBlankOrComment("2012-06-05"));
}

TEST(SkyText, ListsOfInstants) {
  struct Case {
    std::string_view text;
    std::vector<double> seconds;  // after 0 h of 2012-06-05, in order
    std::size_t problemLine;      // 0: none
    const char* problemText;
  };
  using namespace std::string_view_literals;
  const Case cases[] = {
      {"2012-06-05 22:00\n2012-06-05 23:00\n", {79200, 82800}, 0, ""},
      {"2012-06-05 22:00\r\n\r\n# ingress\r\n2012-06-05 23:00", {79200, 82800}, 0, ""},
      {"\xEF\xBB\xBF"
       "2012-06-05 22:00\r2012-06-05 23:00\r",
       {79200, 82800},
       0,
       ""},
      {"", {}, 0, ""},
      {"# nothing\n\n", {}, 0, ""},
      // The first bad line, counted as its ends are, shown as a message shows it.
      {"2012-06-05 22:00\r\n\n2012-06-05 25:61\n2012-06-05", {}, 3, "2012-06-05 25:61"},
      {"2012-06-05\r\r\x1b[2J\n", {}, 3, "\\x1b[2J"},
      {"2012-06-05 01:00\0\n"sv, {}, 1, "2012-06-05 01:00\\x00"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF"
       "2012-06-05",
       {},
       1,
       "\xEF\xBB\xBF"
       "2012-06-05"},
  };
  for (const Case& c : cases) {
    const sky::InstantList list = sky::ReadInstantList(c.text);
    EXPECT_EQ(list.problemLine, c.problemLine) << c.text;
    EXPECT_EQ(list.problemText, c.problemText) << c.text;
    std::vector<double> seconds;
    for (const sky::TypedInstant& t : list.instants) seconds.push_back(t.seconds);
    EXPECT_EQ(seconds, c.seconds) << c.text;
  }
}

// A batch fits the ephemeris for a date with many instants; its answers are
// those of the instants one by one, well within 0.005".
TEST(SkyAlmanac, ABatchIsTheInstantsOneByOne) {
  constexpr int SameDate = 120;
  std::vector<sky::Instant> instants;
  instants.reserve(SameDate + 1);
  for (int i = 0; i < SameDate; ++i) {
    instants.push_back(sky::InstantAt({2012, 6, 5}, 60000 + 400.0 * i).value());
  }
  instants.push_back(sky::InstantAt({1769, 6, 3}, 80000).value());  // a date of its own
  const std::vector<sky::Almanac> batch = sky::AlmanacBatch(instants);
  ASSERT_EQ(batch.size(), instants.size());
  constexpr double Degrees = 1e-7;  // 0.36 milliarcseconds
  for (std::size_t i = 0; i < instants.size(); i += 7) {
    const sky::Almanac one = sky::AlmanacAt(instants[i]);
    EXPECT_NEAR(batch[i].sunRa, one.sunRa, Degrees) << i;
    EXPECT_NEAR(batch[i].sunDec, one.sunDec, Degrees) << i;
    EXPECT_NEAR(batch[i].venusRa, one.venusRa, Degrees) << i;
    EXPECT_NEAR(batch[i].venusDec, one.venusDec, Degrees) << i;
    EXPECT_NEAR(batch[i].sunDistance, one.sunDistance, 1e-12) << i;
    EXPECT_NEAR(batch[i].radiusRatio, one.radiusRatio, 1e-12) << i;
    EXPECT_DOUBLE_EQ(batch[i].siderealHours, one.siderealHours) << i;
  }
}

}  // namespace
