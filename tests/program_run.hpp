// Running the built program as a user would: its own process, a working
// directory, standard input from a path, standard output to a file, a pipe
// whose reader has gone, or a given path (/dev/full). Shared by the tests that
// drive the whole program.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvel::testing {

enum class OutputTo {
  File,        // a file, read back into ProgramRun::output
  Path,        // ProgramSetup::outputPath itself (a device such as /dev/full)
  ClosedPipe,  // a pipe whose reading end is closed before the program starts
};

struct ProgramSetup {
  ProgramSetup(std::filesystem::path work, std::filesystem::path input)
      : workDir(std::move(work)), inputPath(std::move(input)) {}

  std::filesystem::path program;       // the program to run; empty for quorvel (ProgramPath)
  std::filesystem::path workDir;       // the working directory (holds quorvel.txt, if any)
  std::filesystem::path inputPath;     // standard input is opened from here
  std::vector<std::string> arguments;  // the command line after the program's name
  OutputTo outputTo = OutputTo::File;
  std::filesystem::path outputPath;  // for OutputTo::Path
  std::chrono::seconds timeLimit{60};
  long memoryLimitKiB = 4L * 1024 * 1024;  // resident memory past this kills the run
  long addressSpaceKiB = 0;  // when not 0, the program's address space limit (ulimit -v)
  long fileSizeBytes = 0;    // when not 0, the limit of a file it writes (ulimit -f)
};

struct ProgramRun {
  int status = -1;        // exit status, or minus the number of the signal that ended it
  bool timedOut = false;  // killed at the time limit
  bool outgrew = false;   // killed at the memory limit
  std::string output;     // standard output (OutputTo::File only)
  std::string errors;     // standard error: sanitizer reports land here
  long peakKiB = 0;       // peak resident memory of the program
};

// The program under test, as built.
const std::filesystem::path& ProgramPath();

// Runs the program once; a run past the time or the memory limit is killed
// and says so.
ProgramRun RunProgram(const ProgramSetup& setup);

// A fresh empty directory under /tmp (or parent), removed again by its destructor.
struct TemporaryDirectory {
  explicit TemporaryDirectory(const char* parent = "/tmp");
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  std::filesystem::path path;
};

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace quorvel::testing
