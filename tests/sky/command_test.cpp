// quorvel-sky's command line run in-process: exit status, one line on standard
// error naming the bad argument and nothing on standard output, JSON keys, and
// the text for quorvel's prompts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include <erfa.h>
#include <erfam.h>

#include "compute/number_reader.hpp"
#include "quorvel_version.hpp"
#include "sky/cli/command.hpp"
#include "sky/cli/format.hpp"
#include "sky/events/answers.hpp"
#include "tests/sky/sky_test_support.hpp"

namespace {

using quorvel::sky::testing::Sky;
using quorvel::sky::testing::SkyRun;

// Degrees of latitude and longitude, with south and west negative. The leading minus makes the
// value look like an option, so nearly every test here also exercises that reading.
const std::string Sydney = "-33.862,151.205";
const std::string Anchorage = "61.167,-149.983";

// Status 2 is for a command line that cannot be understood, such as a bad number, an unknown
// option or a missing one. Status 1 is for a well-formed request that has no answer: a date out of
// range, a day without a transit, a file that cannot be read.
TEST(SkyCommand, UsageErrorsAndRequestsWithoutAnswer) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string named;  // the stderr line names this
  };
  // Some values are well formed and still refused: --delta-t reads 1e6 and nan but accepts
  // neither, and a parallax of 0 is no parallax. "24:00" on 2200-12-31 is a valid time that falls
  // in 2201, so it gives 1, while "25:61" has no meaning and gives 2.
  const Case cases[] = {
      {{"bogus"}, 2, "bogus"},
      {{"almanac", "2012-02-30"}, 2, "2012-02-30"},
      {{"almanac", "06/06/2012"}, 2, "06/06/2012"},
      {{"almanac", "2012-06-06", "25:61"}, 2, "25:61"},
      {{"almanac", "2012-06-06", "01:00", "extra"}, 2, "extra"},
      {{"almanac", "--json", "--answers", "2012-06-06"}, 2, "--answers"},
      {{"almanac", "--frobnicate", "2012-06-06"}, 2, "--frobnicate"},
      {{"almanac", "1599-12-31"}, 1, "1600"},
      {{"almanac", "2201-01-01"}, 1, "2200"},
      {{"almanac", "2012-06-06", "-1:00"}, 2, "-1:00"},
      // Shown to the second, this is 2201-01-01T00:00:00Z.
      {{"almanac", "2200-12-31", "23:59:59.6"}, 1, "2200"},
      {{"predict", "--site1", Sydney, "--site2", Anchorage, "2200-12-31", "23:59:59.6"}, 1, "2200"},
      {{"predict", "--site1", Sydney, "2012-06-06", "01:45"}, 2, "--site2"},
      {{"predict", "--site1", "95,1", "--site2", Anchorage, "2012-06-06", "01:45"}, 2, "latitude"},
      {{"predict", "--site1", Sydney, "--site2", "61.167", "2012-06-06", "01:45"}, 2, "--site2"},
      {{"predict", "--site1", Sydney, "--site2", Anchorage, "2012-06-06"}, 2, "TIME"},
      {{"predict", "--site1", Sydney, "--site2", Anchorage, "2012-06-06", "1.45"}, 2, "1.45"},
      {{"predict", "--site1", Sydney, "--site2", Anchorage, "2200-12-31", "24:00"}, 1, "24:00"},
      // A date without a transit names the nearest ones.
      {{"contacts", "2012-06-07"},
       1,
       "DATE 2012-06-07: no transit of Venus on this date; the nearest are 2012-06-05/06 and "
       "2117-12-10/11"},
      {{"contacts", "1620-01-01"}, 1, "the nearest is 1631-12-07 (none from 1600 before it)"},
      {{"predict", "--site1", Sydney, "--site2", Anchorage, "2013-06-06", "01:45"},
       1,
       "DATE 2013-06-06: no transit of Venus on this date; the nearest are 2012-06-05/06 and "
       "2117-12-10/11"},
      {{"predict", "--site1", Sydney, "--site2", Anchorage, "2150-06-06", "01:45", "--json"},
       1,
       "the nearest is 2125-12-08 (none after it to 2200)"},
      {{"predict", "--site1", Sydney, "--site2", Anchorage, "2012-06-06", "01:45", "--go-on"},
       2,
       "--go-on requires --dialogue"},
      {{"contacts", "2012-06-06", "--site", "x,y"}, 2, "--site"},
      {{"contacts", "1500-06-06"}, 1, "1600"},
      {{"contacts", "2012-06-06", "--delta-t", "x"}, 2, "--delta-t"},
      {{"contacts", "2012-06-06", "--delta-t", "1e6"}, 2, "--delta-t"},
      {{"contacts", "2012-06-06", "--delta-t", "nan"}, 2, "--delta-t"},
      {{"contacts", "2012-06-06", "--parallax", "0"}, 2, "--parallax"},
      {{"almanac", "2012-06-06", "--venus-radius", "big"}, 2, "--venus-radius"},
      {{"almanac"}, 2, "--instants"},
      {{"almanac", "--instants", "/nonexistent/instants"}, 1, "/nonexistent/instants"},
      {{"almanac", "2012-06-06", "01:00", "02:00", "--answers"}, 2, "--answers"},
      {{"reduce", "--site1", Sydney, "--site2", Anchorage, "--delta-t", "-1e9", "-"},
       2,
       "--delta-t"},
  };
  for (const Case& c : cases) {
    const SkyRun run = Sky(c.args);
    // The arguments joined by spaces, used only to tell in a failure message which row went wrong.
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    EXPECT_EQ(run.status, c.status) << line << run.err;
    EXPECT_EQ(run.out, "") << line;
    // The first newline must be the last character. An empty text passes too, since both sides are
    // then the largest size_t; the check after this one is what demands a message.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << line << run.err;  // one line
    EXPECT_NE(run.err.find(c.named), std::string::npos) << line << run.err;
  }
}

// almanac --instants reads a list as a spreadsheet or an old editor saves it
// (a byte-order mark, CR or CR LF line ends, comments); a bad line stops the
// run as a bad line of a log does: its number, its text made printable,
// status 1, nothing written.
TEST(SkyCommand, AlmanacReadsAListOfInstants) {
  // The process id in the name keeps test programs running at the same time out of each other's
  // files.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("quorvel-instants-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // Writes one file and returns its path. Binary mode keeps the CR and CR LF bytes as given, and
  // the unnamed stream closes before the path is used.
  const auto file = [&folder](const std::string& name, const std::string& text) {
    std::ofstream(folder / name, std::ios::binary) << text;
    return (folder / name).string();
  };
  // One list mixes all three line ends after a byte-order mark and a comment. It also mixes the
  // ways to write an instant: with a space, with a T and seconds, and as a date alone, which means
  // 0 h.
  const std::string good = file(
      "good.txt", "\xEF\xBB\xBF# ingress\r2012-06-05 22:09\r\n2012-06-05T23:00:30\r2012-06-06\r");
  const SkyRun run = Sky({"almanac", "--instants", good, "--csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The newline before the time ties the match to the start of a row, so the same text elsewhere
  // in the output does not count.
  EXPECT_NE(run.out.find("\n2012-06-05T22:09:00Z,"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\n2012-06-05T23:00:30Z,"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\n2012-06-06T00:00:00Z,"), std::string::npos) << run.out;

  const std::string bad = file("bad.txt", "2012-06-05 22:09\n\n2012-06-05 22:\x1b[2J\n");
  const SkyRun refused = Sky({"almanac", "--instants", bad});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  // The message shows the byte as the four characters \x1b, and the whole text is compared, so any
  // change of its wording fails here.
  EXPECT_EQ(refused.err, "quorvel-sky: " + bad +
                             ":3: '2012-06-05 22:\\x1b[2J' is not an instant (YYYY-MM-DD "
                             "hh:mm[:ss])\n");
  // A list with nothing but comments is an error and not an empty table.
  const SkyRun empty = Sky({"almanac", "--instants", file("empty.txt", "# none\n")});
  EXPECT_EQ(empty.status, 1);
  EXPECT_NE(empty.err.find("no instant"), std::string::npos) << empty.err;
  std::filesystem::remove_all(folder);
}

TEST(SkyCommand, SouthernAndWesternSitesAreValuesNotOptions) {
  // The site may follow its option as the next argument or after an equals sign. The third form
  // gives degrees, minutes and seconds: 33:51:43 is 33 + 51/60 + 43/3600, or 33.862. It also gives
  // one site a third number.
  const std::vector<std::vector<std::string>> forms = {
      {"predict", "--site1", Sydney, "--site2", Anchorage, "2012-06-06", "01:45", "--json"},
      {"predict", "--site1=" + Sydney, "--site2=" + Anchorage, "2012-06-06", "01:45", "--json"},
      {"predict", "--site1", "-33:51:43,151:12:18", "--site2", "-35.281,-149.129,600", "2012-06-06",
       "01:45", "--json"},
  };
  for (const std::vector<std::string>& args : forms) {
    const SkyRun run = Sky(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
  }
  // The first two forms name the same sites, so their output must agree to the byte.
  EXPECT_EQ(Sky(forms[0]).out, Sky(forms[1]).out);
}

TEST(SkyCommand, HelpAndVersion) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"},
                                               {"almanac", "--help"},
                                               {"predict", "--help"},
                                               {"contacts", "--help"},
                                               {"--version"}}) {
    const SkyRun run = Sky(args);
    EXPECT_EQ(run.status, 0) << args.back();
    EXPECT_NE(run.out, "") << args.back();
    EXPECT_EQ(run.err, "") << args.back();
  }
  // The one version of both programs: the project's, as quorvel shows it.
  EXPECT_EQ(Sky({"--version"}).out, std::string("quorvel-sky ") + QUORVEL_VERSION_TEXT + "\n");
}

TEST(SkyCommand, JsonKeys) {
  // nlohmann::json keeps an object's keys sorted, so the lists below are in alphabetical order
  // whatever order the program writes them in. Comparing the whole list catches a key added as
  // well as one lost.
  const auto keys = [](const nlohmann::json& object) {
    std::vector<std::string> names;
    for (const auto& item : object.items()) names.push_back(item.key());
    return names;
  };
  const std::vector<std::string> conventionKeys = {
      "deltaTMax",  "deltaTMin",   "deltaTSources",         "ephemeris", "sunRadiusAt1AuArcsec",
      "timeScales", "venusRadius", "venusRadiusAt1AuArcsec"};
  const nlohmann::json almanac =
      nlohmann::json::parse(Sky({"almanac", "2012-06-06", "--json"}).out);
  EXPECT_EQ(keys(almanac), (std::vector<std::string>{
                               "conventions", "deltaT", "radiusRatio", "sidereal", "siderealHours",
                               "sunDec", "sunDistance", "sunRa", "sunRadius", "time", "timeScale",
                               "venusDec", "venusDistance", "venusRa"}));
  EXPECT_EQ(keys(almanac["conventions"]), conventionKeys);
  EXPECT_TRUE(almanac["sidereal"].is_string());
  EXPECT_TRUE(almanac["sunRa"].is_number());
  EXPECT_EQ(almanac["timeScale"], "UTC");
  EXPECT_EQ(almanac["conventions"]["deltaTSources"][0], "observed");

  // With more than one time the answer changes shape: the conventions stand once at the top and
  // each instant becomes an element of an array.
  const nlohmann::json many =
      nlohmann::json::parse(Sky({"almanac", "2012-06-06", "01:00", "02:00", "--json"}).out);
  EXPECT_EQ(keys(many), (std::vector<std::string>{"conventions", "instants"}));
  ASSERT_EQ(many["instants"].size(), 2U);
  EXPECT_EQ(many["instants"][1]["time"], "2012-06-06T02:00:00Z");

  // Hours may run past 24, so 25:45 on 5 June is 01:45 on 6 June. Giving Delta T also changes the
  // time scale from UTC to UT1 and the source from "observed" to "given".
  const nlohmann::json predict =
      nlohmann::json::parse(Sky({"predict", "--site1", Sydney, "--site2", Anchorage, "2012-06-05",
                                 "21:00", "25:45", "--json", "--delta-t", "66.9"})
                                .out);
  EXPECT_EQ(keys(predict), (std::vector<std::string>{"conventions", "rows"}));
  const nlohmann::json& rows = predict["rows"];
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_EQ(keys(rows[0]),
            (std::vector<std::string>{"deltaT", "phase1", "phase2", "sun1", "sun2", "sunAlt1",
                                      "sunAlt2", "time", "timeScale", "x1", "x2", "y1", "y2"}));
  EXPECT_EQ(rows[0]["phase1"], "before-I");
  EXPECT_EQ(rows[1]["phase1"], "on-disc");
  EXPECT_EQ(rows[1]["time"], "2012-06-06T01:45:00");  // UT1: no Z
  EXPECT_EQ(rows[1]["timeScale"], "UT1");
  EXPECT_EQ(predict["conventions"]["deltaTSources"][0], "given");

  const nlohmann::json contacts = nlohmann::json::parse(
      Sky({"contacts", "2012-06-06", "--json", "--site", Sydney, "--venus-radius", "body"}).out);
  EXPECT_EQ(keys(contacts), (std::vector<std::string>{
                                "contact1", "contact2", "contact3", "contact4", "conventions",
                                "greatest", "separationArcsec", "site", "solarParallaxArcsec"}));
  // The Sun's keys are present because a site was given; the uncertainty comes with each contact.
  EXPECT_EQ(keys(contacts["contact1"]),
            (std::vector<std::string>{"positionAngle", "sun", "sunAltitude", "sunAzimuth", "time",
                                      "uncertaintySeconds"}));
  EXPECT_EQ(contacts["conventions"]["venusRadius"], "body");
  EXPECT_EQ(contacts["conventions"]["venusRadiusKm"], 6051.8);
}

// Where Venus stands and how high the Sun is, in every format of predict and
// contacts: London was in the night for the whole transit of 2012 but its
// end, Sydney saw the Sun rise an hour before contact I.
TEST(SkyCommand, FlagsInEveryFormat) {
  const std::string London = "51.5,-0.1";
  // The two times lie on either side of contact I, which falls shortly after 22:03, so one row is
  // before the transit and the other on the disc.
  const std::vector<std::string> predict = {"predict", "--site1",    Sydney,  "--site2",
                                            London,    "2012-06-05", "21:00", "25:45"};
  const std::string table = Sky(predict).out;
  // The spaces are part of these matches, so they fix the width of the columns as well as the
  // words.
  EXPECT_NE(table.find("Venus 1    Venus 2    Sun 1  Sun 2\n"), std::string::npos) << table;
  EXPECT_NE(table.find("  before-I   before-I   low    down\n"), std::string::npos) << table;
  EXPECT_NE(table.find("  on-disc    on-disc    up     down\n"), std::string::npos) << table;
  EXPECT_NE(table.find("Sun: up, low (below 15 degrees"), std::string::npos) << table;

  std::vector<std::string> args = predict;
  args.emplace_back("--csv");
  const std::string csv = Sky(args).out;
  EXPECT_NE(csv.find(",phase1,phase2,sun1,sun2\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",before-I,before-I,low,down\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",on-disc,on-disc,up,down\n"), std::string::npos) << csv;

  // Replaces the --csv added above, so the same request is now made for JSON.
  args.back() = "--json";
  const nlohmann::json rows = nlohmann::json::parse(Sky(args).out)["rows"];
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_EQ(rows[0]["sun1"], "low");
  EXPECT_EQ(rows[0]["sun2"], "down");
  EXPECT_EQ(rows[1]["sun1"], "up");

  const std::string contacts = Sky({"contacts", "2012-06-06", "--site", London}).out;
  EXPECT_NE(contacts.find("azimuth 333.0 deg  (Sun down)\n"), std::string::npos) << contacts;
  EXPECT_NE(contacts.find("azimuth  63.6 deg  (Sun low)\n"), std::string::npos) << contacts;
  EXPECT_NE(contacts.find("Sun low: below 15 degrees"), std::string::npos) << contacts;
  const std::string log = Sky({"contacts", "2012-06-06", "--site", London, "--csv"}).out;
  EXPECT_NE(log.find(",sun_altitude_deg,sun,uncertainty_s\n"), std::string::npos) << log;
  // The whole end of the row is matched: the empty field, the altitude of -11.64 degrees, the flag
  // drawn from it and the sigma. For contact IV, 8.24 lies between 0 and 15 degrees and so reads
  // "low".
  EXPECT_NE(log.find(",I,2012-06-05T22:03:44.5,,-11.64,down,0.2\n"), std::string::npos) << log;
  EXPECT_NE(log.find(",IV,2012-06-06T04:55:00.4,,8.24,low,0.2\n"), std::string::npos) << log;
  const nlohmann::json json =
      nlohmann::json::parse(Sky({"contacts", "2012-06-06", "--site", London, "--json"}).out);
  EXPECT_EQ(json["contact1"]["sun"], "down");
  EXPECT_EQ(json["contact4"]["sun"], "low");
  // Tokyo saw every contact with the Sun above 30 degrees: nothing to flag.
  const std::string clear = Sky({"contacts", "2012-06-06", "--site", "35.68,139.69"}).out;
  // The opening bracket with "Sun" appears only in a flag, so its absence shows that no contact
  // was marked; the note that explains "low" must be left out as well.
  EXPECT_EQ(clear.find("(Sun "), std::string::npos) << clear;
  EXPECT_EQ(clear.find("Sun low:"), std::string::npos) << clear;
}

// predict --dialogue writes nothing for an instant no one could measure
// (Venus not wholly on the disc, the Sun below the horizon at a site) and
// names it, unless --go-on; a low Sun is flagged elsewhere, never refused.
TEST(SkyCommand, TheDialogueRefusesWhatNoOneCouldMeasure) {
  const std::string London = "51.5,-0.1";
  struct Case {
    std::string site2;
    std::vector<std::string> times;
    std::string why;  // empty: written
  };
  // All times count from 5 June, so 28:43 is 04:43 and 30:00 is 06:00 on the next day. In the
  // second row 22:45 can be measured and 22:00 cannot; the one bad time must keep the good one
  // from being written too.
  const Case cases[] = {
      {Anchorage, {"22:45", "25:45"}, ""},
      // Sydney's Sun 10.7 degrees high: low, but up.
      {Anchorage,
       {"22:45", "22:00"},
       "TIME 22:00 (2012-06-05T22:00:00Z): at site 1 Venus is before contact I; at site 2 Venus "
       "is before contact I (--go-on writes it all the same)"},
      {Anchorage, {"28:43"}, "at site 1 Venus is leaving the disc (between contacts III and IV)"},
      {Anchorage, {"30:00"}, "at site 2 Venus is after contact IV"},
      {London,
       {"25:45"},
       "TIME 25:45 (2012-06-06T01:45:00Z): at site 2 the Sun is below the horizon (-12.3 deg)"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"predict", "--site1",    Sydney,      "--site2",
                                     c.site2,   "2012-06-05", "--dialogue"};
    args.insert(args.end(), c.times.begin(), c.times.end());
    const SkyRun run = Sky(args);
    // An empty reason marks the row that must be written without --go-on, so the refusal checks
    // below are skipped for it.
    if (c.why.empty()) {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_NE(run.out, "");
      continue;
    }
    EXPECT_EQ(run.status, 1) << c.why;
    EXPECT_EQ(run.out, "") << c.why;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_NE(run.err.find(c.why), std::string::npos) << run.err;
    // The same request with --go-on added must succeed in silence, which shows that the refusal
    // was the only thing in its way.
    args.emplace_back("--go-on");
    const SkyRun asked = Sky(args);
    EXPECT_EQ(asked.status, 0) << asked.err;
    EXPECT_EQ(asked.err, "");
    EXPECT_NE(asked.out, "");
  }
}

TEST(SkyCommand, AnswersAreTheDialoguesFirstSixLines) {
  const SkyRun answers = Sky({"almanac", "2012-06-05", "22:45", "--answers"});
  EXPECT_EQ(answers.status, 0);
  const SkyRun dialogue = Sky({"predict", "--site1", Sydney, "--site2", Anchorage, "2012-06-05",
                               "22:45", "25:30", "--dialogue"});
  EXPECT_EQ(dialogue.status, 0);
  // The almanac is asked for 22:45, the first of the dialogue's two times, so it is the first pass
  // that sets the six answers. Comparing only as many characters as the answers have leaves the
  // site lines and passes out.
  EXPECT_EQ(dialogue.out.substr(0, answers.out.size()), answers.out);
  // Six answers, four site lines, then five lines per pass.
  std::istringstream lines(dialogue.out);
  std::vector<std::string> all;
  for (std::string l; std::getline(lines, l);) all.push_back(l);
  // 6 + 4 + 2 * 5 = 20 lines. The indices below rest on this: 6 is the first site's latitude, 10
  // the first pass's time, and 15 the second's, five lines on.
  ASSERT_EQ(all.size(), 20U);
  EXPECT_EQ(all[3], "16:55:17");  // at 0 h UTC: 16:55:17.6
  EXPECT_EQ(all[6], "-33.862000");
  EXPECT_EQ(all[10], "22.45");
  EXPECT_EQ(all[15], "25.30");  // past midnight the hours run on
}

// quorvel takes a second site at latitude 0 for the Earth's centre, so a
// site on the equator must not be written as 0.
TEST(SkyCommand, DialogueKeepsASecondSiteOnTheEquatorOnTheSurface) {
  // Zero, minus zero and a latitude that would vanish at the six decimals used for a site must all
  // come out as the same tiny value.
  for (const char* equator : {"0,103.82", "-0,103.82", "0.0000001,103.82"}) {
    const SkyRun run = Sky(
        {"predict", "--site1", Sydney, "--site2", equator, "2012-06-06", "01:45", "--dialogue"});
    std::istringstream lines(run.out);
    std::vector<std::string> all;
    for (std::string l; std::getline(lines, l);) all.push_back(l);
    ASSERT_GT(all.size(), 8U) << equator;
    EXPECT_EQ(all[8], "0.000000001") << equator;
  }
}

TEST(SkyFormat, TimesForPeopleAndForQuorvel) {
  using quorvel::sky::cli::DialogueTime;
  using quorvel::sky::cli::SiderealText;
  // The digits after the point are minutes and not a fraction of an hour: 6300 s is 1 h 45 min, so
  // 01.45. The seconds follow as a decimal part of the minute: 6330 s is 45.5 min, written 01.455,
  // and 6320 s is 45.333333 min.
  EXPECT_EQ(DialogueTime(6300), "01.45");
  EXPECT_EQ(DialogueTime(6330), "01.455");
  EXPECT_EQ(DialogueTime(6320), "01.45333333");
  EXPECT_EQ(DialogueTime(91800), "25.30");
  EXPECT_EQ(DialogueTime(0), "00.00");
  // The sign has to be written apart from the hours, because for half an hour before midnight the
  // hours are 00 and would lose it.
  EXPECT_EQ(DialogueTime(-1800), "-00.30");
  // 0.9875 h is 59.25 min, that is 59 min 15 s.
  EXPECT_EQ(SiderealText(16.9875), "16:59:15");
  // This is 0.036 s short of 24 h. Rounded to the second it reaches 24:00:00, which has to wrap to
  // zero and not be shown as a 24th hour.
  EXPECT_EQ(SiderealText(23.99999), "00:00:00");
  // 86399.6 s rounds up to midnight, so the date must move on with the time.
  const quorvel::sky::Instant late = quorvel::sky::InstantAt({2012, 6, 5}, 86399.6).value();
  EXPECT_EQ(quorvel::sky::cli::IsoText(late), "2012-06-06T00:00:00Z");
  // The last half second of the range is the next year's first second, not
  // a 24th hour.
  const quorvel::sky::Instant last = quorvel::sky::InstantAt({2200, 12, 31}, 86399.6).value();
  EXPECT_EQ(quorvel::sky::cli::IsoText(last), "2201-01-01T00:00:00");  // UT1: no Z
}

// The answers reduce's classic column computes with are the numbers quorvel
// reads from the text predict --dialogue writes: each line read back by
// quorvel's own number reader and time parser.
TEST(SkyFormat, TypedAnswersAreWhatQuorvelReads) {
  namespace sky = quorvel::sky;
  // Reads a text as quorvel would. An errorPos of 0 means that the whole text was a number; any
  // other value fails the test there, with the text shown.
  const auto read = [](const std::string& text) {
    const quorvel::RealConversion r = quorvel::TypedTextToReal(text);
    EXPECT_EQ(r.errorPos, 0U) << text;
    return r.value;
  };
  // The values just under a full hour or day are the hard ones. 3599.99999997 s is 59.9999999995
  // min, which becomes 60 at six decimals, so the text has to carry into the next hour and
  // TypedHhMm must do the same.
  for (const double seconds : {0.0, 6300.0, 6330.0, 6320.0, 91800.0, -1800.0, 86399.9999996,
                               3599.99999997, 81930.123456789}) {
    // Compared for exact equality, with no tolerance: the number computed with must be the very
    // double that comes from reading the text.
    EXPECT_EQ(sky::TypedHhMm(seconds), read(quorvel::sky::cli::DialogueTime(seconds))) << seconds;
  }
  // A Site holds radians, so the degrees are converted on the way in, and the text written must
  // still give back the same numbers.
  const sky::Site sydney{-33.862 * ERFA_DD2R, 151.205 * ERFA_DD2R, 0};
  // The second of these sites lies 3e-7 degrees from the equator, which is zero at six decimals.
  // The tiny latitude written in its place must also be the one that TypedAnswers uses.
  for (const sky::Site& second : {sky::Site{61.167 * ERFA_DD2R, -149.983 * ERFA_DD2R, 0},
                                  sky::Site{3e-7 * ERFA_DD2R, 30 * ERFA_DD2R, 0}}) {
    const sky::Almanac almanac = sky::AlmanacAt(sky::InstantAt({2012, 6, 5}, 81930.5).value());
    const quorvel::RunAnswers a = sky::TypedAnswers(almanac, sydney, second);
    // The empty last argument asks for no passes, so only the six answers and four site lines are
    // written, ten in all.
    std::istringstream lines(quorvel::sky::cli::Dialogue(almanac, sydney, second, {}));
    std::vector<std::string> l;
    for (std::string line; std::getline(lines, line);) l.push_back(line);
    ASSERT_EQ(l.size(), 10U);
    // In the order of the lines written. The fourth line is the sidereal time, which is not a
    // plain number, so a 0 holds its place and the loop passes over it.
    const double numbers[] = {a.sunRa,       a.sunDec, a.sunRadius, 0,      a.sunDistance,
                              a.radiusRatio, a.lat1,   a.lon1,      a.lat2, a.lon2};
    for (std::size_t i = 0; i < l.size(); ++i) {
      if (i == 3) continue;
      EXPECT_EQ(numbers[i], read(l[i])) << "line " << i + 1 << ": " << l[i];
    }
    // The sidereal line is split by quorvel's own parser and compared part by part with the
    // answer.
    const quorvel::HoursMinutesSeconds sidereal = quorvel::HmsParts(l[3]);
    EXPECT_EQ(a.sidereal.hours, sidereal.hours);
    EXPECT_EQ(a.sidereal.minutes, sidereal.minutes);
    EXPECT_EQ(a.sidereal.seconds, sidereal.seconds);
  }
}

}  // namespace

namespace {

// A full disk or a closed output is no success.
TEST(SkyCommand, OutputThatCannotBeWrittenIsAnError) {
  const char* argv[] = {"quorvel-sky", "almanac", "2012-06-06"};
  std::ostringstream out;
  std::ostringstream err;
  // Once badbit is set each write is dropped without a sound, so RunSky can notice only by looking
  // at the stream's state before it returns its status.
  out.setstate(std::ios::badbit);
  EXPECT_EQ(quorvel::sky::cli::RunSky(3, argv, out, err), 1);
  // The report goes to the other stream, which still works, and it is the only line there.
  EXPECT_EQ(err.str(), "quorvel-sky: cannot write standard output\n");
}

}  // namespace
