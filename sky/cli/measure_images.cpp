#include "sky/cli/measure_images.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <sstream>
#include <vector>

#include "sky/text/text.hpp"

extern char** environ;

namespace quorvel::sky::cli {

std::string MeasurerPath() {
  std::vector<char> self(4096);
  const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
  std::string folder = n > 0 ? std::string(self.data(), static_cast<std::size_t>(n)) : "";
  const std::size_t slash = folder.rfind('/');
  folder = slash == std::string::npos ? "/nonexistent" : folder.substr(0, slash);
  return folder + "/quorvel-sky-measure";
}

namespace {

void ReadAll(int fd, std::string& text) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

MeasurerRun RunMeasurer(const std::vector<std::string>& arguments) {
  MeasurerRun run;
  const std::string program = MeasurerPath();
  int out[2] = {-1, -1};
  int err[2] = {-1, -1};
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    run.problem = std::string("cannot start quorvel-sky-measure: ") + std::strerror(errno);
    for (const int fd : {out[0], out[1], err[0], err[1]}) {
      if (fd >= 0) ::close(fd);
    }
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned =
      ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  if (spawned != 0) {
    ::close(out[0]);
    ::close(err[0]);
    run.problem = "cannot start " + program + ": " + std::strerror(spawned) +
                  " (it is installed beside quorvel-sky)";
    return run;
  }
  // Its standard error is one line: the pipe holds it while the output is read.
  ReadAll(out[0], run.out);
  ::close(out[0]);
  std::string said;
  ReadAll(err[0], said);
  ::close(err[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      run.problem = std::string("quorvel-sky-measure: ") + std::strerror(errno);
      return run;
    }
  }
  const std::string prefix = "quorvel-sky-measure: ";
  if (said.compare(0, prefix.size(), prefix) == 0) said.erase(0, prefix.size());
  const std::size_t end = said.find('\n');
  if (end != std::string::npos) said.resize(end);
  if (WIFEXITED(status)) {
    run.status = WEXITSTATUS(status);
    run.problem = said;
  } else {
    run.status = 1;
    run.problem = "quorvel-sky-measure stopped by signal " + std::to_string(WTERMSIG(status));
  }
  return run;
}

ImageTime ReadImageTime(const std::string& image) {
  ImageTime time;
  const MeasurerRun run = RunMeasurer({"header", image});
  if (run.status != 0) {
    time.problem = run.problem.empty() ? image + ": cannot be read" : run.problem;
    return time;
  }
  std::istringstream line(run.out);
  line >> time.width >> time.height >> time.source;
  std::getline(line, time.taken);
  while (!time.taken.empty() && (time.taken.front() == ' ')) time.taken.erase(0, 1);
  while (!time.taken.empty() && (time.taken.back() == '\n' || time.taken.back() == ' ')) {
    time.taken.pop_back();
  }
  if (!line && !line.eof()) {
    time.problem = image + ": quorvel-sky-measure answered what quorvel-sky cannot read";
    return time;
  }
  if (time.source == "-") time.source.clear();
  time.ok = true;
  return time;
}

std::optional<std::map<std::string, double>> MeasuredValues(const std::string& text) {
  std::map<std::string, double> values;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) return std::nullopt;
    const std::optional<double> value = ParseDecimal(line.substr(equals + 1));
    if (!value) return std::nullopt;
    values[line.substr(0, equals)] = *value;
  }
  return values;
}

std::optional<TakenAt> ParseTaken(const std::string& text) {
  if (text.size() < 10) return std::nullopt;
  std::string date = text.substr(0, 10);
  if (date[4] == ':' && date[7] == ':') {
    date[4] = '-';
    date[7] = '-';
  }
  const std::optional<CalendarDate> day = ParseDate(date);
  if (!day) return std::nullopt;
  if (text.size() == 10) return TakenAt{*day, 0};
  if (text[10] != 'T' && text[10] != ' ') return std::nullopt;
  std::string clock = text.substr(11);
  if (!clock.empty() && clock.back() == 'Z') clock.pop_back();
  const std::optional<double> seconds = ParseTime(clock);
  if (!seconds || *seconds >= 86400) return std::nullopt;
  return TakenAt{*day, *seconds};
}

std::optional<double> ParseCameraOffset(const std::string& text) {
  if (text.empty()) return std::nullopt;
  double sign = 1;
  std::string rest = text;
  if (rest[0] == '+' || rest[0] == '-') {
    sign = rest[0] == '-' ? -1 : 1;
    rest.erase(0, 1);
  }
  std::optional<double> seconds;
  if (rest.find(':') != std::string::npos) {
    seconds = ParseTime(rest);
  } else {
    seconds = ParseDecimal(rest);
    if (seconds && *seconds < 0) seconds.reset();
  }
  if (!seconds || !(*seconds <= 86400)) return std::nullopt;
  return sign * *seconds;
}

}  // namespace quorvel::sky::cli
