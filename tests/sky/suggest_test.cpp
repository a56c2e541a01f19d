// "Did you mean": which names a mistyped word is taken for, and which not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sky/cli/suggest.hpp"

namespace quorvel::sky::cli {
namespace {

// Pins how a mistyped word is matched to known names. EditDistance counts the edits between two
// words, NearestNames picks the names a typed word may stand for, by closeness or by a shared
// beginning, and Alternatives joins names into a phrase. The picks may be none, one or several.
TEST(Suggest, EditDistance) {
  struct Case {
    const char* a;
    const char* b;
    std::size_t edits;
  };
  // Case is ignored and a swap of neighbours is one edit, so jsno is 1 from json, not 2. Swapped
  // letters are not edited again, which makes ca to abc 3 rather than 2.
  const Case cases[] = {
      {"", "", 0},
      {"json", "json", 0},
      {"JSON", "json", 0},
      {"", "json", 4},
      {"jsno", "json", 1},
      {"jsn", "json", 1},
      {"jsoon", "json", 1},
      {"xson", "json", 1},
      {"predcit", "predict", 1},
      {"-json", "--json", 1},
      {"almanca", "almanac", 1},
      {"ca", "abc", 3},
      {"kitten", "sitting", 3},
  };
  for (const Case& c : cases) {
    // The distance must not depend on which word comes first, so each pair is tried both ways.
    EXPECT_EQ(EditDistance(c.a, c.b), c.edits) << c.a << " " << c.b;
    EXPECT_EQ(EditDistance(c.b, c.a), c.edits) << c.b << " " << c.a;
  }
}

TEST(Suggest, NearestNames) {
  const std::vector<std::string> commands = {"almanac", "predict", "contacts", "reduce",
                                             "plot",    "plan",    "sites",    "timings"};
  const std::vector<std::string> options = {"--help",   "-h",        "--site",  "--site1",
                                            "--site2",  "--json",    "--csv",   "-o",
                                            "--output", "--results", "--sigma", "--keep-all"};
  using Names = std::vector<std::string>;
  struct Case {
    const char* typed;
    // Held by reference, so the lists above must outlive the table.
    const std::vector<std::string>& names;
    Names want;
  };
  // Ties all come back in list order: --site3 is one edit from --site, --site1 and --site2. A
  // value after = is left out of the match, and timi, three edits from timings, is found as its
  // beginning.
  const Case cases[] = {
      {"predcit", commands, {"predict"}},
      {"Almanac", commands, {"almanac"}},
      {"reduse", commands, {"reduce"}},
      {"plto", commands, {"plot"}},
      {"plam", commands, {"plan"}},  // one edit from plan, two from plot
      {"plt", commands, {"plot"}},
      {"pl", commands, {}},
      {"contact", commands, {"contacts"}},
      {"time", commands, {}},  // four edits from timings, and too short a beginning to be sure
      {"timi", commands, {"timings"}},
      {"frobnicate", commands, {}},
      {"--jsno", options, {"--json"}},
      {"-json", options, {"--json"}},
      {"--JSON", options, {"--json"}},
      {"--jsno=1", options, {"--json"}},
      {"--site3", options, {"--site", "--site1", "--site2"}},
      {"--res", options, {"--results"}},
      {"--keepall", options, {"--keep-all"}},
      {"--outptu", options, {"--output"}},
      {"--s", options, {}},  // the beginning of several
      {"--frobnicate", options, {}},
      {"-x", options, {"-h", "-o"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NearestNames(c.typed, c.names), c.want) << c.typed;
  }
}

TEST(Suggest, Alternatives) {
  EXPECT_EQ(Alternatives({"--json"}), "--json");
  EXPECT_EQ(Alternatives({"--site", "--site1"}), "--site or --site1");
  EXPECT_EQ(Alternatives({"--site", "--site1", "--site2"}), "--site, --site1 or --site2");
}

}  // namespace
}  // namespace quorvel::sky::cli
