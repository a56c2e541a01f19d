// The log of contact timings (what a campaign's spreadsheet exports, and what
// goes wrong in it) and the local clocks of the past.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "sky/events/solar_time.hpp"
#include "sky/timings/timings_log.hpp"

namespace sky = quorvel::sky;

namespace {

// Radians in one degree. The logs write coordinates in degrees, while the parsed sites and the
// longitude given to UniversalSeconds are in radians.
constexpr double Degree = 0.017453292519943295769;

// Five layouts of one timing meet a single set of expectations, so a layout added here must encode
// that same timing. The case's name in each message tells which layout failed.
TEST(TimingLog, HeadersAsSpreadsheetsWriteThem) {
  struct Case {
    const char* name;
    std::string text;
  };
  // The same timing of the same observer in each.
  const Case cases[] = {
      {"in order",
       "observer,lat,lon,height,contact,time,sigma\n"
       "Hell,70:22,31:06,10,II,1769-06-03T21:37:15.5,5\n"},
      {"shuffled, capitals, utc, unknown columns",
       "Sigma,remark,UTC,Contact,Height,Lon,Lat,OBSERVER\n"
       "5,cloudy,1769-06-03T21:37:15.5,ii,10,31:06,70:22,Hell\n"},
      {"byte-order mark, CRLF, comments, blank lines",
       "\xEF\xBB\xBF# Vardo, 1769\r\n\r\nobserver,lat,lon,height,contact,time,sigma\r\n"
       "  # Hell's own\r\nHell,70:22,31:06,10,2,1769-06-03 21:37:15.5,5\r\n"},
      {"semicolons and decimal commas",
       "observer;lat;lon;height;contact;time;sigma\n"
       "Hell;70,366666666666667;31,1;10;II;1769-06-03T21:37:15,5;5\n"},
      {"quoted fields, tabs",
       "\"observer\"\tlat\tlon\theight\tcontact\ttime\tsigma\n"
       "\"Hell\"\t70.366666666666667\t31.1\t10\tII\t1769-06-03T21:37:15.5\t5\n"},
  };
  for (const Case& c : cases) {
    const sky::TimingLog log = sky::ReadTimingLog(c.text);
    ASSERT_EQ(log.problem, "") << c.name;
    // The ASSERT guards the indexing of timings[0] below; when it fails it leaves the whole test,
    // so later layouts are not tried.
    ASSERT_EQ(log.timings.size(), 1u) << c.name;
    const sky::Timing& t = log.timings[0];
    EXPECT_EQ(t.observer, "Hell") << c.name;
    // 70:22 is 70 + 22/60 = 70.3667 degrees. The tolerance is there because some layouts write the
    // angle as a rounded decimal instead of degrees and minutes.
    EXPECT_NEAR(t.site.latitude, (70 + 22 / 60.0) * Degree, 1e-12) << c.name;
    EXPECT_NEAR(t.site.longitude, (31 + 6 / 60.0) * Degree, 1e-12) << c.name;
    EXPECT_EQ(t.site.height, 10) << c.name;
    EXPECT_EQ(t.contact, sky::ContactKind::II) << c.name;
    // The date packed into one number, 1769 * 10000 + 6 * 100 + 3 = 17690603, so a single
    // comparison checks year, month and day.
    EXPECT_EQ(t.date.year * 10000 + t.date.month * 100 + t.date.day, 17690603) << c.name;
    // The reading is held as seconds from midnight of its date: 75600 + 2220 + 15.5 = 77835.5.
    EXPECT_DOUBLE_EQ(t.clockSeconds, 21 * 3600 + 37 * 60 + 15.5) << c.name;
    EXPECT_EQ(t.sigma, 5.0) << c.name;
    // None of these layouts has a clock column, and the clock then stays unset instead of
    // defaulting to UTC, even where the time column is headed UTC.
    EXPECT_FALSE(t.clock) << c.name;
  }
}

TEST(TimingLog, OptionalColumnsAndLineNumbers) {
  const sky::TimingLog good = sky::ReadTimingLog(
      "lat,lon,contact,time,clock,sigma\n"
      "-17:29:15,-149:29,I,1769-06-03T09:25:42,apparent,\n"
      "# a comment keeps its line\n"
      "-17:29:15,-149:29,iv,1769-06-03T15:32:10,LMT,\n");
  ASSERT_EQ(good.problem, "");
  ASSERT_EQ(good.timings.size(), 2u);
  // Lines count from 1 and the header is the first, so these numbers match what a text editor
  // shows.
  EXPECT_EQ(good.timings[0].line, 2u);
  EXPECT_EQ(good.timings[1].line, 4u);
  EXPECT_EQ(good.timings[0].observer, "-17:29:15 -149:29");  // the site names the observer
  EXPECT_EQ(good.timings[0].site.height, 0);
  // The sigma column exists here but its field is empty: that reads as no sigma given, neither
  // zero nor an error.
  EXPECT_FALSE(good.timings[0].sigma);
  EXPECT_EQ(good.timings[0].clock, sky::Clock::Apparent);
  EXPECT_EQ(good.timings[1].clock, sky::Clock::Lmt);
  EXPECT_EQ(good.timings[1].contact, sky::ContactKind::IV);
}

TEST(TimingLog, BadLogsNameTheLineAndWhatIsWrong) {
  struct Case {
    std::string text;
    // Counted from 1, and 0 when the fault belongs to the log as a whole, such as an empty text or
    // a header with no timing under it.
    std::size_t line;
    // A fragment that must occur somewhere in the message, so the wording around it may change
    // freely.
    const char* says;
  };
  const std::string header = "observer,lat,lon,contact,time,sigma\n";
  const Case cases[] = {
      {"", 0, "the log is empty"},
      {"# only a comment\r\n\r\n", 0, "no header row, only comments and blank lines"},
      {"\n# lat,lon,contact,time\nlat,lon,contact,time\n", 0,
       "no timing after its header (line 3)"},
      {"observer,lat,lon,contact,sigma\nA,1,2,I,1\n", 1, "no time column"},
      {"observer,latitude,lon,contact,time\n", 1, "no lat column"},
      {"lat,lon,contact,time,utc\n", 1, "time twice"},
      {"lat,lon,LAT,contact,time\n", 1, "lat twice"},
      {"\"lat,lon,contact,time\n", 1, "not closed"},
      {header + "A,1,2,I,2004-06-08T05:20:00\n", 2, "5 fields where the header has 6"},
      {header + "A,1,2,V,2004-06-08T05:20:00,1\n", 2, "column contact: 'V' is not a contact"},
      {header + "A,1,2,,2004-06-08T05:20:00,1\n", 2, "column contact: '' is not a contact"},
      {header + "A,91,2,I,2004-06-08T05:20:00,1\n", 2, "column lat: '91' is not a latitude"},
      {header + "A,1,east,I,2004-06-08T05:20:00,1\n", 2, "column lon: 'east'"},
      {header + "A,1,2,I,2004-06-08 5:20:00,1\n", 2, "column time: '2004-06-08 5:20:00'"},
      {header + "A,1,2,I,2004-06-08T05:20,1\n", 2, "column time:"},
      {header + "A,1,2,I,2004-06-08T24:00:00,1\n", 2, "column time:"},
      {header + "A,1,2,I,2004-06-08T05:-1:00,1\n", 2, "column time:"},
      {header + "A,1,2,I,2004-06-08T05:20:00.,1\n", 2, "column time:"},
      {header + "A,1,2,I,2004-02-30T05:20:00,1\n", 2, "column time:"},
      {header + "A,1,2,I,2004-06-08T05:20:60,1\n", 2, "column time:"},
      {header + "A,1,2,I,2004-06-08T05:20:00,0\n", 2, "column sigma: '0'"},
      {header + "A,1,2,I,2004-06-08T05:20:00,nan\n", 2, "column sigma: 'nan'"},
      {header + "A,1,2,I,2004-06-08T05:20:00,7200\n", 2, "0.001 to 3600"},
      {header + "A,1,2,I,2004-06-08T05:20:00,1e-150\n", 2, "0.001 to 3600"},
      {header + "A,1,2,I,2004-06-08T05:20:00,1\n\"B\" x,1,2,I,2004-06-08T05:20:00,1\n", 3,
       "text after a closing quote"},
      {"lat,lon,contact,time,clock\r1,2,I,2004-06-08T05:20:00,local\r", 2,
       "column clock: 'local' is not a clock"},
      {"lat,lon,height,contact,time\n1,2,9e9,I,2004-06-08T05:20:00\n", 2, "column height: '9e9'"},
  };
  for (const Case& c : cases) {
    const sky::TimingLog log = sky::ReadTimingLog(c.text);
    EXPECT_EQ(log.problemLine, c.line) << c.text;
    EXPECT_NE(log.problem.find(c.says), std::string::npos) << c.text << " -> " << log.problem;
    EXPECT_TRUE(log.timings.empty()) << c.text;
  }
}

// Meeus, Astronomical Algorithms (2nd ed.), example 28.b: on 1992 October 13
// at 0 h TD the equation of time is +13 min 42.6 s (the Sun's apparent right
// ascension from the full VSOP87 theory).
TEST(SolarTime, EquationOfTimeAsPublished) {
  // 0 h TD is 0 h UT + 59 s in 1992; the equation changes by 0.006 s a minute.
  const sky::Instant instant = sky::InstantAt({1992, 10, 13}, -59).value();
  // The expected value is 822.6 s, and half a second is the agreement asked for.
  EXPECT_NEAR(sky::EquationOfTime(instant), 13 * 60 + 42.6, 0.5);
}

// Results are seconds after 0 h UT of the date passed in. They are not wrapped into the day, so a
// negative value means the day before.
TEST(SolarTime, LocalClocksToUniversalTime) {
  // Local mean time is UT shifted by the longitude, across midnight too.
  const double east = 150 * Degree;
  // 150 degrees at 240 s a degree is 36000 s, and 3600 - 36000 = -32400, which is 15:00 UT on June
  // 7.
  EXPECT_NEAR(sky::UniversalSeconds({2004, 6, 8}, 3600, sky::Clock::Lmt, east).value(), -32400,
              1e-6);
  EXPECT_NEAR(sky::UniversalSeconds({2004, 6, 8}, 3600, sky::Clock::Lmt, -east).value(), 39600,
              1e-6);
  // 210 degrees east is 150 west.
  EXPECT_NEAR(sky::UniversalSeconds({2004, 6, 8}, 3600, sky::Clock::Lmt, 210 * Degree).value(),
              39600, 1e-6);
  // A UTC reading comes back unchanged whatever the longitude.
  EXPECT_DOUBLE_EQ(sky::UniversalSeconds({2004, 6, 8}, 3600, sky::Clock::Utc, east).value(), 3600);
  // Apparent time is mean time plus the equation of time at that instant: the
  // UT found gives back the reading.
  for (const double longitude : {-149.5, 0.0, 31.1}) {
    const double reading = 9 * 3600;
    const double ut =
        sky::UniversalSeconds({1769, 6, 3}, reading, sky::Clock::Apparent, longitude * Degree)
            .value();
    // The equation is taken at the UT found, not at the clock's reading, because it varies with
    // the instant itself.
    const double equation = sky::EquationOfTime(sky::InstantAt({1769, 6, 3}, ut).value());
    EXPECT_NEAR(ut + longitude * 240 + equation, reading, 1e-3) << longitude;
    // Early June: the Sun's apparent time runs ahead of mean time by 1 to 2 minutes.
    EXPECT_GT(equation, 60);
    // The round trip could still close if EquationOfTime were wrong and the conversion used it
    // alike; these bounds check its sign and size independently.
    EXPECT_LT(equation, 150);
  }
  // Apparent time on the last day of 1599 yields an empty result, so callers must test for one
  // before taking its value.
  EXPECT_FALSE(sky::UniversalSeconds({1599, 12, 31}, 3600, sky::Clock::Apparent, 0));
}

}  // namespace
