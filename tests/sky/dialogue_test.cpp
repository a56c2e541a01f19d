// predict --dialogue fed to the built quorvel: the dialogue runs to the end of
// its input, and what it prints agrees with the positions it was given.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "../program_run.hpp"
#include "sky/cli/command.hpp"

namespace {

using quorvel::testing::ProgramRun;
using quorvel::testing::ProgramSetup;
using quorvel::testing::RunProgram;
using quorvel::testing::TemporaryDirectory;
using quorvel::testing::WriteFile;

std::string SkyOutput(std::vector<std::string> args) {
  args.insert(args.begin(), "quorvel-sky");
  std::vector<const char*> argv;
  argv.reserve(args.size());
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(quorvel::sky::cli::RunSky(static_cast<int>(argv.size()), argv.data(), out, err), 0)
      << err.str();
  return out.str();
}

// Every number the text shows after "label : ".
std::vector<double> Numbers(const std::string& text, const std::string& label) {
  std::vector<double> values;
  const std::string before = label + " : ";
  for (std::size_t at = text.find(before); at != std::string::npos;
       at = text.find(before, at + 1)) {
    const std::size_t first = at + before.size();
    const std::size_t end = text.find_first_not_of("-0123456789.", first);
    if (end != first) values.push_back(std::stod(text.substr(first, end - first)));
  }
  return values;
}

TEST(SkyDialogue, QuorvelRunsThePredictedTransit) {
  struct Case {
    const char* site1;
    const char* site2;
    const char* date;
    std::vector<std::string> times;
    double auTolerance;  // relative: the classic method's own error on that baseline
  };
  // quorvel takes the Earth as a sphere: about 0.7 % at most on long
  // baselines (docs/accuracy.md).
  const Case cases[] = {
      {"-33.862,151.205",
       "61.167,-149.983",
       "2012-06-05",
       {"22:45", "25:30", "25:45:30", "28:15"},
       0.01},
      {"-31.953,115.857", "-36.848,174.763", "2012-06-05", {"23:45", "26:00"}, 0.01},
      {"-33.862,151.205", "61.167,-149.983", "2012-06-06", {"01:45"}, 0.01},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"predict", "--site1", c.site1, "--site2", c.site2, c.date};
    args.insert(args.end(), c.times.begin(), c.times.end());
    args.push_back("--dialogue");
    const std::string dialogue = SkyOutput(args);

    TemporaryDirectory work;
    WriteFile(work.path / "input", dialogue);
    const ProgramRun run = RunProgram(ProgramSetup(work.path, work.path / "input"));
    EXPECT_EQ(run.status, 0) << run.output;

    // One results block per time, each near the true astronomical unit.
    const std::vector<double> au = Numbers(run.output, "1 Astronomical Unit (AU)");
    ASSERT_EQ(au.size(), c.times.size()) << run.output;
    for (const double value : au) EXPECT_NEAR(value / 23454.79, 1, c.auTolerance) << c.site2;
    EXPECT_EQ(Numbers(run.output, "Parallactic displacement beta").size(), c.times.size());
  }
}

}  // namespace
