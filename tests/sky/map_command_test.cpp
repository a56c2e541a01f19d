// quorvel-sky map: the files it writes (well-formed XML, a PNG through the
// renderer), what they show, and one line for every bad argument.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "tests/sky/sky_test_support.hpp"

namespace fs = std::filesystem;

namespace {

using quorvel::sky::testing::Sky;
using quorvel::sky::testing::SkyRun;

// Exit status 0 from the XML checker means the file parses. --noout keeps it from echoing the
// document, and the quotes keep a path with spaces in one argument.
bool ValidXml(const fs::path& file) {
  return std::system((std::string(QUORVEL_XMLLINT) + " --noout '" + file.string() + "'").c_str()) ==
         0;
}

// Binary mode leaves a PNG's bytes untranslated. A file that cannot be opened reads as an empty
// string, so the caller's comparison fails.
std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The process id keeps test programs running at once out of each other's folders. The destructor
// also clears up when a failed ASSERT leaves the test early.
struct Scratch {
  fs::path folder = fs::temp_directory_path() / ("quorvel-map-" + std::to_string(::getpid()));
  Scratch() { fs::create_directories(folder); }
  ~Scratch() { fs::remove_all(folder); }
};

TEST(MapCommand, WritesTheMapWithItsSitesAsSvgAndPng) {
  ::setenv("QUORVEL_SKY_RENDER", QUORVEL_SKY_RENDER_PROGRAM, 1);
  const Scratch scratch;
  const fs::path svg = scratch.folder / "2012.svg";
  // The second site is bare coordinates, whose leading minus must not be taken for an option.
  const SkyRun run =
      Sky({"map", "2012-06-05", "--site", "Sydney", "--site", "-33.9, 18.4", "-o", svg.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  ASSERT_TRUE(ValidXml(svg));
  const std::string text = Read(svg);
  for (const char* shown :
       {"Transit of Venus, 2012 June 5/6", "Sydney", "33.9", "I 22:10", "Sun overhead at IV",
        "Natural Earth", "+proj=robin", "whole transit seen", "ingress only", "egress only"}) {
    EXPECT_NE(text.find(shown), std::string::npos) << shown;
  }
  const fs::path png = scratch.folder / "2117.png";
  const SkyRun drawn = Sky({"map", "2117-12-11", "--projection", "+proj=eqearth +lon_0=150",
                            "--interval", "15", "-o", png.string()});
  ASSERT_EQ(drawn.status, 0) << drawn.err;
  // These are the eight signature bytes of a PNG.
  EXPECT_EQ(Read(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
  ::unsetenv("QUORVEL_SKY_RENDER");
}

TEST(MapCommand, DrawsDelislesAndHalleysLeverage) {
  for (const char* kind : {"delisle", "halley"}) {
    // Without -o the map goes to standard output. This is the transit's second UT day, where the
    // test above names its first.
    const SkyRun run = Sky({"map", "2012-06-06", "--leverage", kind});
    ASSERT_EQ(run.status, 0) << run.err;
    // The apostrophe is escaped because the title is XML text.
    EXPECT_NE(run.out.find(std::string(kind) == "delisle" ? "Delisle&apos;s map: seconds contact II"
                                                          : "Halley&apos;s map"),
              std::string::npos);
    EXPECT_NE(run.out.find("s/\u2033"), std::string::npos);
  }
}

TEST(MapCommand, BadArgumentsEndInOneLine) {
  struct Case {
    std::vector<std::string> args;
    // 2 for an argument refused in itself, 1 for a valid date without a transit.
    int status;
    const char* says;
  };
  const Case cases[] = {
      {{"map", "2012-06-05", "--projection", "+init=epsg:3857"}, 2, "no files or steps"},
      {{"map", "2012-06-05", "--projection", "+proj=robin +nadgrids=/tmp/x"}, 2, "no files"},
      {{"map", "2012-06-05", "--projection", "+proj=robin +x_0=/tmp/x"}, 2, "not a plain value"},
      {{"map", "2012-06-05", "--projection", "nosuchprojection"}, 2, "PROJ does not know it"},
      {{"map", "2012-06-05", "--projection", "+proj=longlat"}, 2, "not a projection"},
      {{"map", "2012-06-05", "--projection", "Robin Hood"}, 2, "neither a projection's name"},
      {{"map", "2013-06-05"}, 1, "no transit of Venus on this date"},
      {{"map", "2012-06-05", "--contact", "II"}, 2, "--contact"},
      {{"map", "2012-06-05", "--interval", "7"}, 2, "--interval"},
      {{"map", "2012-06-05", "--site", "Qzxwvyplace"}, 2, "Qzxwvyplace"},
      {{"map"}, 2, "DATE"},
  };
  for (const Case& c : cases) {
    const SkyRun run = Sky(c.args);
    EXPECT_EQ(run.status, c.status) << c.args.back() << ": " << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    // The first newline must also be the last character: "a\nb\n" has it at 1, not 3, and fails.
    // Empty text would pass, npos equalling 0 - 1, but the check above rules that out.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  }
}

}  // namespace
