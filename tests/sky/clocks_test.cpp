// Clocks of every age and ± on every predicted time: local mean time where
// the time-zone database has no civil time, LAT and LMT in any case, the
// Julian calendar wherever a date is read, a zone suggested for a city, and
// each contact's one-sigma uncertainty.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "sky/core/delta_t.hpp"
#include "sky/events/contacts.hpp"
#include "sky/events/solar_time.hpp"
#include "sky/places/local_time.hpp"
#include "sky_test_support.hpp"

namespace quorvel::sky {
namespace {

using testing::Has;
using testing::Sky;
using testing::SkyRun;

TEST(Clocks, NamesInAnyCase) {
  for (const char* name : {"LMT", "lmt", "Lmt"}) {
    const TimeZoneText t = OpenTimeZone(name);
    // The zone is dereferenced next, so a name that does not open has to end the test here.
    ASSERT_TRUE(t.zone) << name;
    EXPECT_FALSE(t.zone->apparent) << name;
  }
  for (const char* name : {"LAT", "lat", "Lat"}) {
    const TimeZoneText t = OpenTimeZone(name);
    ASSERT_TRUE(t.zone) << name;
    EXPECT_TRUE(t.zone->apparent) << name;
  }
  EXPECT_EQ(ParseClock("LAT"), Clock::Apparent);
  EXPECT_EQ(ParseClock("Lmt"), Clock::Lmt);
}

// A city's name is never opened as a zone: the zone stays empty and the suggestion is only part of
// the problem's text. The match ignores case, and "new york" with a space finds the name with an
// underscore.
TEST(Clocks, ACitysNameSuggestsItsZone) {
  struct Case {
    const char* typed;
    const char* zone;
  };
  for (const Case c :
       {Case{"Paris", "Europe/Paris"}, Case{"paris", "Europe/Paris"},
        Case{"new york", "America/New_York"}, Case{"Honolulu", "Pacific/Honolulu"}}) {
    const TimeZoneText t = OpenTimeZone(c.typed);
    EXPECT_FALSE(t.zone) << c.typed;
    EXPECT_TRUE(Has(t.problem, std::string("(did you mean ") + c.zone + "?)")) << t.problem;
  }
  // A name that matches no city must be refused without a guess.
  EXPECT_FALSE(Has(OpenTimeZone("Atlantis").problem, "did you mean"));
  const SkyRun run = Sky({"plan", "--site", "Honolulu", "--tz", "Paris", "2012-06-05"});
  EXPECT_NE(run.status, 0);
  EXPECT_TRUE(Has(run.err, "did you mean Europe/Paris?")) << run.err;
}

TEST(Clocks, NoCivilTimeIsTheSitesMeanTime) {
  // Kerguelen in 1874: the database marks it "-00" (uninhabited) until 1950.
  const SkyRun run =
      Sky({"plan", "--site", "-49.35,70.2", "--tz", "Indian/Kerguelen", "1874-12-09"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(Has(run.out, "-00")) << run.out;
  // The Sun takes 240 seconds to cross a degree of longitude, so 70.2 degrees east is 16848
  // seconds, or 4:40:48 ahead of UTC.
  EXPECT_TRUE(Has(run.out, "LMT = UTC+4:40:48")) << run.out;
  EXPECT_TRUE(Has(run.out, "the time-zone database has no civil time there then")) << run.out;
}

TEST(Clocks, LocalApparentTimeInPlan) {
  // 1874-12-09: the equation of time is +7 min 20 s or so; LAT runs ahead of
  // LMT by it at every moment.
  const SkyRun lat = Sky({"plan", "--site", "-49.35,70.2", "--tz", "lat", "1874-12-09", "--json"});
  const SkyRun lmt = Sky({"plan", "--site", "-49.35,70.2", "--tz", "LMT", "1874-12-09", "--json"});
  ASSERT_EQ(lat.status, 0) << lat.err;
  ASSERT_EQ(lmt.status, 0) << lmt.err;
  const auto a = nlohmann::json::parse(lat.out)["sites"][0]["moments"];
  const auto m = nlohmann::json::parse(lmt.out)["sites"][0]["moments"];
  // The moments are compared pair by pair, so the two runs must list the same number of them
  // before either is indexed.
  ASSERT_EQ(a.size(), m.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Both offsets hold the same 16848 seconds for the longitude, which cancel in the difference
    // and leave the equation of time. The bounds below lie 40 seconds either side of 440, that is
    // 7 min 20 s.
    const double eot =
        a[i]["local"]["offsetSeconds"].get<double>() - m[i]["local"]["offsetSeconds"].get<double>();
    EXPECT_GT(eot, 400) << i;
    EXPECT_LT(eot, 480) << i;
    EXPECT_EQ(a[i]["local"]["abbreviation"], "LAT");
  }
}

TEST(Clocks, LmtBeyond180) {
  // A longitude of 200 is 160 W: LMT is UTC-10:40 there, not +13:20; 360 is 0.
  const SkyRun run = Sky({"plan", "--site", "10,200", "--tz", "LMT", "2012-06-05"});
  ASSERT_EQ(run.status, 0) << run.err;
  // 200 - 360 = -160 degrees, and at four minutes a degree that is -640 minutes, or -10:40. The
  // output uses the true minus sign U+2212, so a plain hyphen would not match.
  EXPECT_TRUE(Has(run.out, "160.000\u00b0 W")) << run.out;
  EXPECT_TRUE(Has(run.out, "LMT = UTC\u221210:40")) << run.out;
  const SkyRun zero = Sky({"plan", "--site", "10,360", "--tz", "lmt", "2012-06-05"});
  ASSERT_EQ(zero.status, 0) << zero.err;
  // The character after "UTC" is part of the match, because "LMT = UTC" alone would also be found
  // in front of an offset such as +24.
  EXPECT_TRUE(Has(zero.out, "LMT = UTC;") || Has(zero.out, "LMT = UTC\n")) << zero.out;
  EXPECT_FALSE(Has(zero.out, "UTC+24")) << zero.out;
}

TEST(Clocks, JulianDatesEverywhere) {
  // Julian 1769-05-23 is Gregorian 1769-06-03; 2012-05-24 is 2012-06-06.
  struct Case {
    std::vector<std::string> args;
  };
  // The Julian calendar was 11 days behind in 1769, so 23 May becomes 3 June, the day of a
  // transit. Each command is run first without --julian and then with it.
  const std::vector<std::vector<std::string>> commands = {
      {"contacts", "1769-05-23"},
      {"almanac", "1769-05-23", "20:00"},
      {"predict", "--site", "-17.5,-149.5", "--site", "68.4,17.1", "1769-05-23", "20:00"},
      {"plan", "--site", "-17.5,-149.5", "1769-05-23"},
      {"plot", "--site", "-17.5,-149.5", "--site", "68.4,17.1", "1769-05-23"},
  };
  for (std::vector<std::string> args : commands) {
    const SkyRun gregorian = Sky(args);
    // The almanac answers for any date, transit or not, so it alone has no reason to refuse the
    // unconverted date or to print the hint.
    if (args[0] != "almanac") {
      EXPECT_NE(gregorian.status, 0) << args[0];
      EXPECT_TRUE(Has(gregorian.err, "(a Julian date? add --julian)")) << gregorian.err;
    }
    // args is the loop's own copy, so adding the option leaves the table unchanged.
    args.push_back("--julian");
    const SkyRun julian = Sky(args);
    EXPECT_EQ(julian.status, 0) << args[0] << ": " << julian.err;
  }
  // The almanac's date is the Gregorian one.
  const SkyRun almanac = Sky({"almanac", "1769-05-23", "20:00", "--julian", "--json"});
  // The first ten characters of an ISO time are its date, YYYY-MM-DD.
  EXPECT_EQ(nlohmann::json::parse(almanac.out)["time"].get<std::string>().substr(0, 10),
            "1769-06-03")
      << almanac.out;
  // Far from 9 to 13 days before a transit, no hint.
  EXPECT_FALSE(Has(Sky({"contacts", "2012-03-01"}).err, "Julian"));
}

TEST(Uncertainty, DeltaTByEra) {
  struct Case {
    int year;
    double low;
    double high;
  };
  // The range is narrowest for 2012 and widens both ways: back to some 20 seconds in 1600 and on
  // to 50 or more in 2200.
  const Case cases[] = {{1600, 19.9, 20.1},   {1700, 4.9, 5.1}, {1769, 1.5, 2.5}, {1874, 0.9, 1.1},
                        {2012, 0.004, 0.006}, {2030, 1, 5},     {2117, 25, 45},   {2200, 50, 90}};
  for (const Case& c : cases) {
    // 51544.5 is the Modified Julian Date of noon on 2000-01-01, and the half puts the moment near
    // mid-year: for 2012, 12.5 * 365.25 = 4565.625 days later, at 56110.125.
    const double mjd = 51544.5 + (c.year + 0.5 - 2000) * 365.25;
    const double s = DeltaTUncertainty(mjd);
    EXPECT_GE(s, c.low) << c.year;
    EXPECT_LE(s, c.high) << c.year;
  }
}

TEST(Uncertainty, EachContactCarriesItsSigma) {
  struct Case {
    CalendarDate date;
    double low;  // seconds, every contact's one sigma within
    double high;
  };
  const Case cases[] = {{{2012, 6, 5}, 0.1, 2},
                        {{2117, 12, 10}, 20, 300},
                        {{1769, 6, 3}, 1, 30},
                        {{1874, 12, 9}, 0.5, 5}};
  for (const Case& c : cases) {
    const Contacts contacts = ContactsOn(c.date, std::nullopt).value();
    // Index 2 is left out because it is the greatest transit and not a contact; it must carry no
    // uncertainty, as checked after the loop.
    for (const std::size_t i : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{4}}) {
      ASSERT_TRUE(contacts.uncertainty[i]) << c.date.year << " " << i;
      EXPECT_GE(contacts.uncertainty[i]->total, c.low) << c.date.year << " " << i;
      EXPECT_LE(contacts.uncertainty[i]->total, c.high) << c.date.year << " " << i;
    }
    EXPECT_FALSE(contacts.uncertainty[2]);
  }
  // With Delta T given, only the ephemeris and the conventions.
  ContactsRequest request;
  request.conventions.deltaT = 250;
  // The same transit has a sigma of at least 20 seconds in the table above. Giving Delta T takes
  // its share to exactly 0, and what is left must total under 3 seconds.
  const Contacts given = PredictContacts({2117, 12, 10}, request).value();
  EXPECT_EQ(given.uncertainty[0]->deltaT, 0);
  EXPECT_LT(given.uncertainty[0]->total, 3);
}

TEST(Uncertainty, InEveryOutput) {
  const SkyRun json = Sky({"contacts", "2117-12-10", "--json"});
  ASSERT_EQ(json.status, 0) << json.err;
  const auto j = nlohmann::json::parse(json.out);
  for (const char* key : {"contact1", "contact2", "contact3", "contact4"}) {
    EXPECT_GT(j[key]["uncertaintySeconds"].get<double>(), 10) << key;
  }
  EXPECT_FALSE(j["greatest"].contains("uncertaintySeconds"));
  const SkyRun table = Sky({"contacts", "2012-06-05"});
  EXPECT_TRUE(Has(table.out, "\u00b1")) << table.out;
  const SkyRun csv = Sky({"contacts", "2012-06-05", "--site", "Honolulu", "--csv"});
  // The newline in the text looked for makes this the last column of the header, so a column added
  // after it fails here.
  EXPECT_TRUE(Has(csv.out, ",uncertainty_s\n")) << csv.out;
  const SkyRun plan = Sky({"plan", "--site", "Honolulu", "2012-06-05", "--csv"});
  EXPECT_TRUE(Has(plan.out, ",uncertainty_s\n")) << plan.out;
  const SkyRun planJson = Sky({"plan", "--site", "Honolulu", "2117-12-10", "--json"});
  ASSERT_EQ(planJson.status, 0) << planJson.err;
  // Only the first moment of the one site is read; in 2117 its sigma must exceed 10 seconds, as
  // for the contacts above.
  EXPECT_GT(nlohmann::json::parse(planJson.out)["sites"][0]["moments"][0]["uncertaintySeconds"]
                .get<double>(),
            10);
}

}  // namespace
}  // namespace quorvel::sky
