// Logs of contact timings reduced end to end: a simulated campaign of 2004
// with its clocks in UT, local mean and apparent time, and the pair of 1769
// by Halley's method.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "sky/events/solar_time.hpp"
#include "sky/text/time_text.hpp"
#include "sky/timings/timings_reduce.hpp"

namespace sky = quorvel::sky;

namespace {

constexpr double Degree = 0.017453292519943295769;

// The clock's reading of a UT instant (seconds after 0 h UT of `day`) at a
// longitude, as the log writes it: YYYY-MM-DDThh:mm:ss.s.
std::string ClockText(sky::CalendarDate day, double ut, sky::Clock clock, double longitude) {
  double local = ut;
  if (clock != sky::Clock::Utc) local += longitude * 240;
  if (clock == sky::Clock::Apparent) {
    local += sky::EquationOfTime(sky::InstantAt(day, ut).value());
  }
  std::string text = sky::IsoTenths(day, local);
  if (text.back() == 'Z') text.pop_back();
  return text;
}

TEST(TimingsReduction, SimulatedCampaignOf2004) {
  const sky::CalendarDate day{2004, 6, 8};
  const sky::TransitTrack track = sky::TrackTransit(day).value();
  std::mt19937_64 random(2004);
  std::uniform_real_distribution<double> latitude(-30, 65);
  std::uniform_real_distribution<double> longitude(-10, 100);
  std::normal_distribution<double> noise(0, 2);
  constexpr double Factor = 0.985;
  const sky::Clock clocks[] = {sky::Clock::Utc, sky::Clock::Lmt, sky::Clock::Apparent};
  std::string log = "observer,lat,lon,height,contact,time,sigma,clock\n";
  std::vector<std::size_t> grossLines;
  std::size_t line = 1;
  for (int o = 0; o < 40; ++o) {
    const double lat = latitude(random);
    const double lon = longitude(random);
    const sky::SiteContactTimes contacts =
        sky::SiteContactsAt(track, {lat * Degree, lon * Degree, 0}, Factor);
    const sky::Clock clock = clocks[o % 3];
    for (std::size_t k = 0; k < 4; ++k) {
      double ut = contacts.times[k].value() + noise(random);
      if (o == 7 && k == 2) ut += 95;  // a gross error, and one in local time
      if (o == 20 && k == 0) ut -= 300;
      log += "obs" + std::to_string(o) + "," + std::to_string(lat) + "," + std::to_string(lon) +
             ",0," + std::string(sky::ContactName(static_cast<sky::ContactKind>(k))) + "," +
             ClockText(day, ut, clock, lon) + ",2," + std::string(sky::ClockName(clock)) + "\n";
      ++line;
      if ((o == 7 && k == 2) || (o == 20 && k == 0)) grossLines.push_back(line);
    }
  }
  const sky::TimingLog read = sky::ReadTimingLog(log);
  ASSERT_EQ(read.problem, "");
  for (const sky::TimingMethod method : {sky::TimingMethod::Delisle, sky::TimingMethod::Halley}) {
    sky::TimingsOptions options;
    options.fit.method = method;
    const sky::TimingsReduction r = sky::ReduceTimingLog(read.timings, options);
    ASSERT_EQ(r.problem, "");
    EXPECT_NEAR(r.fit.parallax, Factor * sky::SolarParallaxArcsec, 3 * r.fit.parallaxSigmaScaled);
    EXPECT_LT(r.fit.parallaxSigmaScaled, 0.05);
    std::vector<std::size_t> rejected;
    for (const sky::ReducedTiming& t : r.timings) {
      if (t.fit.use == sky::TimingUse::Rejected) rejected.push_back(t.timing->line);
    }
    if (method == sky::TimingMethod::Delisle) {
      EXPECT_EQ(rejected, grossLines);
    }
    EXPECT_EQ(r.observers, 40u);
    // The residual against the IAU prediction is what the parallax's
    // difference from IAU's makes of the sensitivity, and the noise.
    for (const sky::ReducedTiming& t : r.timings) {
      if (t.fit.use != sky::TimingUse::Used) continue;
      EXPECT_NEAR(t.residual, t.sensitivity * (Factor - 1) * sky::SolarParallaxArcsec, 10);
    }
  }
}

// Halley's pair of 1769: Vardo (70 22 N, 31 06 E) timed contact II to III as
// 21,176 s, Point Venus on Tahiti (17 29 S, 149 29 W) as 19,796 s. Only the
// durations count, so contact II stands at any time near its own.
TEST(TimingsReduction, VardoAndTahitiIn1769) {
  const std::string log =
      "observer,lat,lon,contact,time\n"
      "Hell at Vardo,70:22,31:06,II,1769-06-03T19:27:34\n"
      "Hell at Vardo,70:22,31:06,III,1769-06-04T01:20:30\n"  // + 21,176 s
      "Cook and Green at Point Venus,-17:29,-149:29,II,1769-06-03T19:40:00\n"
      "Cook and Green at Point Venus,-17:29,-149:29,III,1769-06-04T01:09:56\n";  // + 19,796 s
  const sky::TimingLog read = sky::ReadTimingLog(log);
  ASSERT_EQ(read.problem, "");
  sky::TimingsOptions options;
  options.fit.method = sky::TimingMethod::Halley;
  options.sigma = 5;
  const sky::TimingsReduction r = sky::ReduceTimingLog(read.timings, options);
  ASSERT_EQ(r.problem, "");
  // The chord seen from the north lengthens with the parallax, the southern
  // one shortens: the difference of the two is what measures it.
  EXPECT_GT(r.timings[1].sensitivity - r.timings[0].sensitivity, 50);
  EXPECT_LT(r.timings[3].sensitivity - r.timings[2].sensitivity, -50);
  // The midnight Sun at Vardo: 3 to 10 degrees high.
  for (const sky::ReducedTiming& t : {r.timings[0], r.timings[1]}) {
    EXPECT_GT(t.sunAltitude, 3);
    EXPECT_LT(t.sunAltitude, 10);
  }
  EXPECT_EQ(r.fit.used, 4u);
  EXPECT_EQ(r.fit.dof, 1u);
  // The figures of the user guide's worked example.
  EXPECT_NEAR(r.fit.parallax, 8.66, 0.005);
  EXPECT_NEAR(r.fit.parallaxSigma, 0.063, 0.001);
}

// A Delta T given for the predictions: 10 s more brings every predicted
// contact 10 s earlier (UT1 then, shown without UTC's Z), and every residual
// grows by as much; durations, and so Halley's method, hardly change.
TEST(TimingsReduction, ADeltaTGivenMovesThePredictions) {
  const std::string log =
      "observer,lat,lon,contact,time,sigma\n"
      "A,52,0,I,2004-06-08T05:20:43,2\n"
      "A,52,0,II,2004-06-08T05:40:28,2\n"
      "B,-33.9,151.2,III,2004-06-08T11:13:40,2\n"
      "B,-33.9,151.2,IV,2004-06-08T11:33:05,2\n";
  const sky::TimingLog read = sky::ReadTimingLog(log);
  ASSERT_EQ(read.problem, "");
  sky::TimingsOptions options;
  options.conventions.deltaT = 64.6;
  const sky::TimingsReduction first = sky::ReduceTimingLog(read.timings, options);
  options.conventions.deltaT = 74.6;
  const sky::TimingsReduction second = sky::ReduceTimingLog(read.timings, options);
  ASSERT_EQ(first.problem, "");
  ASSERT_EQ(second.problem, "");
  for (std::size_t i = 0; i < first.timings.size(); ++i) {
    EXPECT_NEAR(second.timings[i].predicted - first.timings[i].predicted, -10, 0.2) << i;
    EXPECT_NEAR(second.timings[i].residual - first.timings[i].residual, 10, 0.2) << i;
  }
  EXPECT_EQ(
      sky::IsoTenths(first.day, first.timings[0].predicted, options.conventions.deltaT).find('Z'),
      std::string::npos);
  EXPECT_EQ(sky::IsoTenths(first.day, first.timings[0].predicted).back(), 'Z');
}

TEST(TimingsReduction, BadLogsStopAtTheirLine) {
  struct Case {
    std::string rows;
    sky::TimingMethod method;
    std::size_t line;
    const char* says;
  };
  const std::string header = "observer,lat,lon,contact,time,sigma\n";
  const Case cases[] = {
      {"A,52,0,I,2004-06-08T05:20:43,2\nA,52,0,II,2004-06-09T05:40:28,2\n",
       sky::TimingMethod::Delisle, 3, "from the transit of 2004-06-08"},
      {"A,52,0,I,2004-06-08T05:20:43,2\nA,52,0,II,2004-06-08T05:40:28,\n",
       sky::TimingMethod::Delisle, 3, "column sigma: none given"},
      {"A,52,0,I,2005-06-08T05:20:43,2\n", sky::TimingMethod::Delisle, 2,
       "no transit of Venus within a day of 2005-06-08T05:20:43 (utc); the nearest are 2004-06-08 "
       "and 2012-06-05/06"},
      {"A,52,0,I,2004-06-08T05:20:43,2\nA,52,0,II,2004-06-08T05:40:28,2\n"
       "B,-33.9,151.2,III,2004-06-08T11:05:00,2\n",
       sky::TimingMethod::Halley, 4, "column contact: III: its observer timed only this contact"},
  };
  for (const Case& c : cases) {
    const sky::TimingLog read = sky::ReadTimingLog(header + c.rows);
    ASSERT_EQ(read.problem, "");
    sky::TimingsOptions options;
    options.fit.method = c.method;
    const sky::TimingsReduction r = sky::ReduceTimingLog(read.timings, options);
    EXPECT_EQ(r.problemLine, c.line) << c.rows;
    EXPECT_NE(r.problem.find(c.says), std::string::npos) << r.problem;
    EXPECT_TRUE(r.timings.empty());
  }
}

}  // namespace
