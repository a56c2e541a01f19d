// Places by name and local time: tzdata's tables as the fixture copies them
// (tests/data/zoneinfo, lines of the real files), the shipped stations, and
// local times checked against the civil times history records.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sky/places/calendar.hpp"
#include "sky/places/gazetteer.hpp"
#include "sky/places/local_time.hpp"

namespace quorvel::sky {
namespace {

TEST(Iso6709, ReadsBothPrecisionsAndRejectsTheRest) {
  struct Case {
    const char* text;
    bool valid;
    double latitude;
    double longitude;
  };
  // Latitude has two digits of degrees and longitude three, each followed by minutes and perhaps
  // seconds. The sign holds for the whole value: +211825 is 21.306944 degrees, and -1575130 is
  // -157.858333, with minutes and seconds counted away from zero as well.
  const Case cases[] = {
      {"+211825-1575130", true, 21 + 18 / 60.0 + 25 / 3600.0, -(157 + 51 / 60.0 + 30 / 3600.0)},
      {"-1732-14934", true, -(17 + 32 / 60.0), -(149 + 34 / 60.0)},
      {"+5230+01322", true, 52.5, 13 + 22 / 60.0},
      {"-9000+00000", true, -90, 0},
      {"+5260+01322", false, 0, 0},    // 60 minutes
      {"+5230+013225", false, 0, 0},   // longitude of odd length
      {"+523000+01322", false, 0, 0},  // the two parts to different precisions
      {"+9100+00000", false, 0, 0},    // beyond the pole
      {"+0000+18100", false, 0, 0},    // beyond 180 degrees
      {"5230+01322", false, 0, 0},     // no sign
      {"+52 30+01322", false, 0, 0},   // a blank
      {"", false, 0, 0},
      {"+", false, 0, 0},
  };
  for (const Case& c : cases) {
    const std::optional<Coordinates> p = ParseIso6709(c.text);
    ASSERT_EQ(p.has_value(), c.valid) << c.text;
    // A text that was rightly refused has no coordinates to compare.
    if (!p) continue;
    EXPECT_NEAR(p->latitude, c.latitude, 1e-12) << c.text;
    EXPECT_NEAR(p->longitude, c.longitude, 1e-12) << c.text;
  }
}

TEST(ZoneTab, CityNamesComeFromTheZoneName) {
  // The name is the last part of the zone with its underscores turned to blanks, not the comment
  // column, which goes to the note. The line ends in a carriage return, which must not end up in
  // the note.
  const std::optional<NamedPlace> p = ParseZoneTabLine(
      "AR\t-3436-05827\tAmerica/Argentina/Buenos_Aires\tBuenos Aires (BA, CF)\r", "zone1970.tab");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->name, "Buenos Aires");
  EXPECT_EQ(p->zone, "America/Argentina/Buenos_Aires");
  EXPECT_EQ(p->countries, "AR");
  EXPECT_EQ(p->note, "Buenos Aires (BA, CF)");
  EXPECT_EQ(p->source, "zone1970.tab");
  // In order: a comment, an empty line, blanks in place of tabs, no zone, no country, a blank
  // inside the zone, a zone starting with a slash, and a fifth column.
  for (const char* bad :
       {"# AR\t-3436-05827\tAmerica/Buenos_Aires", "", "AR -3436-05827 X/Y", "AR\t-3436-05827",
        "\t-3436-05827\tAmerica/Buenos_Aires", "AR\t-3436-05827\tAmerica/Buenos Aires",
        "AR\t-3436-05827\t/Bad", "AR\t-3436-05827\tA/B\tc\td"}) {
    EXPECT_FALSE(ParseZoneTabLine(bad, "t")) << bad;
  }
}

// Counts the lines that are neither empty nor comments independently of the parser. Since
// malformed lines are skipped without a word, only equal counts show that no shipped station was
// lost.
TEST(Stations, EveryShippedLineIsAPlaceWithASource) {
  std::size_t lines = 0;
  std::string_view text = ShippedStations();
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    if (!line.empty() && line.front() != '#') ++lines;
    // The last line may lack its newline. find then returns npos, which substr accepts as the rest
    // of the text but remove_prefix does not, so the remaining size is used.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  const std::vector<NamedPlace> stations = StationPlaces(ShippedStations());
  EXPECT_EQ(stations.size(), lines);
  for (const NamedPlace& s : stations) {
    EXPECT_FALSE(s.source.empty()) << s.name;
    // A misspelt zone would pass the parser's count and show up only when the zone is opened.
    EXPECT_TRUE(OpenTimeZone(s.zone).zone) << s.name << " " << s.zone;
  }
}

TEST(Stations, MalformedLinesAreSkipped) {
  // This line must parse, or the refusals below would prove nothing. Its sixth column is the first
  // day of the Gregorian calendar at the place.
  const char* good = "Tobolsk\t58.1981\t68.2538\t100\tAsia/Yekaterinburg\t1918-02-14\tmap\t1761";
  const std::optional<NamedPlace> p = ParseStationLine(good);
  ASSERT_TRUE(p);
  ASSERT_TRUE(p->gregorianFrom);
  EXPECT_EQ(p->gregorianFrom->year, 1918);
  // In order: February 30, a latitude beyond the pole, an empty source, a longitude that is not a
  // number, a missing last column and an empty name.
  for (const char* bad : {
           "Tobolsk\t58.1981\t68.2538\t100\tAsia/Yekaterinburg\t1918-02-30\tmap\t1761",
           "Tobolsk\t98.1981\t68.2538\t100\tAsia/Yekaterinburg\t-\tmap\t1761",
           "Tobolsk\t58.1981\t68.2538\t100\tAsia/Yekaterinburg\t-\t\t1761",
           "Tobolsk\t58.1981\tnan\t100\tAsia/Yekaterinburg\t-\tmap\t1761",
           "Tobolsk\t58.1981\t68.2538\t100\tAsia/Yekaterinburg\t-\tmap",
           "\t58.1981\t68.2538\t100\tAsia/Yekaterinburg\t-\tmap\t1761",
       }) {
    EXPECT_FALSE(ParseStationLine(bad)) << bad;
  }
}

TEST(FoldName, IgnoresCaseAccentsAndSeparators) {
  // One letter may fold to two, as in aebeltoft and strasse. Punctuation separates words just as
  // blanks and underscores do; runs of separators become one blank, and those at the ends vanish.
  const std::pair<const char*, const char*> cases[] = {
      {"Vardø", "vardo"},
      {"VARDØ", "vardo"},
      {"São Paulo", "sao paulo"},
      {"Sao_Paulo", "sao paulo"},
      {"  Point   Venus ", "point venus"},
      {"Æbeltoft", "aebeltoft"},
      {"Straße", "strasse"},
      {"Łódź", "lodz"},
      {"St. John's", "st john s"},
      {"Tōkyō", "tokyo"},
      {"\xC3", "\xC3"},  // a lone lead byte stays as it is
  };
  for (const auto& [text, folded] : cases) EXPECT_EQ(FoldName(text), folded) << text;
}

// The fixture has the same name as the type that LoadGazetteer returns, so the tests must write
// sky::Gazetteer for the latter.
class Gazetteer : public ::testing::Test {
 protected:
  static std::vector<NamedPlace> Places() { return LoadGazetteer(QUORVEL_ZONEINFO_FIXTURE).places; }
};

TEST_F(Gazetteer, ZoneTabAddsOnlyZonesZone1970Lacks) {
  const sky::Gazetteer g = LoadGazetteer(QUORVEL_ZONEINFO_FIXTURE);
  EXPECT_TRUE(g.problem.empty()) << g.problem;
  int berlin = 0;
  int honolulu = 0;
  bool oslo = false;
  for (const NamedPlace& p : g.places) {
    // Only tzdata's own entries are counted, since a shipped station may lie in the same zone. A
    // count of 2 would mean that a zone was taken from both tables.
    const bool city = p.source.rfind("tzdata", 0) == 0;
    berlin += city && p.zone == "Europe/Berlin";
    honolulu += city && p.zone == "Pacific/Honolulu";
    oslo = oslo || (p.name == "Oslo" && p.source == "tzdata zone.tab");
  }
  EXPECT_EQ(berlin, 1);
  EXPECT_EQ(honolulu, 1);
  EXPECT_TRUE(oslo);
}

// A missing table is reported in problem but is not fatal: the stations are still there to be
// searched.
TEST_F(Gazetteer, MissingTablesLeaveTheStations) {
  const sky::Gazetteer g = LoadGazetteer("/nonexistent/zoneinfo");
  EXPECT_NE(g.problem.find("zone1970.tab"), std::string::npos);
  EXPECT_EQ(FindPlace(g.places, "Vardo").place->name, "Vardø");
}

TEST_F(Gazetteer, NamesMatchExactlyThenByUniquePrefix) {
  const std::vector<NamedPlace> places = Places();
  struct Case {
    const char* text;
    MatchKind kind;
    const char* name;  // found, or the first candidate
  };
  // For a match, name is the place found; otherwise it is the first candidate offered, and null
  // means that there must be none. Honolulux matches nothing and is Unknown, yet still brings a
  // suggestion, while Qqq brings none.
  const Case cases[] = {
      {"Honolulu", MatchKind::Found, "Honolulu"},
      {"honolulu", MatchKind::Found, "Honolulu"},
      {"Pacific/Honolulu", MatchKind::Found, "Honolulu"},
      {"hono", MatchKind::Found, "Honolulu"},
      {"VARDO", MatchKind::Found, "Vardø"},
      {"vardø", MatchKind::Found, "Vardø"},
      {"são paulo", MatchKind::Found, "Sao Paulo"},
      {"venus", MatchKind::Found, "Point Venus, Tahiti"},  // a word of the name
      {"Oslo", MatchKind::Found, "Oslo"},                  // zone.tab alone has it
      {"Paris", MatchKind::Found, "Paris"},                // exact beats the observatory's prefix
      {"Tobolsk", MatchKind::Found, "Tobolsk"},
      {"Cape", MatchKind::Ambiguous, "Cape Town"},
      {"Honolulux", MatchKind::Unknown, "Honolulu"},  // candidates by the first letters
      {"Qqq", MatchKind::Unknown, nullptr},
      {"", MatchKind::Unknown, nullptr},
  };
  for (const Case& c : cases) {
    const PlaceMatch m = FindPlace(places, c.text);
    EXPECT_EQ(m.kind, c.kind) << c.text;
    if (c.kind == MatchKind::Found) {
      ASSERT_TRUE(m.place) << c.text;
      EXPECT_EQ(m.place->name, c.name) << c.text;
    } else if (c.name != nullptr) {
      ASSERT_FALSE(m.candidates.empty()) << c.text;
      EXPECT_EQ(m.candidates.front().name, c.name) << c.text;
    } else {
      EXPECT_TRUE(m.candidates.empty()) << c.text;
    }
  }
  // The candidates' order is fixed as well as their number, and it is not alphabetical: Cape Town
  // comes first.
  const PlaceMatch cape = FindPlace(places, "cape");
  std::vector<std::string> names;
  for (const NamedPlace& p : cape.candidates) names.push_back(p.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Cape Town", "Cape of Good Hope, Royal Observatory",
                                             "Cape Verde"}));
}

TEST(Calendar, JulianAndGregorianDaysAsHistoryRecordsThem) {
  // The transit of 1761 was on May 26 in Russia's calendar, June 6 in the
  // west; Russia went from January 31, 1918 straight to February 14.
  struct Case {
    CivilDate julian;
    CivilDate gregorian;
  };
  // The gap between the calendars grows: 10 days in 1582, 11 in 1761 and 13 in 1918. February 29,
  // 1700 exists in the Julian calendar alone, as 1700 is divisible by 100 but not by 400.
  const Case cases[] = {
      {{1761, 5, 26}, {1761, 6, 6}},  {{1918, 1, 31}, {1918, 2, 13}},
      {{1918, 2, 1}, {1918, 2, 14}},  {{1582, 10, 5}, {1582, 10, 15}},
      {{1700, 2, 29}, {1700, 3, 11}},
  };
  for (const Case& c : cases) {
    const CivilDate g = GregorianFromJulian(c.julian);
    // Packing a date into one number, 1761-06-06 into 17610606, compares all three fields at once
    // and keeps a failure readable.
    EXPECT_EQ(g.year * 10000 + g.month * 100 + g.day,
              c.gregorian.year * 10000 + c.gregorian.month * 100 + c.gregorian.day);
    const CivilDate j = JulianFromGregorian(c.gregorian);
    EXPECT_EQ(j.year * 10000 + j.month * 100 + j.day,
              c.julian.year * 10000 + c.julian.month * 100 + c.julian.day);
  }
  // The second argument selects the Julian calendar, which makes 1700 a leap year. The month needs
  // both its digits, so 2012-6-05 is refused.
  EXPECT_TRUE(ParseCivilDate("1700-02-29", true));
  EXPECT_FALSE(ParseCivilDate("1700-02-29", false));
  EXPECT_FALSE(ParseCivilDate("2012-6-05", false));
  EXPECT_EQ(DaysFromGregorian({1970, 1, 1}), 0);
  // 42 years of 365 days and 10 leap days make 15340 up to January 1, 2012, and June 5 comes 156
  // days later.
  EXPECT_EQ(DaysFromGregorian({2012, 6, 5}), 15496);
}

// Seconds since 1970-01-01 0h UT, without leap seconds and negative for earlier dates. June 5,
// 2012 at 22:10:07 is 15496 * 86400 + 79807 = 1338934207.
double UtSeconds(CivilDate date, int h, int m, int s) {
  return static_cast<double>(DaysFromGregorian(date)) * 86400 + h * 3600 + m * 60 + s;
}

TEST(LocalTime, ZonesAndTheirSummerTime) {
  struct Case {
    const char* zone;
    double ut;
    CivilDate date;
    double seconds;
    const char* abbreviation;
    long offset;
  };
  // Honolulu kept HST (UTC-10) all year; Berlin is on CEST in June; Sydney
  // on AEST in its winter; Kolkata half an hour off the hour.
  const Case cases[] = {
      {"Pacific/Honolulu",
       UtSeconds({2012, 6, 5}, 22, 10, 7),
       {2012, 6, 5},
       12 * 3600 + 607.0,
       "HST",
       -36000},
      {"Pacific/Honolulu",
       UtSeconds({2012, 6, 6}, 4, 0, 0),
       {2012, 6, 5},
       18 * 3600.0,
       "HST",
       -36000},
      {"Europe/Berlin", UtSeconds({2012, 6, 6}, 4, 0, 0), {2012, 6, 6}, 6 * 3600.0, "CEST", 7200},
      {"Australia/Sydney",
       UtSeconds({2012, 6, 5}, 22, 0, 0),
       {2012, 6, 6},
       8 * 3600.0,
       "AEST",
       36000},
      {"Asia/Kolkata",
       UtSeconds({2004, 6, 8}, 5, 0, 0),
       {2004, 6, 8},
       10 * 3600 + 1800.0,
       "IST",
       19800},
  };
  for (const Case& c : cases) {
    const TimeZoneText zone = OpenTimeZone(c.zone);
    ASSERT_TRUE(zone.zone) << zone.problem;
    // The longitude matters only for mean time. These zones all had a standard time at these
    // dates, so 0 serves for every place.
    const LocalTime t = LocalTimeAt(*zone.zone, c.ut, 0);
    EXPECT_EQ(t.date.year * 10000 + t.date.month * 100 + t.date.day,
              c.date.year * 10000 + c.date.month * 100 + c.date.day)
        << c.zone;
    EXPECT_NEAR(t.seconds, c.seconds, 1e-6) << c.zone;
    EXPECT_EQ(t.abbreviation, c.abbreviation) << c.zone;
    EXPECT_EQ(t.offset, c.offset) << c.zone;
    EXPECT_FALSE(t.meanTime) << c.zone;
  }
}

TEST(LocalTime, BeforeStandardTimeTheSitesOwnMeanTime) {
  // Tahiti had no standard time in 1769: Point Venus (149.495 W) keeps its
  // own mean time, 9 h 57 min 59 s behind Greenwich, not Papeete's.
  const TimeZoneText zone = OpenTimeZone("Pacific/Tahiti");
  ASSERT_TRUE(zone.zone);
  const LocalTime t = LocalTimeAt(*zone.zone, UtSeconds({1769, 6, 3}, 19, 0, 0), -149.495);
  EXPECT_TRUE(t.meanTime);
  EXPECT_EQ(t.abbreviation, "LMT");
  // The Earth turns one degree in 240 seconds: -149.495 * 240 = -35878.8, rounded to -35879 s.
  // That makes 19 h UT 32521 s after local midnight, or 9:02:01 on the same day.
  EXPECT_EQ(t.offset, -(9 * 3600 + 57 * 60 + 59));
  EXPECT_EQ(t.date.day, 3);
  EXPECT_NEAR(t.seconds, 19 * 3600 - (9 * 3600 + 57 * 60 + 59), 1e-6);
  // And asked for by name, at any date.
  const TimeZoneText lmt = OpenTimeZone("LMT");
  ASSERT_TRUE(lmt.zone);
  // 15 degrees east is exactly one hour ahead of Greenwich.
  EXPECT_EQ(LocalTimeAt(*lmt.zone, 0, 15).offset, 3600);
}

TEST(LocalTime, UnknownZonesAreRefused) {
  // A name that climbs out of the zone directory is refused like an unknown one. Case counts here,
  // unlike in the search for places, so hst does not stand for HST.
  for (const char* name : {"Pacific/Nowhere", "", "../../etc/passwd", "hst"}) {
    const TimeZoneText zone = OpenTimeZone(name);
    EXPECT_FALSE(zone.zone) << name;
    EXPECT_FALSE(zone.problem.empty()) << name;
  }
}

TEST(LocalTime, OffsetsAsTheTablesShowThem) {
  // The flag chooses the true minus sign over the ASCII hyphen. Minutes and seconds appear only
  // when needed, and zero has no sign. The size is split apart from the sign, so -35879 s reads
  // -9:57:59 and not -10 hours and something.
  EXPECT_EQ(OffsetText(-36000, true), "UTC\u221210");
  EXPECT_EQ(OffsetText(-36000, false), "UTC-10");
  EXPECT_EQ(OffsetText(19800, false), "UTC+5:30");
  EXPECT_EQ(OffsetText(-(9 * 3600 + 57 * 60 + 59), false), "UTC-9:57:59");
  EXPECT_EQ(OffsetText(0, false), "UTC");
}

}  // namespace
}  // namespace quorvel::sky
