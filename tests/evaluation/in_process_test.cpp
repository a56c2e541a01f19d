// The whole dialogue run in-process (RunInProcess, as the dialogue's fuzz
// target runs it) must give the bytes and the exit status the program gives,
// run after run in one process: nothing of one run may reach the next, and
// the process must be left as it was found.
#include <cfenv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "console/fatal.hpp"
#include "console/output.hpp"
#include "evaluation/transit_state.hpp"
#include "tests/output_form.hpp"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

struct InProcessRun {
  int status = -1;
  std::string output;
};

// One run with standard input from the file and the working directory an
// empty one; the process's own input, directory and output are put back.
InProcessRun RunDialogue(const fs::path& input) {
  char pattern[] = "/tmp/quorvel-in-process-XXXXXX";
  EXPECT_NE(mkdtemp(pattern), nullptr);
  const fs::path previousDirectory = fs::current_path();
  const int savedInput = dup(STDIN_FILENO);
  const int in = open(input.c_str(), O_RDONLY);
  std::FILE* out = std::tmpfile();
  EXPECT_GE(in, 0);
  EXPECT_NE(out, nullptr);
  dup2(in, STDIN_FILENO);
  close(in);
  fs::current_path(pattern);
  SetOutputDescriptor(fileno(out));

  InProcessRun run;
  run.status = RunInProcess(RunProgram);

  SetOutputDescriptor(STDOUT_FILENO);
  fs::current_path(previousDirectory);
  fs::remove_all(pattern);
  dup2(savedInput, STDIN_FILENO);
  close(savedInput);
  std::rewind(out);
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, out)) > 0;)
    run.output.append(chunk, n);
  std::fclose(out);
  run.output = testing::InTranscriptForm(run.output);
  return run;
}

TEST(RunInProcess, GivesTheProgramsBytesAndStatusRunAfterRun) {
  const fs::path transcripts = QUORVEL_TRANSCRIPTS_DIR;
  // Ends at the end of the input, after a rejected number, and by each kind of
  // floating-point trap.
  const char* const cases[] = {"defaults-two-passes",     "bell-and-same-prompt",
                               "fatal-cosine-beyond-one", "fatal-radius-ratio-one",
                               "fatal-number-too-large",  "typed-values-become-defaults"};
  for (int round = 0; round < 2; ++round) {
    for (const char* name : cases) {
      const fs::path dir = transcripts / name;
      const InProcessRun run = RunDialogue(dir / "input");
      EXPECT_EQ(run.status, std::stoi(ReadFile(dir / "status"))) << name << ", round " << round;
      EXPECT_TRUE(run.output == ReadFile(dir / "expected")) << name << ", round " << round;
      // The traps the run enabled are off again.
      EXPECT_EQ(fegetexcept(), 0) << name;
    }
  }
}

}  // namespace
}  // namespace quorvel
