// Any town by name: the world's towns from libgeonames, after the shipped
// stations, the most populous of several, narrowed by region or country; and
// nothing of the library loaded for a command given coordinates.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "sky/towns/towns.hpp"
#include "sky_test_support.hpp"

namespace quorvel::sky {
namespace {

using testing::Has;
using testing::Sky;
using testing::SkyRun;

bool LibraryLoaded() {
  std::ifstream maps("/proc/self/maps");
  const std::string text{std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>()};
  return Has(text, "libgeonames");
}

TEST(Towns, QueriesAndFolding) {
  const TownQuery q = ParseTownQuery(" Manchester , New Hampshire,US ");
  EXPECT_EQ(q.name, "Manchester");
  ASSERT_EQ(q.within.size(), 2U);
  EXPECT_EQ(q.within[0], "New Hampshire");
  EXPECT_EQ(FoldedText("S\u00e3o Paulo"), "sao paulo");
  EXPECT_EQ(FoldedText("Z\u00dcRICH"), "zurich");
  Town t{"Manchester", "New Hampshire", "United States of America", "US", "America/New_York", 43,
         -71.5,        110229};
  EXPECT_TRUE(TownMatches(t, ParseTownQuery("manchester")));
  EXPECT_TRUE(TownMatches(t, ParseTownQuery("Manchester, US")));
  EXPECT_TRUE(TownMatches(t, ParseTownQuery("Manchester, USA")));
  EXPECT_TRUE(TownMatches(t, ParseTownQuery("Manchester, new hampshire")));
  EXPECT_FALSE(TownMatches(t, ParseTownQuery("Manchester, England")));
  EXPECT_FALSE(TownMatches(t, ParseTownQuery("Manchest")));
  EXPECT_EQ(TownFullName(t), "Manchester, New Hampshire, United States of America");
}

TEST(Towns, CoordinatesLeaveTheLibraryUnloaded) {
  // Each test runs in a process of its own under ctest; run together, an
  // earlier test may have loaded it.
  if (LibraryLoaded()) GTEST_SKIP() << "libgeonames already loaded by an earlier test";
  const SkyRun run = Sky({"plan", "--site", "21.3,-157.9", "2012-06-05"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(LibraryLoaded());
  // A station of the shipped list is found without it too.
  ASSERT_EQ(Sky({"contacts", "--site", "Honolulu", "2012-06-05"}).status, 0);
  EXPECT_FALSE(LibraryLoaded());
}

TEST(Towns, TheMostPopulousByName) {
  struct Case {
    const char* typed;
    const char* shown;
  };
  const Case cases[] = {
      {"Manchester", "Manchester, England, United Kingdom"},
      {"Manchester, New Hampshire", "Manchester, New Hampshire, United States of America"},
      {"Manchester, US", "Manchester, New Hampshire, United States of America"},
      {"Munich", "Munich, Bavaria, Germany"},
      {"Christchurch", "Christchurch, Canterbury, New Zealand"},
      {"dusseldorf", "D\u00fcsseldorf, North Rhine-Westphalia, Germany"},
  };
  for (const Case& c : cases) {
    const SkyRun run = Sky({"plan", "--site", c.typed, "2012-06-05"});
    ASSERT_EQ(run.status, 0) << c.typed << ": " << run.err;
    EXPECT_TRUE(Has(run.out, c.shown)) << c.typed << ": " << run.out.substr(0, 400);
  }
  EXPECT_TRUE(LibraryLoaded());
  const SkyRun none = Sky({"plan", "--site", "Xqzzyville", "2012-06-05"});
  EXPECT_NE(none.status, 0);
}

TEST(Towns, SitesListsThemWithRegionCountryPopulation) {
  const SkyRun run = Sky({"sites", "Manchester"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::size_t england = run.out.find("Manchester, England, United Kingdom");
  const std::size_t missouri = run.out.find("Manchester, Missouri");
  ASSERT_NE(england, std::string::npos) << run.out;
  ASSERT_NE(missouri, std::string::npos) << run.out;
  EXPECT_LT(england, missouri);  // the most populous first
  EXPECT_TRUE(Has(run.out, "population 395515")) << run.out;
}

}  // namespace
}  // namespace quorvel::sky
