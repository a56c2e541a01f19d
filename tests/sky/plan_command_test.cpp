// plan and sites on the command line, and names wherever a site is given:
// local times that are UT shifted by the zone's offset, the calendars of
// history, and one clear line for a name that fits no place or several.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "sky/places/calendar.hpp"
#include "sky_test_support.hpp"

namespace quorvel::sky {
namespace {

using testing::Sky;
using testing::SkyRun;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Seconds since 1970 of "YYYY-MM-DD hh:mm:ss" at `at` in the line.
long SecondsAt(const std::string& line, std::size_t at) {
  const std::string date = line.substr(at, 10);
  const CivilDate d{std::stoi(date.substr(0, 4)), std::stoi(date.substr(5, 2)),
                    std::stoi(date.substr(8, 2))};
  return DaysFromGregorian(d) * 86400 + std::stol(line.substr(at + 11, 2)) * 3600 +
         std::stol(line.substr(at + 14, 2)) * 60 + std::stol(line.substr(at + 17, 2));
}

// The rows of the contacts in a plan's table: each has its UT at column 18
// and its local time after its \u00b1 (Local: where that begins).
std::size_t Local(const std::string& row) {
  std::smatch date;
  const std::string rest = row.substr(39);
  if (!std::regex_search(rest, date, std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2} "))) return 0;
  return 39 + static_cast<std::size_t>(date.position(0));
}

std::vector<std::string> MomentRows(const std::string& table, const std::string& site) {
  std::vector<std::string> rows;
  bool inSite = false;
  for (const std::string& line : Lines(table)) {
    if (line.rfind(site, 0) == 0) inSite = true;
    if (inSite && (line.rfind("contact", 0) == 0 || line.rfind("greatest", 0) == 0)) {
      rows.push_back(line);
    }
    if (inSite && line.rfind("Sun on", 0) == 0) break;
  }
  return rows;
}

TEST(PlanCommand, HonoluluInHstAndUt) {
  const SkyRun run = Sky({"plan", "--site", "Honolulu", "2012-06-05"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> rows = MomentRows(run.out, "Honolulu");
  ASSERT_EQ(rows.size(), 5U) << run.out;
  for (const std::string& row : rows) {
    // HST is UTC-10 all year: contacts III and IV, on June 6 in UT, fall on
    // the afternoon of June 5 there.
    EXPECT_EQ(SecondsAt(row, Local(row)) - SecondsAt(row, 18), -36000) << row;
    EXPECT_EQ(row.substr(Local(row), 10), "2012-06-05") << row;
    EXPECT_NE(row.find(" HST "), std::string::npos) << row;
  }
  EXPECT_NE(run.out.find("Pacific/Honolulu, HST = UTC\u221210"), std::string::npos);
  // Sunrise as astropy finds it (tests/data/plan-2012.tsv: 15:48:40.6 UT).
  EXPECT_NE(run.out.find("Sun on 2012-06-05: rises 05:48:4"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("sets 19:11:3"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("solar filter"), std::string::npos);
  EXPECT_NE(run.out.find("naked eye"), std::string::npos);
}

TEST(PlanCommand, TwoNamedSitesAndTheStretchBothSee) {
  const SkyRun run = Sky({"plan", "--site", "Honolulu", "--site", "sydney", "2012-06-05"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(MomentRows(run.out, "Honolulu").size(), 5U);
  const std::vector<std::string> sydney = MomentRows(run.out, "Sydney");
  ASSERT_EQ(sydney.size(), 5U);
  EXPECT_EQ(SecondsAt(sydney[0], Local(sydney[0])) - SecondsAt(sydney[0], 18), 36000) << sydney[0];
  EXPECT_NE(run.out.find("Honolulu and Sydney both see Venus on the disc"), std::string::npos);
}

TEST(PlanCommand, TheZoneAsked) {
  struct Case {
    const char* zone;
    const char* abbreviation;
    long offset;
  };
  const Case cases[] = {{"UTC", "UTC", 0}, {"Europe/Berlin", "CEST", 7200}, {"LMT", "LMT", -37886}};
  for (const Case& c : cases) {
    const SkyRun run = Sky({"plan", "--site", "Honolulu", "--tz", c.zone, "2012-06-05"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> rows = MomentRows(run.out, "Honolulu");
    ASSERT_FALSE(rows.empty()) << c.zone;
    EXPECT_EQ(SecondsAt(rows[0], Local(rows[0])) - SecondsAt(rows[0], 18), c.offset) << rows[0];
    EXPECT_NE(rows[0].find(std::string(" ") + c.abbreviation + " "), std::string::npos) << rows[0];
  }
}

TEST(PlanCommand, JulianDatesWhereTheStationKeptThem) {
  // Tobolsk, 1761: Russia's calendar said May 26, the west's June 6.
  const SkyRun run = Sky({"plan", "--site", "Tobolsk", "--julian", "1761-05-26"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> rows = MomentRows(run.out, "Tobolsk");
  ASSERT_EQ(rows.size(), 5U);
  EXPECT_EQ(rows[0].substr(18, 10), "1761-06-06");
  // UT1 then, without UTC's Z: the whole second is shown all the same.
  EXPECT_EQ(rows[0].substr(36, 3).find_first_not_of("0123456789"), 1U) << rows[0];
  EXPECT_NE(rows[0].find("LMT (Julian 1761-05-26)"), std::string::npos) << rows[0];
  EXPECT_NE(run.out.find("local mean time of the site's longitude"), std::string::npos);
  // The same day in the Gregorian calendar, without --julian.
  const SkyRun gregorian = Sky({"plan", "--site", "Tobolsk", "1761-06-06"});
  EXPECT_EQ(gregorian.out, run.out);
}

TEST(PlanCommand, CsvAndJson) {
  const SkyRun csv = Sky({"plan", "--site", "Honolulu", "--site", "Sydney", "2012-06-05", "--csv"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  const std::vector<std::string> lines = Lines(csv.out);
  ASSERT_EQ(lines.size(), 11U);
  EXPECT_EQ(lines[1].rfind("Honolulu,21.306944,-157.858333,I,2012-06-05T22:", 0), 0U) << lines[1];
  const SkyRun json = Sky({"plan", "--site", "Honolulu", "2012-06-05", "--json"});
  ASSERT_EQ(json.status, 0) << json.err;
  const nlohmann::json plan = nlohmann::json::parse(json.out);
  const nlohmann::json& moments = plan["sites"][0]["moments"];
  ASSERT_EQ(moments.size(), 5U);
  EXPECT_EQ(moments[0]["local"]["offsetSeconds"], -36000);
  EXPECT_EQ(moments[0]["local"]["abbreviation"], "HST");
  EXPECT_EQ(plan["sites"][0]["days"][0]["date"], "2012-06-05");
}

TEST(PlanCommand, BadNamesZonesAndDatesAreOneLine) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {{"plan", "--site", "Cape", "2012-06-05"}, 2, "fits several places: Cape Town;"},
      {{"plan", "--site", "Qwertyuiop", "2012-06-05"}, 2, "nor a place quorvel-sky knows"},
      {{"plan", "--site", "Honolulux", "2012-06-05"}, 2, "Honolulu (Pacific/Honolulu)"},
      {{"plan", "--site", "Honolulu", "--tz", "Mars/Olympus", "2012-06-05"}, 2, "--tz: "},
      {{"plan", "--site", "Tobolsk", "--julian", "1761-02-30"}, 2, "Julian calendar"},
      {{"plan", "--site", "Honolulu", "2013-06-05"},
       1,
       "no transit of Venus on this date; the nearest are 2012-06-05/06 and 2117-12-10/11"},
      {{"plan", "--site", "Tobolsk", "--julian", "1761-06-06"},
       1,
       "DATE 1761-06-06 (Julian; 1761-06-17 Gregorian): no transit of Venus on this date; the "
       "nearest are 1761-06-06 and 1769-06-03"},
      {{"plan", "--site", "Honolulu", "--min-altitude", "95", "2012-06-05"}, 2, "-90 to 90"},
      {{"contacts", "2012-06-05", "--site", "Nowhereville"}, 2, "--site \"Nowhereville\": "},
  };
  for (const Case& c : cases) {
    const SkyRun run = Sky(c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
}

TEST(PlanCommand, ANameIsItsCoordinatesElsewhere) {
  // zone1970.tab gives Honolulu as +211825-1575130.
  const SkyRun named = Sky({"contacts", "2012-06-05", "--site", "honolulu"});
  const SkyRun typed = Sky({"contacts", "2012-06-05", "--site", "21:18:25,-157:51:30"});
  ASSERT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(named.out, typed.out);
}

TEST(SitesCommand, ListsWhatIsKnownWithItsSource) {
  const SkyRun vardo = Sky({"sites", "vardo"});
  ASSERT_EQ(vardo.status, 0) << vardo.err;
  ASSERT_EQ(Lines(vardo.out).size(), 1U) << vardo.out;
  EXPECT_EQ(vardo.out.rfind("Vardø", 0), 0U);
  EXPECT_NE(vardo.out.find("Europe/Oslo"), std::string::npos);
  EXPECT_NE(vardo.out.find("Hell and Sajnovics"), std::string::npos);
  const SkyRun all = Sky({"sites", "--json"});
  ASSERT_EQ(all.status, 0) << all.err;
  const nlohmann::json places = nlohmann::json::parse(all.out);
  // The machine's tzdata: about 310 cities in zone1970.tab, some more in
  // zone.tab, and the shipped stations.
  EXPECT_GT(places.size(), 330U);
  for (const nlohmann::json& p : places) EXPECT_FALSE(p["source"].get<std::string>().empty());
  EXPECT_EQ(Sky({"sites", "qqqqq"}).out, "no place known by that name\n");
}

// Seconds of an ISO 8601 time after 0 h of 2012-06-05 (UT).
double SecondsIn2012(const std::string& iso) {
  return (std::stoi(iso.substr(8, 2)) - 5) * 86400.0 + std::stoi(iso.substr(11, 2)) * 3600.0 +
         std::stoi(iso.substr(14, 2)) * 60.0 + std::stod(iso.substr(17, 2));
}

// --delta-t: with the 66.9 s the published local contacts of 2012 used, the
// plan gives Honolulu's (I 22:10:07, II 22:27:46, III 04:26:38, IV 04:44:38,
// within 3 s), in UT1, and says so; 10 s more moves every moment 10 s earlier.
TEST(PlanCommand, ADeltaTGivenMovesEveryMoment) {
  const auto moments = [](const std::string& deltaT) {
    const SkyRun run =
        Sky({"plan", "--site", "Honolulu", "2012-06-05", "--delta-t", deltaT, "--json"});
    EXPECT_EQ(run.status, 0) << run.err;
    return nlohmann::json::parse(run.out);
  };
  const nlohmann::json published = moments("66.9");
  EXPECT_EQ(published["conventions"]["deltaTSources"], nlohmann::json::array({"given"}));
  EXPECT_EQ(published["conventions"]["timeScales"], nlohmann::json::array({"UT1"}));
  const nlohmann::json& at = published["sites"][0]["moments"];
  ASSERT_EQ(at.size(), 5U);
  const double contacts[] = {22 * 3600 + 10 * 60 + 7, 22 * 3600 + 27 * 60 + 46, -1,
                             28 * 3600 + 26 * 60 + 38, 28 * 3600 + 44 * 60 + 38};
  for (std::size_t i = 0; i < 5; ++i) {
    const std::string ut = at[i]["ut"];
    EXPECT_EQ(ut.find('Z'), std::string::npos) << ut;
    if (contacts[i] >= 0) {
      EXPECT_NEAR(SecondsIn2012(ut), contacts[i], 3) << ut;
    }
  }
  const nlohmann::json later = moments("76.9");
  const nlohmann::json& moved = later["sites"][0]["moments"];
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_NEAR(SecondsIn2012(moved[i]["ut"]) - SecondsIn2012(at[i]["ut"]), -10, 1) << i;
  }
  // The table says which Delta T it used.
  const SkyRun table = Sky({"plan", "--site", "Honolulu", "2012-06-05", "--delta-t", "66.9"});
  EXPECT_NE(table.out.find("Delta T = TT - UT1 = 66.90 s, given; times UT1"), std::string::npos)
      << table.out;
}

}  // namespace
}  // namespace quorvel::sky
