// Sites as the command line takes them: every form the library reads, a
// place's name, and messages that quote the text and show what would do.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "sky/cli/places.hpp"
#include "sky/text.hpp"

namespace quorvel::sky::cli {
namespace {

constexpr double Degree = 0.017453292519943295769;

// What a legend or table calls a site is a site again, to its three decimals.
TEST(SiteArguments, ALabelReadsBack) {
  for (const Site& site :
       {Site{21.307 * Degree, -157.858 * Degree, 0}, Site{-33.862 * Degree, 151.205 * Degree, 0},
        Site{0, 0, 0}, Site{-90 * Degree, 180 * Degree, 0}}) {
    const std::string label = CoordinatesText(site);
    const GivenSiteText got = LookUpSite(label);
    ASSERT_TRUE(got.site) << label << ": " << got.problem;
    EXPECT_NEAR(got.site->site.latitude, site.latitude, 1e-12) << label;
    EXPECT_NEAR(std::remainder(got.site->site.longitude - site.longitude, 2 * M_PI), 0, 1e-12)
        << label;
    EXPECT_EQ(got.site->name, "") << label;
  }
}

TEST(SiteArguments, MessagesQuoteTheTextAndShowASite) {
  struct Case {
    std::string text;
    std::string problem;
  };
  const std::string examples = "e.g. 21.3N,157.8W or 21.307,-157.858,5 or Honolulu";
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
  EXPECT_EQ(
      near.rfind("\"Honolulux\": neither coordinates nor a place quorvel-sky knows; perhaps: ", 0),
      0U)
      << near;
  EXPECT_NE(near.find("Honolulu (Pacific/Honolulu)"), std::string::npos) << near;
  EXPECT_EQ(LookUpSite("Honolulu").site.value().name, "Honolulu");
}

}  // namespace
}  // namespace quorvel::sky::cli
