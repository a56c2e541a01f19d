// End-to-end transcripts: the built program runs on an input script and every
// byte it writes to standard output, and its exit status, must match.
//
// Each folder under tests/transcripts/ is one case:
//   input      the bytes fed to standard input
//   expected   the bytes expected on standard output; the eight hex digits of
//              a fatal report (a code address) are written XXXXXXXX
//   status     the expected exit status
// Everything else in the folder (a quorvel.txt header file, say) is copied into
// the empty working directory the program runs in.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const fs::path CasesDir = QUORVEL_TRANSCRIPTS_DIR;
const fs::path Program = QUORVEL_PROGRAM;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

struct RunResult {
  std::string output;
  int status = -1;  // exit status, or -signal number
};

// Runs the program in workDir with stdin from inputPath; kills it after the
// time limit, so a hang fails the test instead of stalling the suite.
RunResult RunProgram(const fs::path& workDir, const fs::path& inputPath) {
  const fs::path outputPath = workDir / ".stdout";
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(inputPath.c_str(), O_RDONLY);
    const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || chdir(workDir.c_str()) != 0) {
      _exit(127);
    }
    execl(Program.c_str(), "quorvel", static_cast<char*>(nullptr));
    _exit(127);
  }
  RunResult result;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  result.output = ReadFile(outputPath);
  return result;
}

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
  char pattern[] = "/tmp/quorvel-transcript-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path workDir = pattern;
  for (const auto& entry : fs::directory_iterator(caseDir)) {
    const std::string name = entry.path().filename().string();
    if (name == "input" || name == "expected" || name == "status") continue;
    fs::copy(entry.path(), workDir / name, fs::copy_options::recursive);
  }

  const RunResult run = RunProgram(workDir, caseDir / "input");
  fs::remove_all(workDir);

  static const std::regex address(" bei [0-9A-F]{8}\\.\n");
  const std::string actual = std::regex_replace(run.output, address, " bei XXXXXXXX.\n");
  const std::string expected = ReadFile(caseDir / "expected");
  EXPECT_EQ(std::stoi(ReadFile(caseDir / "status")), run.status);
  EXPECT_TRUE(actual == expected) << FirstDifference(expected, actual);
}

INSTANTIATE_TEST_SUITE_P(, Transcript, testing::ValuesIn(CaseNames()),
                         [](const testing::TestParamInfo<std::string>& param) {
                           std::string name = param.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
