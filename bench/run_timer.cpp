// Times whole runs of programs: each program is started RUNS times, taking
// turns so that a change in the machine's load hits all of them alike, with
// standard input from a file and standard output to /dev/null. Prints, per
// command, the median and the fastest wall-clock time of one run in seconds,
// then the command.
// A run that does not end with status 0 ends the measurement with status 1.
//
// usage: run_timer RUNS INPUT COMMAND...
// A COMMAND is a program and its arguments separated by blanks. One that
// starts with "|" writes into a pipe that cat(1) empties to /dev/null, as in
// `program < INPUT | cat > /dev/null`; the run lasts until both have ended.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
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

bool Succeeded(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One run of command; returns its wall-clock time, or a negative number when
// it could not be started or did not end with status 0.
double TimeOneRun(const std::string& command, const char* input) {
  const bool piped = !command.empty() && command.front() == '|';
  std::istringstream words(piped ? command.substr(1) : command);
  std::vector<std::string> args;
  for (std::string word; words >> word;) args.push_back(word);
  if (args.empty()) return -1.0;
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int pipeEnds[2] = {-1, -1};
  if (piped && pipe(pipeEnds) != 0) return -1.0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input, O_RDONLY, 0);
  if (piped) {
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_t catActions;
  posix_spawn_file_actions_init(&catActions);
  if (piped) {
    posix_spawn_file_actions_adddup2(&catActions, pipeEnds[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&catActions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&catActions, pipeEnds[1]);
    posix_spawn_file_actions_addopen(&catActions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  char catName[] = "cat";
  char* catArgv[] = {catName, nullptr};

  const double start = Now();
  pid_t pid = 0;
  pid_t catPid = 0;
  int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  if (error == 0 && piped) {
    error = posix_spawnp(&catPid, "cat", &catActions, nullptr, catArgv, environ);
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawn_file_actions_destroy(&catActions);
  if (piped) {
    close(pipeEnds[0]);
    close(pipeEnds[1]);
  }
  if (error != 0) return -1.0;
  const bool ok = Succeeded(pid) && (!piped || Succeeded(catPid));
  const double elapsed = Now() - start;
  return ok ? elapsed : -1.0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: run_timer RUNS INPUT COMMAND...\n");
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
    std::printf("%.9f %.9f %s\n", t[t.size() / 2], t.front(), argv[3 + p]);
  }
  return 0;
}
