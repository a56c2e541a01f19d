// The faults an outside review found in the newer commands, each a case
// named after it: text that is no UTF-8 or no XML, messages that quoted
// controls raw, names cut inside a character, empty option values, absurd
// timing sigmas and lines without end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "sky/cli/json.hpp"
#include "sky/cli/places.hpp"
#include "sky/places/gazetteer.hpp"
#include "sky/plan/local_plan.hpp"
#include "sky/text/text.hpp"
#include "sky/text/utf8.hpp"
#include "tests/sky/sky_test_support.hpp"

namespace {

using quorvel::sky::testing::Sky;
using quorvel::sky::testing::SkyRun;
namespace sky = quorvel::sky;

// A file in the test's own temporary folder holding `text`.
std::string TextFile(const std::string& name, const std::string& text) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("quorvel-review-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path path = folder / name;
  std::ofstream(path, std::ios::binary) << text;
  return path.string();
}

// The pair of 1769 with the first observer's name as given.
std::string Log1769(const std::string& name) {
  return "observer,lat,lon,contact,time\n" + name + ",70:22,31:06,II,1769-06-03T19:27:34\n" + name +
         ",70:22,31:06,III,1769-06-04T01:20:30\n" +
         "Point Venus,-17:29,-149:29,II,1769-06-03T19:40:00\n" +
         "Point Venus,-17:29,-149:29,III,1769-06-04T01:09:56\n";
}

bool ValidUtf8(const std::string& text) {
  return sky::ValidUtf8(text) == text;
}

// The UTF-8 helpers of the text layer, one table each.
TEST(Review31, Utf8TextIsMendedEscapedAndMeasured) {
  struct Case {
    std::string in, valid, xml;
  };
  const std::string R = "\xEF\xBF\xBD";
  // The expected texts spelled out piece by piece, for reading.
  // NOLINTBEGIN(performance-inefficient-string-concatenation)
  for (const Case& c : std::vector<Case>{
           {"Vard\xF8", "Vard" + R, "Vard" + R},                // Latin-1
           {"Vard\xC3\xB8", "Vard\xC3\xB8", "Vard\xC3\xB8"},    // UTF-8 ø
           {"\xC0\xAF", R + R, R + R},                          // overlong /
           {"\xED\xA0\x80", R + R + R, R + R + R},              // a surrogate
           {"\xF4\x90\x80\x80", R + R + R + R, R + R + R + R},  // above U+10FFFF
           {"\xE6\x97", R + R, R + R},                          // cut short
           {"\xEF\xBF\xBE", "\xEF\xBF\xBE", R},                 // U+FFFE
           {"a\x01"
            "b\x1B",
            "a\x01"
            "b\x1B",
            "a" + R + "b" + R},  // controls
           {"<&'\">\t", "<&'\">\t", "&lt;&amp;&apos;&quot;&gt;\t"},
       }) {
    // NOLINTEND(performance-inefficient-string-concatenation)
    EXPECT_EQ(sky::ValidUtf8(c.in), c.valid) << c.in;
    EXPECT_EQ(sky::XmlText(c.in), c.xml) << c.in;
  }
  struct Width {
    std::string text;
    std::size_t columns;
    std::string cutTo5;
  };
  for (const Width& w : std::vector<Width>{
           {"Vardo", 5, "Vardo"},
           {"Vard\xC3\xB8 Hell", 10, "Vard~"},
           {"\xE6\x97\xA5\xE6\x9C\xAC\xE6\x97\xA5", 6, "\xE6\x97\xA5\xE6\x9C\xAC~"},  // 日本日
           {"e\xCC\x81t\xC3\xA9", 3, "e\xCC\x81t\xC3\xA9"},  // a combining accent
       }) {
    EXPECT_EQ(sky::DisplayWidth(w.text), w.columns) << w.text;
    EXPECT_EQ(sky::CutToWidth(w.text, 5), w.cutTo5) << w.text;
    EXPECT_LE(sky::DisplayWidth(sky::CutToWidth(w.text, 5)), 5U) << w.text;
  }
  EXPECT_EQ(sky::EscapedControls("a\nb\x1B[2J\x7F\xC2\x9B"
                                 "c \xC3\xB8"),
            "a\\x0ab\\x1b[2J\\x7f\\xc2\\x9bc \xC3\xB8");
  // Cut to whole characters, never inside one.
  EXPECT_TRUE(ValidUtf8(sky::ShownText(std::string(59, 'a') + "\xC3\xB8\xC3\xB8")));
}

// 1: timings --json aborted on an observer name in Latin-1, sites --json on
// such a comment: now valid UTF-8 with U+FFFD, said once.
TEST(Review31, NotUtf8TextReachesJsonAsValidUtf8) {
  const std::string log = TextFile("latin1.csv", Log1769("Vard\xF8"));
  const SkyRun run = Sky({"timings", "--json", "--sigma", "5", log});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(ValidUtf8(run.out));
  const nlohmann::json json = nlohmann::json::parse(run.out);
  EXPECT_EQ(json["rows"][0]["observer"], "Vard\xEF\xBF\xBD");
  EXPECT_EQ(run.err,
            "quorvel-sky: text that is not UTF-8 was written with U+FFFD in place of its bytes\n");
  // Every writer's JSON goes through one function: a place's note, as the
  // time-zone tables' comments give it, too.
  sky::NamedPlace place;
  place.name = "Honolulu";
  place.note = "Hawa\xEF\xF0 \xFF";
  const std::string text = sky::cli::JsonText(nlohmann::ordered_json(place), 2);
  EXPECT_TRUE(ValidUtf8(text));
  EXPECT_NE(text.find("Hawa\xEF\xBF\xBD"), std::string::npos);
}

// 2: plot --timings wrote SVG that was no XML for such names, U+FFFE and
// encoded surrogates; the SVG is now well-formed whatever the names hold.
TEST(Review31, PlotTimingsSvgIsXmlWhateverTheNames) {
  for (const std::string name : {"Vard\xF8", "A\xEF\xBF\xBE", "S\xED\xA0\x80", "C\x01\x1B<&"}) {
    const std::string log = TextFile("names.csv", Log1769(name));
    const SkyRun run = Sky({"plot", "--timings", log, "--timing-sigma", "5"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(ValidUtf8(run.out));
    EXPECT_EQ(run.out.find("\xEF\xBF\xBE"), std::string::npos);
    for (const char c : run.out) {
      EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t')
          << static_cast<int>(c);
    }
    EXPECT_NE(run.out.find("\xEF\xBF\xBD"), std::string::npos) << name;
  }
}

// 6: a timing sigma of 1e-150 s gave a parallax sigma of 1e-136"; below a
// lower bound it is refused as reduce refuses a position's.
TEST(Review31, TimingSigmaHasALowerBound) {
  struct Case {
    std::string sigmaColumn;  // the log's own sigma
    std::string option;       // --sigma
  };
  for (const Case& c : std::vector<Case>{{"1e-150", "5"}, {"1e-200", "5"}, {"", "1e-150"}}) {
    std::string text = "observer,lat,lon,contact,time,sigma\n";
    for (const std::string row :
         {"V,70:22,31:06,II,1769-06-03T19:27:34,", "V,70:22,31:06,III,1769-06-04T01:20:30,",
          "P,-17:29,-149:29,II,1769-06-03T19:40:00,",
          "P,-17:29,-149:29,III,1769-06-04T01:09:56,"}) {
      text += row + c.sigmaColumn + "\n";
    }
    const std::string log = TextFile("sigma.csv", text);
    const SkyRun run = Sky({"timings", "--method", "halley", "--sigma", c.option, log});
    EXPECT_NE(run.status, 0) << c.sigmaColumn << c.option << run.out;
    EXPECT_NE(run.err.find("0.001"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("do not depend"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

// 7: newlines and escapes typed or held in a log reached the terminal raw.
TEST(Review31, MessagesEscapeControlsOfOutsideText) {
  const std::string log = TextFile("bad\x1b[31m.csv",
                                   "observer,lat,lon,contact,time\n"
                                   "X\x1b]0;t\x07,91,0,II,1769-06-03T19:27:34\n");
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"plan", "--site", "0,0", "--tz", "Bad\nZone\x1b[2J", "2012-06-06"},
           {"contacts",
            "2012-06-0\x1b"
            "6"},
           {"plan", "--site", "0,0", "--min-altitude", "x\n\x1b", "2012-06-06"},
           {"contacts", "--delta-t", "\x1b[1m", "2012-06-06"},
           {"timings", "--method", "x\n\x1b", log},
           {"timings", "--clock", "x\n\x1b", log},
           {"plot", "--site", "0,0", "--site", "10,10", "2012-06-06", "--format", "p\n\x1b"},
           {"plot", "--site", "0,0", "--site", "10,10", "2012-06-06", "-o", "x.\x1b\n"},
           {"timings", log},
           {"timings", log + "\n\x1b"},
           {"reduce", "--site", "0,0", "--site", "10,10", log},
       }) {
    const SkyRun run = Sky(args);
    EXPECT_NE(run.status, 0) << args[1];
    ASSERT_FALSE(run.err.empty());
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\x07'), std::string::npos) << run.err;
  }
  // The table's observer names too.
  const std::string named = TextFile("named.csv", Log1769("Hell\x1b[2J\x07X"));
  const SkyRun table = Sky({"timings", "--sigma", "5", named});
  ASSERT_EQ(table.status, 0) << table.err;
  EXPECT_EQ(table.out.find('\x1b'), std::string::npos);
  EXPECT_NE(table.out.find("Hell\\x1b[2J"), std::string::npos);
}

// 8: the timings table cut names inside a UTF-8 character; now whole
// characters, as wide as the terminal shows them.
TEST(Review31, TimingsTableCutsNamesByCharactersAndWidth) {
  std::string name;
  for (int i = 0; i < 8; ++i) name += "\xE6\x97\xA5\xE6\x9C\xAC";  // 日本 times 8: 32 columns
  const SkyRun run = Sky({"timings", "--sigma", "5", TextFile("wide.csv", Log1769(name))});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(ValidUtf8(run.out));
  // Every row of the table as wide as its header in columns.
  const std::size_t header = run.out.find("line  observer");
  ASSERT_NE(header, std::string::npos);
  const std::size_t headerEnd = run.out.find('\n', header);
  const std::string head = run.out.substr(header - 1, headerEnd - header + 1);
  const std::size_t contactColumn = sky::DisplayWidth(head.substr(0, head.find("contact")));
  std::size_t rows = 0;
  for (std::size_t at = headerEnd + 1; at < run.out.size();) {
    const std::size_t end = run.out.find('\n', at);
    const std::string row = run.out.substr(at, end - at);
    at = end + 1;
    if (row.empty()) break;
    const std::size_t ii = row.find("  II ");
    const std::size_t iii = row.find("  III ");
    const std::size_t contact = (ii != std::string::npos ? ii : iii) + 2;
    EXPECT_EQ(sky::DisplayWidth(row.substr(0, contact)), contactColumn) << row;
    ++rows;
  }
  EXPECT_EQ(rows, 4U);
  EXPECT_NE(run.out.find("\xE6\x9C\xAC\xE6\x97\xA5~   II"), std::string::npos);  // 本日~
}

// 11: an empty value was taken as the option left out; refused as reduce
// --sigma "" is.
TEST(Review31, EmptyOptionValuesAreRefused) {
  const std::string log = QUORVEL_EXAMPLES_DIR "/sydney-anchorage-2012.csv";
  const std::vector<std::string> plot = {"plot", "--site", "-33.862,151.205", "--site",
                                         "61.167,-149.983"};
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"contacts", "--delta-t", "", "2012-06-06"},
           {"plan", "--site", "0,0", "--tz", "", "2012-06-06"},
           {"plan", "--site", "0,0", "--min-altitude", "", "2012-06-06"},
           {"contacts", "--parallax", "", "2012-06-06"},
           {"reduce", "--sigma", "", "--site", "-33.862,151.205", "--site", "61.167,-149.983", log},
       }) {
    const SkyRun run = Sky(args);
    EXPECT_EQ(run.status, 2) << args[1] << ": " << run.err;
    EXPECT_EQ(run.out, "") << args[1];
    EXPECT_NE(run.err, "") << args[1];
  }
  for (const std::vector<std::string>& tail : std::vector<std::vector<std::string>>{
           {"2012-06-06", "-o", ""}, {"2012-06-06", "--format", ""}, {"2012-06-06", "--log", ""}}) {
    std::vector<std::string> args = plot;
    args.insert(args.end(), tail.begin(), tail.end());
    const SkyRun run = Sky(args);
    EXPECT_EQ(run.status, 2) << tail[1] << ": " << run.err;
    EXPECT_EQ(run.out, "") << tail[1];
    EXPECT_NE(run.err.find(tail[1]), std::string::npos) << run.err;
  }
}

// 12: each pair of sites sampled the ephemeris anew (200 sites: 1,240 s).
// Now once for all: 30 sites' 435 pairs (17 s before) in a few seconds,
// and each pair's stretches those of the two sites planned alone.
TEST(Review31, PlanOfManySitesSamplesTheTransitOnce) {
  std::vector<sky::PlanSite> sites;
  for (int i = 0; i < 30; ++i) {
    sky::PlanSite site;
    site.given.site.latitude = (-60 + 130 * std::fmod(i * 0.618034, 1.0)) * M_PI / 180;
    site.given.site.longitude = (-180 + 360 * std::fmod(i * 0.414214, 1.0)) * M_PI / 180;
    sites.push_back(site);
  }
  const auto start = std::chrono::steady_clock::now();
  const std::optional<sky::Plan> plan = sky::MakePlan({2012, 6, 6}, sites, 0, {});
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(plan);
  ASSERT_EQ(plan->pairs.size(), 435U);
  EXPECT_LT(seconds, 10);
  std::size_t seen = 0;
  for (const sky::PairStretches& pair : plan->pairs) {
    if (pair.first % 7 != 0) continue;  // a sample of the pairs, each planned alone
    const std::vector<sky::Stretch> alone =
        sky::BothSee(plan->sites[pair.first].plan, plan->sites[pair.second].plan);
    ASSERT_EQ(alone.size(), pair.stretches.size());
    for (std::size_t k = 0; k < alone.size(); ++k) {
      EXPECT_NEAR(sky::SecondsBetween(alone[k].start, pair.stretches[k].start), 0, 1);
      EXPECT_NEAR(sky::SecondsBetween(alone[k].end, pair.stretches[k].end), 0, 1);
    }
    seen += !alone.empty();
  }
  EXPECT_GT(seen, 0U);
}

// 13: lines without end were held whole (/dev/zero until memory ran out);
// every reader stops at the longest line a log may have.
TEST(Review31, LinesBeyondTheLongestStopTheRun) {
  const std::string longLine =
      TextFile("long.csv", "# a comment\n" + std::string(70000, 'x') + "\n");
  const std::string sites = "-33.862,151.205";
  for (const std::string& file : {longLine, std::string("/dev/zero")}) {
    const std::string line = file == longLine ? ":2: " : ":1: ";
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"reduce", "--site", sites, "--site", "61.167,-149.983", file},
             {"timings", "--sigma", "5", file},
             {"almanac", "--instants", file},
         }) {
      const SkyRun run = Sky(args);
      EXPECT_EQ(run.status, 1) << args[0] << " " << file << ": " << run.err;
      std::string expected = "quorvel-sky: " + file;
      expected += line;
      EXPECT_EQ(run.err,
                expected + "the line is longer than 65536 bytes: no log or list has such lines\n")
          << args[0];
    }
  }
}

// Also noticed: without the time-zone tables, a city's name was "neither
// coordinates nor a place" with no word of why, and sites said nothing.
TEST(Review31, UnreadableTimeZoneTablesAreSaid) {
  const sky::Gazetteer without = sky::LoadGazetteer("/nonexistent-zoneinfo");
  // A zone's name, which only the tables know (a town's name is still found
  // among the world's towns).
  const sky::cli::GivenSiteText found = sky::cli::LookUpSite("Pacific/Honolulu", without);
  EXPECT_FALSE(found.site);
  EXPECT_NE(found.problem.find("cannot read /nonexistent-zoneinfo/zone1970.tab: No such file"),
            std::string::npos)
      << found.problem;
  EXPECT_NE(sky::cli::GazetteerProblem(without), "");
  EXPECT_EQ(sky::cli::GazetteerProblem(sky::LoadGazetteer(QUORVEL_ZONEINFO_FIXTURE)), "");
}

}  // namespace
