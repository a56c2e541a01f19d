/*
 * Starts a program in a child process, watches it until it ends and collects what it wrote. The
 * child points its standard streams at files, sets its limits and replaces itself with the
 * program, while the parent polls for its end and for the time and memory limits. Output passes
 * through files in a temporary directory and is read only after the child has been reaped, so a
 * long output can't block the program on a full pipe.
 */
#include "program_run.hpp"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvel::testing {

namespace fs = std::filesystem;

const fs::path& ProgramPath() {
  static const fs::path path = QUORVEL_PROGRAM;
  return path;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

namespace {

// Resident memory of a running process; 0 when it cannot be told.
long ResidentKiB(pid_t pid) {
  // The second field counts pages, not bytes: 300 resident pages of 4096 bytes give 1200 KiB.
  std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
  long sizePages = 0;
  long residentPages = 0;
  statm >> sizePages >> residentPages;
  return residentPages * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace

TemporaryDirectory::TemporaryDirectory(const char* parent) {
  std::string pattern = std::string(parent) + "/quorvel-test-XXXXXX";
  // mkdtemp overwrites the X's in place, so pattern holds the real name only after this call.
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  path = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
  // With an error_code a failed removal is dropped instead of thrown, as a throw from a destructor
  // would end the test runner.
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

ProgramRun RunProgram(const ProgramSetup& setup) {
  // Kept beside the working directory, not in it: the program looks there.
  TemporaryDirectory captured;
  const fs::path outputFile = captured.path / "stdout";
  const fs::path errorFile = captured.path / "stderr";

  int closedPipe[2] = {-1, -1};
  if (setup.outputTo == OutputTo::ClosedPipe) {
    if (::pipe(closedPipe) != 0) std::abort();
    ::close(closedPipe[0]);
  }

  // Made before the fork: the child only calls what is safe there.
  const fs::path& program = setup.program.empty() ? ProgramPath() : setup.program;
  // argv only points into name and setup.arguments, so both must stay alive and unchanged until
  // execv.
  const std::string name = program.filename().string();
  std::vector<char*> argv{const_cast<char*>(name.c_str())};
  for (const std::string& argument : setup.arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(setup.inputPath.c_str(), O_RDONLY);
    int out = -1;
    switch (setup.outputTo) {
      case OutputTo::File:
        out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        break;
      case OutputTo::Path: out = open(setup.outputPath.c_str(), O_WRONLY); break;
      case OutputTo::ClosedPipe: out = closedPipe[1]; break;
    }
    const int err = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Any setup step that fails ends the child with 127, which the caller sees as status 127.
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
        chdir(setup.workDir.c_str()) != 0) {
      _exit(127);
    }
    // The test runner's own disposition must not decide the outcome: the
    // program is started as from a shell, with SIGPIPE at its default.
    signal(SIGPIPE, SIG_DFL);
    // An ignored signal stays ignored across execv. At its default, a write past the file size
    // limit ends the program by SIGXFSZ.
    signal(SIGXFSZ, SIG_DFL);
    if (setup.addressSpaceKiB != 0) {
      const auto bytes = static_cast<rlim_t>(setup.addressSpaceKiB) * 1024;
      const rlimit limit{bytes, bytes};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
    }
    if (setup.fileSizeBytes != 0) {
      const auto bytes = static_cast<rlim_t>(setup.fileSizeBytes);
      const rlimit limit{bytes, bytes};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
    }
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  if (closedPipe[1] >= 0) ::close(closedPipe[1]);

  ProgramRun run;
  int status = 0;
  rusage usage{};
  const auto deadline = std::chrono::steady_clock::now() + setup.timeLimit;
  for (;;) {
    // WNOHANG returns 0 while the child still runs; an interrupted call is simply polled again.
    const pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) std::abort();
    run.timedOut = std::chrono::steady_clock::now() > deadline;
    run.outgrew = ResidentKiB(pid) > setup.memoryLimitKiB;
    if (run.timedOut || run.outgrew) {
      kill(pid, SIGKILL);
      // This wait blocks until the killed child is reaped, which leaves no zombie and fills status
      // and usage.
      wait4(pid, &status, 0, &usage);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // An exit with 1 gives 1; a kill by SIGKILL gives -9.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  run.peakKiB = usage.ru_maxrss;
  if (setup.outputTo == OutputTo::File) run.output = ReadFile(outputFile);
  run.errors = ReadFile(errorFile);
  return run;
}

}  // namespace quorvel::testing
