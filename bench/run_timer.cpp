// Times whole runs of programs: each program is started RUNS times, taking
// turns so that a change in the machine's load hits all of them alike, with
// standard input from a file and standard output to /dev/null. Prints, per
// program, the median and the fastest wall-clock time of one run in seconds.
// A run that does not end with status 0 ends the measurement with status 1.
//
// usage: run_timer RUNS INPUT PROGRAM...
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One run of program; returns its wall-clock time, or a negative number when
// it could not be started or did not end with status 0.
double TimeOneRun(const char* program, const char* input) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input, O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>(program), nullptr};
  const double start = Now();
  pid_t pid = 0;
  const int error = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return -1.0;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1.0;
  const double elapsed = Now() - start;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed : -1.0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: run_timer RUNS INPUT PROGRAM...\n");
    return 2;
  }
  const long runs = std::strtol(argv[1], nullptr, 10);
  const char* input = argv[2];
  const int programs = argc - 3;
  if (runs < 1) return 2;
  std::vector<std::vector<double>> times(static_cast<std::size_t>(programs));
  for (long r = 0; r < runs; ++r) {
    for (int p = 0; p < programs; ++p) {
      const double t = TimeOneRun(argv[3 + p], input);
      if (t < 0) {
        std::fprintf(stderr, "run_timer: %s failed on %s\n", argv[3 + p], input);
        return 1;
      }
      times[static_cast<std::size_t>(p)].push_back(t);
    }
  }
  for (int p = 0; p < programs; ++p) {
    auto& t = times[static_cast<std::size_t>(p)];
    std::sort(t.begin(), t.end());
    std::printf("%s %.9f %.9f\n", argv[3 + p], t[t.size() / 2], t.front());
  }
  return 0;
}
