// One site's tracks read, and two paired at common instants.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sky/reduction/track.hpp"

namespace sky = quorvel::sky;

namespace {

TEST(Track, ReadsItsColumnsInAnyOrder) {
  const sky::TrackText t = sky::ReadTrack(
      "# a comment\nimage,Y,x,time,date,sigma\n"
      "b.jpg,0.5,-0.25,01:00:30.5,2012-06-06,0.0004\n"
      "\n"
      "a.jpg,0.4,-0.2,01:00:00,2012-06-06,0.0004\n",
      "t.csv");
  ASSERT_EQ(t.problem, "");
  ASSERT_EQ(t.points.size(), 2U);
  EXPECT_DOUBLE_EQ(t.points[0].x, -0.2);  // sorted by time
  EXPECT_DOUBLE_EQ(t.points[1].y, 0.5);
  EXPECT_DOUBLE_EQ(t.points[1].time - t.points[0].time, 30.5);
  double seconds = 0;
  const sky::CalendarDate date = sky::TrackDate(t.points[0].time, seconds);
  EXPECT_EQ(date, (sky::CalendarDate{2012, 6, 6}));
  EXPECT_DOUBLE_EQ(seconds, 3600);
}

// A spreadsheet's export where semicolons separate the fields and commas
// are decimal signs, as every table reads it.
TEST(Track, ReadsDecimalCommasBetweenSemicolons) {
  const sky::TrackText t =
      sky::ReadTrack("date;time;x;y;sigma\n2012-06-06;01:00;-0,25;0,5;0,0004\n", "t.csv");
  ASSERT_EQ(t.problem, "");
  ASSERT_EQ(t.points.size(), 1U);
  EXPECT_DOUBLE_EQ(t.points[0].x, -0.25);
  EXPECT_DOUBLE_EQ(t.points[0].y, 0.5);
  EXPECT_DOUBLE_EQ(*t.points[0].sigma, 0.0004);
}

TEST(Track, SaysWhatIsWrongWithABadOne) {
  struct Case {
    const char* text;
    const char* says;
  };
  const Case cases[] = {
      {"", "t.csv: the track has no header row"},
      {"date,time,x\n", "t.csv:1: the header has no column y"},
      {"date,time,x,y\n", "t.csv: the track holds no measurement after its header"},
      {"date,time,x,y\n2012-06-06,01:00,0.1\n", "t.csv:2: 3 fields where the header has 4"},
      {"date,time,x,y\n2012-02-30,01:00,0.1,0.2\n", "t.csv:2: column date"},
      {"date,time,x,y\n2012-06-06,1h,0.1,0.2\n", "t.csv:2: column time"},
      {"date,time,x,y\n2012-06-06,01:00,nan,0.2\n", "t.csv:2: column x"},
      {"date,time,x,y\n2012-06-06,01:00,0.1,2\n", "t.csv:2: column y"},
      {"date,time,x,y,sigma\n2012-06-06,01:00,0.1,0.2,0\n", "t.csv:2: column sigma"},
      {"date,time,x,y,sigma\n2012-06-06,01:00,0.1,0.2,0.001\n2012-06-06,01:01,0.1,0.2,\n",
       "some rows have a sigma and some not"},
      {"date,time,x,y\n2012-06-06,\"01:00,0.1,0.2\n",
       "t.csv:2: a quoted field is not closed on its line"},
  };
  for (const Case& c : cases) {
    const sky::TrackText t = sky::ReadTrack(c.text, "t.csv");
    EXPECT_NE(t.problem.find(c.says), std::string::npos) << c.text << " -> " << t.problem;
  }
}

std::vector<sky::TrackPoint> Quadratic(double start, double step, int count, double a,
                                       std::optional<double> sigma) {
  std::vector<sky::TrackPoint> track;
  for (int k = 0; k < count; ++k) {
    const double t = start + step * k;
    const double h = (t - 3600) / 3600;
    track.push_back({t, a + 0.3 * h - 0.02 * h * h, 0.5 - 0.1 * h + 0.01 * h * h, sigma});
  }
  return track;
}

TEST(Track, PairsTwoTracksAtCommonInstantsExactlyForSmoothPaths) {
  // Site 1 every 37 s from 0:00:05, site 2 every 50 s from 0:20: both smooth
  // quadratics in time, so the local fits give them exactly.
  const auto one = Quadratic(5, 37, 200, 0.0, 0.0005);
  const auto two = Quadratic(1200, 50, 100, 0.01, 0.0005);
  const sky::Pairing p = sky::PairTracks(one, two);
  ASSERT_EQ(p.problem, "");
  ASSERT_GT(p.lines.size(), 5U);
  double previous = 0;
  for (const sky::PairedLine& l : p.lines) {
    EXPECT_GE(l.time, 1200 + sky::PairWindow);
    EXPECT_LE(l.time, std::fmin(5 + 37 * 199, 1200 + 50 * 99) - sky::PairWindow);
    EXPECT_GE(l.time - previous, 2 * sky::PairWindow - 1);
    previous = l.time;
    const double h = (l.time - 3600) / 3600;
    EXPECT_NEAR(l.x1, 0.3 * h - 0.02 * h * h, 1e-12);
    EXPECT_NEAR(l.y2, 0.5 - 0.1 * h + 0.01 * h * h, 1e-12);
    EXPECT_NEAR(l.x2 - l.x1, 0.01, 1e-12);
    // Many points of sigma 0.0005 in each window: the fitted value is known
    // better than one point, not better than all of them averaged.
    EXPECT_LT(l.sigma, 0.0005);
    EXPECT_GT(l.sigma, 0.0005 / std::sqrt(17.0));
  }
  const std::string log = sky::PairedLogText(p);
  EXPECT_TRUE(log.starts_with("date,time,x1,y1,x2,y2,sigma\n2000-01-01,00:"));
}

TEST(Track, RefusesTracksThatNeverMeet) {
  const auto one = Quadratic(0, 30, 20, 0, 0.001);
  const auto two = Quadratic(5000, 30, 20, 0, 0.001);
  EXPECT_NE(sky::PairTracks(one, two).problem.find("do not overlap"), std::string::npos);
  // Without sigma the scatter needs a point more than the polynomial.
  const auto sparse1 = Quadratic(0, 400, 3, 0, std::nullopt);
  const auto sparse2 = Quadratic(0, 400, 3, 0, std::nullopt);
  EXPECT_NE(sky::PairTracks(sparse1, sparse2).problem.find("no common instant"), std::string::npos);
  // A point years off (a mistyped date) would make years of common instants.
  auto astray = Quadratic(0, 30, 20, 0, 0.001);
  astray.push_back({astray.back().time + 5900 * 365.25 * 86400, 0.3, -0.4, 0.001});
  EXPECT_NE(sky::PairTracks(astray, astray).problem.find("more than three days apart"),
            std::string::npos);
}

}  // namespace
