// End-to-end transcripts: the built program runs on an input script and every
// byte it writes to standard output, and its exit status, must match.
//
// Each folder under tests/transcripts/ is one case:
//   input      the bytes fed to standard input
//   expected   the bytes expected on standard output; the eight hex digits of
//              a fatal report (a code address) are written XXXXXXXX
//   status     the expected exit status
//   args       optional: the command-line arguments, one a line
// Everything else in the folder (a quorvel.txt header file, say) is copied into
// the empty working directory the program runs in.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "output_form.hpp"
#include "program_run.hpp"

namespace fs = std::filesystem;
using quorvel::testing::InTranscriptForm;
using quorvel::testing::ProgramRun;
using quorvel::testing::ProgramSetup;
using quorvel::testing::ReadFile;
using quorvel::testing::RunProgram;
using quorvel::testing::TemporaryDirectory;

namespace {

const fs::path CasesDir = QUORVEL_TRANSCRIPTS_DIR;

std::string Visible(const std::string& line) {
  std::string shown;
  for (const char c : line) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\r') {
      shown += "\\r";
    } else if (c == '\a') {
      shown += "\\a";
    } else if (u < 32 || u >= 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      shown += hex;
    } else {
      shown += c;
    }
  }
  return shown;
}

// Where the bytes first differ, with the line around it on both sides.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  const std::size_t lineStart = at == 0 ? 0 : expected.rfind('\n', at - 1) + 1;
  const std::size_t lineNumber =
      1 + static_cast<std::size_t>(
              std::count(expected.begin(), expected.begin() + static_cast<long>(lineStart), '\n'));
  const auto lineOf = [lineStart](const std::string& text) {
    if (lineStart >= text.size()) return std::string("<end of output>");
    return Visible(text.substr(lineStart, text.find('\n', lineStart) - lineStart));
  };
  std::ostringstream message;
  message << "first difference at byte " << at << " (line " << lineNumber << ", column "
          << at - lineStart + 1 << ")\n  expected: " << lineOf(expected)
          << "\n  actual:   " << lineOf(actual) << "\n(expected " << expected.size()
          << " bytes, got " << actual.size() << ")";
  return message.str();
}

std::vector<std::string> CaseNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(CasesDir)) {
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class Transcript : public testing::TestWithParam<std::string> {};

TEST_P(Transcript, OutputAndStatusMatch) {
  const fs::path caseDir = CasesDir / GetParam();
  const TemporaryDirectory work;
  for (const auto& entry : fs::directory_iterator(caseDir)) {
    const std::string name = entry.path().filename().string();
    if (name == "input" || name == "expected" || name == "status" || name == "args") continue;
    fs::copy(entry.path(), work.path / name, fs::copy_options::recursive);
  }

  ProgramSetup setup(work.path, caseDir / "input");
  if (fs::exists(caseDir / "args")) {
    std::istringstream lines(ReadFile(caseDir / "args"));
    for (std::string line; std::getline(lines, line);) setup.arguments.push_back(line);
  }
  const ProgramRun run = RunProgram(setup);

  const std::string actual = InTranscriptForm(run.output);
  const std::string expected = ReadFile(caseDir / "expected");
  EXPECT_EQ(std::stoi(ReadFile(caseDir / "status")), run.status);
  EXPECT_TRUE(actual == expected) << FirstDifference(expected, actual);
  EXPECT_EQ(run.errors, "") << "standard error";
}

INSTANTIATE_TEST_SUITE_P(, Transcript, testing::ValuesIn(CaseNames()),
                         [](const testing::TestParamInfo<std::string>& param) {
                           std::string name = param.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
