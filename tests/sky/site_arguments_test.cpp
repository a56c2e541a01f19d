// Sites as the command line takes them: every form the library reads, a
// place's name, and messages that quote the text and show what would do.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sky/cli/places.hpp"
#include "sky/text/text.hpp"
#include "tests/sky/sky_test_support.hpp"

namespace quorvel::sky::cli {
namespace {

// Runs site texts through the look-up functions directly, then whole command lines through Sky,
// and compares the answers and the refusals word for word. The direct tests check that coordinates
// survive a round trip through their label, that refusals quote the input, and that the gazetteer
// is fetched only for names. The command-line tests compare runs with one another or pass through
// ExpectUsageError, which fixes the form of a refusal. Sites hold their angles in radians while
// the texts are in degrees, so Degree converts between the two throughout.
constexpr double Degree = 0.017453292519943295769;

// What a legend or table calls a site is a site again, to its three decimals.
TEST(SiteArguments, ALabelReadsBack) {
  // No site here has more than three decimals, so the label loses nothing. A fourth decimal could
  // be rounded by up to 0.0005 degrees, about 9e-6 radians, far beyond the 1e-12 allowed below.
  for (const Site& site :
       {Site{21.307 * Degree, -157.858 * Degree, 0}, Site{-33.862 * Degree, 151.205 * Degree, 0},
        Site{0, 0, 0}, Site{-90 * Degree, 180 * Degree, 0}}) {
    const std::string label = CoordinatesText(site);
    const GivenSiteText got = LookUpSite(label);
    ASSERT_TRUE(got.site) << label << ": " << got.problem;
    EXPECT_NEAR(got.site->site.latitude, site.latitude, 1e-12) << label;
    // Longitudes are compared modulo a full turn, because 180 and -180 degrees are the same
    // meridian: a difference of 2 pi has remainder 0.
    EXPECT_NEAR(std::remainder(got.site->site.longitude - site.longitude, 2 * M_PI), 0, 1e-12)
        << label;
    // Coordinates alone give a site no name; only a place found by name brings one.
    EXPECT_EQ(got.site->name, "") << label;
  }
}

TEST(SiteArguments, MessagesQuoteTheTextAndShowASite) {
  struct Case {
    std::string text;
    std::string problem;
  };
  // Kept without its own parentheses, because the message for an unknown name puts it inside a
  // longer parenthesis, after "lists them; ".
  const std::string examples = "e.g. 21.3N,157.8W or 21.307,-157.858,5 or Honolulu";
  // The messages are compared whole, so rewording one in the library means changing it here too.
  // The text with the escape byte is given its length, 7, counting that byte as one; the message
  // shows it as the four characters \x1b.
  const Case cases[] = {
      {"21.3X,157.8W",
       "\"21.3X,157.8W\": latitude must be degrees north or D:M:S (21.3 or -21:18), or with N or S "
       "(21.3N, 21:18S) (" +
           examples + ")"},
      {"21.3N,157.8",
       "\"21.3N,157.8\": the latitude has a hemisphere letter and the longitude "
       "none: give both their letter (N or S, E or W) or neither (" +
           examples + ")"},
      {"95,1", "\"95,1\": latitude is beyond 90 degrees (" + examples + ")"},
      {"-33.862",
       "\"-33.862\": needs a latitude and a longitude, with a comma between (" + examples + ")"},
      // A control byte shown, not written to the terminal.
      {std::string("1\x1b[2J,0", 7),
       "\"1\\x1b[2J,0\": latitude must be degrees north or D:M:S (21.3 or -21:18), or with N or S "
       "(21.3N, 21:18S) (" +
           examples + ")"},
      {"Qqqq",
       "\"Qqqq\": neither coordinates nor a place quorvel-sky knows (quorvel-sky sites "
       "lists them; " +
           examples + ")"},
  };
  for (const Case& c : cases) {
    const GivenSiteText got = LookUpSite(c.text);
    EXPECT_FALSE(got.site) << c.text;
    EXPECT_EQ(got.problem, c.problem);
  }
  // Near names are the examples (which, depends on the system's tzdata).
  const std::string near = LookUpSite("Honolulux").problem;
  // rfind with position 0 can match only at the very start, so this is a prefix test. What follows
  // "perhaps:" varies with the system and is left open, but for the one name looked for next.
  EXPECT_EQ(
      near.rfind("\"Honolulux\": neither coordinates nor a place quorvel-sky knows; perhaps: ", 0),
      0U)
      << near;
  EXPECT_NE(near.find("Honolulu (Pacific/Honolulu)"), std::string::npos) << near;
  // value() throws if no site was found, which fails the test rather than reading an empty
  // optional.
  EXPECT_EQ(LookUpSite("Honolulu").site.value().name, "Honolulu");
}

// The library's look-up on a gazetteer of one station: coordinates never
// ask for the gazetteer (reading tzdata's tables is costly), a name brings
// the place's zone and calendar, and its degrees become radians.
TEST(SiteArguments, TheGazetteerIsAskedForOnlyForAName) {
  const std::vector<NamedPlace> places = {{"Tobolsk", 58.2, 68.25, 0, "Asia/Yekaterinburg", "RU",
                                           "fixture", "", CivilDate{1918, 2, 14}}};
  int asked = 0;
  // The return type is spelled out because a lambda without it would return the vector by value.
  // The reference stays good since places outlives every look-up here.
  const auto gazetteer = [&]() -> const std::vector<NamedPlace>& {
    ++asked;
    return places;
  };
  // Besides two good spellings of one position, the list has a latitude out of range and a bare
  // "-". Even these must be turned down without asking for the gazetteer.
  for (const char* coordinates : {"58.2,68.25", "58.2N,68.25E", "95,0", "-"}) {
    EXPECT_FALSE(sky::LookUpSite(coordinates, gazetteer).match.place) << coordinates;
  }
  // Has to be checked before the first name is looked up, which raises the count to 1.
  EXPECT_EQ(asked, 0);
  // The lower-case beginning of a name is enough to find Tobolsk when no other place competes.
  const SiteLookUp found = sky::LookUpSite("tobol", gazetteer);
  EXPECT_EQ(asked, 1);
  ASSERT_TRUE(found.site);
  EXPECT_EQ(found.site->name, "Tobolsk");
  EXPECT_EQ(found.site->zone, "Asia/Yekaterinburg");
  EXPECT_EQ(found.site->gregorianFrom.value().year, 1918);
  EXPECT_NEAR(found.site->site.latitude, 58.2 * Degree, 1e-15);
  EXPECT_NEAR(found.site->site.longitude, 68.25 * Degree, 1e-15);
  // With a gazetteer at hand, a name that matches nothing is reported as Unknown.
  EXPECT_EQ(sky::LookUpSite("Omsk", gazetteer).match.kind, MatchKind::Unknown);
}

using testing::Sky;
using testing::SkyRun;
using Args = std::vector<std::string>;

const std::string Log2012 = QUORVEL_EXAMPLES_DIR "/sydney-anchorage-2012.csv";

// --site once per site, --site1 and --site2 as the scripts have them, any
// form of the coordinates: the same sites give the same bytes.
TEST(SiteArguments, EveryWayOfNamingTheSitesGivesTheSameAnswer) {
  // Each group holds command lines that must agree, and its first is the one the others are
  // measured by. They vary the option's name, its order among the other arguments, the joined form
  // --site=VALUE, and a hemisphere letter in place of a sign: 33.862S for -33.862.
  const std::vector<std::vector<Args>> ways = {
      {{"predict", "--site1", "-33.862,151.205", "--site2", "61.167,-149.983", "2012-06-06",
        "01:45"},
       {"predict", "--site", "-33.862,151.205", "--site", "61.167,-149.983", "2012-06-06", "01:45"},
       {"predict", "--site=33.862S,151.205E", "--site=61.167N,149.983W", "2012-06-06", "01:45"},
       {"predict", "2012-06-06", "--site2", "61.167N,149.983W", "01:45", "--site1",
        "33.862S,151.205E"}},
      {{"reduce", "--site1", "-33.862,151.205", "--site2", "61.167,-149.983", Log2012},
       {"reduce", "--site", "-33.862,151.205", "--site", "61.167,-149.983", Log2012}},
      {{"contacts", "2012-06-06", "--site", "Sydney"},
       {"contacts", "2012-06-06", "--site1", "Sydney"}},
      {{"plan", "--site", "Sydney", "--site", "Anchorage", "--tz", "UTC", "2012-06-05"},
       {"plan", "--site1", "Sydney", "--site2", "Anchorage", "--tz", "UTC", "2012-06-05"}},
  };
  for (const std::vector<Args>& same : ways) {
    const SkyRun first = Sky(same.front());
    // Stops the test here, since two runs that both failed with empty output would otherwise count
    // as agreeing.
    ASSERT_EQ(first.status, 0) << first.err;
    // The first command line is run again as well, so its output must also be the same from one
    // run to the next.
    for (const Args& args : same) {
      const SkyRun run = Sky(args);
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(run.out, first.out) << args[0] << " " << args[1];
    }
  }
}

// Each refusal is one line on standard error, status 2, nothing on standard
// output.
void ExpectUsageError(const Args& args, const std::string& line) {
  // The program's prefix and the final newline are added below, so a case gives only the words
  // between. The comparison is exact, so a second line or a stray warning fails it.
  const SkyRun run = Sky(args);
  EXPECT_EQ(run.status, 2) << line;
  EXPECT_EQ(run.out, "") << line;
  EXPECT_EQ(run.err, "quorvel-sky: " + line + "\n");
}

TEST(SiteArguments, TheNumberOfSitesACommandTakes) {
  const std::string a = "-33.862,151.205";
  const std::string b = "61.167,-149.983";
  // Begins with a space because the command's name goes in front and the count behind: "predict" +
  // two + "; 1 given".
  const std::string two = " takes two sites (--site A --site B, or --site1 A --site2 B)";
  struct Case {
    Args args;
    std::string line;
  };
  // The other arguments are well formed, so the sites alone are at fault. The count is the same
  // whichever spelling gave the sites, but --site2 alone, or --site1 mixed with --site, has a
  // message of its own in place of a count.
  const Case cases[] = {
      {{"predict", "--site", a, "2012-06-06", "01:45"}, "predict" + two + "; 1 given"},
      {{"predict", "2012-06-06", "01:45"}, "predict" + two + "; none given"},
      {{"predict", "--site", a, "--site", b, "--site", a, "2012-06-06", "01:45"},
       "predict" + two + "; 3 given"},
      {{"reduce", "--site1", a, Log2012}, "reduce" + two + "; 1 given"},
      {{"plot", "--site2", b, "2012-06-06"}, "--site2 without --site1"},
      {{"plot", "--site1", a, "--site", b, "2012-06-06"},
       "--site1 and --site together: give every site with --site, or --site1 and --site2"},
      {{"contacts", "2012-06-06", "--site", a, "--site", b},
       "contacts takes one site at most (--site A); 2 given"},
      {{"contacts", "2012-06-06", "--site1", a, "--site2", b},
       "contacts takes one site at most (--site A); 2 given"},
      {{"plan", "2012-06-06"}, "plan takes one site or more (--site A, once per site); none given"},
      {{"plot", "2012-06-06"}, "plot takes one site or two (--site A [--site B]); none given"},
      {{"plot", "2012-06-06", "--site", a, "--site", b, "--site", a},
       "plot takes one site or two (--site A [--site B]); 3 given"},
  };
  for (const Case& c : cases) ExpectUsageError(c.args, c.line);
}

TEST(SiteArguments, ABadSiteIsQuotedWithSitesThatWouldDo) {
  const std::string examples = " (e.g. 21.3N,157.8W or 21.307,-157.858,5 or Honolulu)";
  ExpectUsageError({"predict", "--site", "21.3X,157.8W", "--site", "0,0", "2012-06-06", "01:45"},
                   "--site \"21.3X,157.8W\": latitude must be degrees north or D:M:S (21.3 or "
                   "-21:18), or with N or S (21.3N, 21:18S)" +
                       examples);
  // The first site is good, so the message must name --site2, the option that holds the bad text,
  // as it was typed.
  ExpectUsageError({"reduce", "--site1", "0,0", "--site2", "0,200W", Log2012},
                   "--site2 \"0,200W\": longitude is beyond 180 degrees" + examples);
  ExpectUsageError({"contacts", "2012-06-06", "--site", "95,0"},
                   "--site \"95,0\": latitude is beyond 90 degrees" + examples);
}

// A word near one the command line knows is named with it; the names are
// the parser's own.
TEST(SiteArguments, DidYouMean) {
  struct Case {
    Args args;
    std::string line;
  };
  // Every name equally near is offered: --sit1 is one edit from --site and from --site1 but two
  // from --site2, which is left out. With nothing near, the message lists the commands or points
  // to the help. The unknown option is reported ahead of the wrong number of sites that --sit1 and
  // --site3 also leave behind.
  const Case cases[] = {
      {{"predcit", "--site", "0,0", "--site", "1,1", "2012-06-06", "01:45"},
       "unknown command 'predcit'; did you mean predict? (quorvel-sky --help lists the commands)"},
      {{"Almanac", "2012-06-06"},
       "unknown command 'Almanac'; did you mean almanac? (quorvel-sky --help lists the commands)"},
      {{"frobnicate"},
       "unknown command 'frobnicate' (almanac, predict, contacts, reduce, plot, "
       "map, plan, sites, timings, measure or serve)"},
      {{"almanac", "2012-06-06", "--jsno"}, "almanac: unknown option --jsno; did you mean --json?"},
      {{"almanac", "-json", "2012-06-06"}, "almanac: unknown option -json; did you mean --json?"},
      {{"predict", "--sit1", "0,0", "--site2", "1,1", "2012-06-06", "01:45"},
       "predict: unknown option --sit1; did you mean --site or --site1?"},
      {{"predict", "--site3=0,0", "2012-06-06", "01:45"},
       "predict: unknown option --site3; did you mean --site, --site1 or --site2?"},
      {{"contacts", "2012-06-06", "--frobnicate"},
       "contacts: unknown option --frobnicate (quorvel-sky contacts --help lists its options)"},
      {{"--verison"}, "unknown option --verison; did you mean --version?"},
  };
  for (const Case& c : cases) ExpectUsageError(c.args, c.line);
}

// Alone, the program says what it can do and where help is, and refuses to
// guess.
TEST(SiteArguments, ALoneItShowsTheUsage) {
  const SkyRun run = Sky({});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind("usage: quorvel-sky COMMAND [ARGUMENTS]\n", 0), 0U) << run.err;
  for (const char* command :
       {"almanac", "predict", "contacts", "reduce", "plot", "plan", "sites", "timings"}) {
    // The line break and two spaces before the name, and the space after it, match only an entry
    // in the list of commands, not the same word within a sentence.
    EXPECT_NE(run.err.find(std::string("\n  ") + command + " "), std::string::npos) << command;
  }
  EXPECT_NE(run.err.find("quorvel-sky --help"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace quorvel::sky::cli
