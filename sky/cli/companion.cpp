/*
 * Finds a helper program beside the running one, runs it with optional input, collects its output
 * and waits for its end. CompanionPath gets the folder and leaves the joining to CompanionBeside;
 * RunCompanion goes through pipes, spawn, input, output and wait in that order. The order matters:
 * the child's pipe ends must be closed here before reading, and the output drained before waiting,
 * or the two processes could wait on each other. System call failures that stop a run are told in
 * the result's problem text.
 */
#include "sky/cli/companion.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>

extern char** environ;

namespace quorvel::sky::cli {

namespace {

// Writes all of the text to the descriptor; false when the reader has gone.
bool WriteAll(int fd, std::string_view text) {
  std::size_t written = 0;
  // A pipe may take fewer bytes than offered, so each pass goes on from what is already written.
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads the companion's standard output and, when `errors` is open, its
// standard error, both to their ends and side by side: a companion that
// fills one pipe while quorvel-sky waits on the other would wait for ever.
void ReadBoth(int out, std::string& outText, int errors, std::string& errorsText) {
  pollfd open[2] = {{out, POLLIN, 0}, {errors, POLLIN, 0}};
  std::string* texts[2] = {&outText, &errorsText};
  char buffer[65536];
  // A descriptor of -1 counts as finished from the start, so the same loop serves runs with and
  // without captured errors.
  while (open[0].fd >= 0 || open[1].fd >= 0) {
    if (::poll(open, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (int k = 0; k < 2; ++k) {
      // Any event leads to a read, not POLLIN alone: when the writer closes an empty pipe, poll
      // may report only POLLHUP, and the read of 0 bytes is what marks the end.
      if (open[k].fd < 0 || open[k].revents == 0) continue;
      const ssize_t n = ::read(open[k].fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        open[k].fd = -1;  // poll passes over a negative descriptor
        continue;
      }
      texts[k]->append(buffer, static_cast<std::size_t>(n));
    }
  }
}

void Close(std::initializer_list<int> descriptors) {
  for (const int fd : descriptors) {
    if (fd >= 0) ::close(fd);
  }
}

}  // namespace

std::string CompanionBeside(std::string_view self, std::string_view name) {
  const std::size_t slash = self.rfind('/');
  if (self.empty() || self.front() != '/' || slash == std::string_view::npos) return "";
  return std::string(self.substr(0, slash + 1)) + std::string(name);
}

std::string CompanionPath(std::string_view name) {
  std::vector<char> self(4096);
  // readlink adds no terminating zero, so n bounds the text; on failure an empty path goes on,
  // which CompanionBeside answers with an empty string.
  const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
  return CompanionBeside(n > 0 ? std::string_view(self.data(), static_cast<std::size_t>(n)) : "",
                         name);
}

CompanionRun RunCompanion(const std::string& program, std::string_view name,
                          const std::vector<std::string>& arguments,
                          std::optional<std::string_view> input, bool captureErrors,
                          std::string_view hint) {
  CompanionRun run;
  int in[2] = {-1, -1};
  int out[2] = {-1, -1};
  int err[2] = {-1, -1};
  // O_CLOEXEC keeps these descriptors out of the started program; the copies that dup2 makes on 0,
  // 1 and 2 do not carry the flag and stay open.
  if ((input && ::pipe2(in, O_CLOEXEC) != 0) || ::pipe2(out, O_CLOEXEC) != 0 ||
      (captureErrors && ::pipe2(err, O_CLOEXEC) != 0)) {
    run.problem = "cannot start " + std::string(name) + ": " + std::strerror(errno);
    // Pipes that were not made still hold -1, which Close passes over.
    Close({in[0], in[1], out[0], out[1], err[0], err[1]});
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (input) {
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  if (captureErrors) posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  // The pointers lead into `words`, which must stay unchanged until posix_spawn has returned.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned =
      ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While this process held out[1] or err[1], ReadBoth would never see the end of the output;
  // while it held in[0], writing to a companion that has gone would not fail.
  Close({in[0], out[1], err[1]});
  // posix_spawn returns the error number itself, so the message is made from `spawned` and not
  // from errno.
  if (spawned != 0) {
    Close({in[1], out[0], err[0]});
    run.problem = "cannot start " + program + ": " + std::strerror(spawned) + std::string(hint);
    return run;
  }
  if (input) {
    // A companion that stops reading early must not end quorvel-sky by SIGPIPE.
    struct sigaction ignore {};
    // A signal's disposition belongs to the whole process, so the earlier one is kept and put back
    // after the write.
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &previous);
    // A write cut short is not reported: the output is still read and the exit status still taken.
    // Closing in[1] next gives the companion its end of input.
    WriteAll(in[1], *input);
    ::close(in[1]);
    ::sigaction(SIGPIPE, &previous, nullptr);
  }
  ReadBoth(out[0], run.out, err[0], run.err);
  Close({out[0], err[0]});
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      run.problem = std::string(name) + ": " + std::strerror(errno);
      return run;
    }
  }
  // WEXITSTATUS has a meaning only after a normal exit; after a signal, status keeps its initial
  // 1.
  if (WIFEXITED(status)) {
    run.status = WEXITSTATUS(status);
  } else {
    run.problem = std::string(name) + " stopped by signal " + std::to_string(WTERMSIG(status));
  }
  return run;
}

}  // namespace quorvel::sky::cli
