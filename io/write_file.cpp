#include "io/write_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>
#include <vector>

namespace quorvel::sky::cli {

namespace {

// As many links as the kernel itself follows for one path.
constexpr int MostLinks = 40;

// Signals that end a process by default and can be caught: each removes the
// temporary file first.
constexpr int EndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,   SIGALRM,
                                 SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF};
// Signals that would end the process in the middle of a write, where an error
// from write(2) lets it clean up and say why: a file-size limit, and a FIFO
// whose reader has gone.
constexpr int WriteSignals[] = {SIGXFSZ, SIGPIPE};

// The temporary file the handler removes, while there is one. A pointer is
// read and written whole, so the handler sees either nothing or a name.
std::atomic<const char*> removeOnSignal{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free);

extern "C" void RemoveAndEnd(int signal) {
  const char* const name = removeOnSignal.load();
  if (name != nullptr) ::unlink(name);
  // The handler was reset to the default on entry (SA_RESETHAND): the signal,
  // raised again, ends the process once this returns.
  ::raise(signal);
}

// For the life of one write: the write signals ignored, and the ending
// signals caught where they had their default action (one ignored, as under
// nohup, stays ignored).
class SignalGuard {
 public:
  SignalGuard() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    for (std::size_t i = 0; i < std::size(WriteSignals); ++i) {
      ::sigaction(WriteSignals[i], &ignore, &writeBefore_[i]);
    }
  }
  SignalGuard(const SignalGuard&) = delete;
  SignalGuard& operator=(const SignalGuard&) = delete;

  // Catches the ending signals; called before a temporary file is made.
  void CatchEndings() {
    struct sigaction caught {};
    caught.sa_handler = RemoveAndEnd;
    sigfillset(&caught.sa_mask);
    caught.sa_flags = static_cast<int>(SA_RESETHAND);
    for (std::size_t i = 0; i < std::size(EndingSignals); ++i) {
      ::sigaction(EndingSignals[i], nullptr, &endingBefore_[i]);
      if (endingBefore_[i].sa_handler != SIG_DFL) continue;
      ::sigaction(EndingSignals[i], &caught, nullptr);
      caught_[i] = true;
    }
  }

  ~SignalGuard() {
    for (std::size_t i = 0; i < std::size(EndingSignals); ++i) {
      if (caught_[i]) ::sigaction(EndingSignals[i], &endingBefore_[i], nullptr);
    }
    for (std::size_t i = 0; i < std::size(WriteSignals); ++i) {
      ::sigaction(WriteSignals[i], &writeBefore_[i], nullptr);
    }
  }

 private:
  struct sigaction writeBefore_[std::size(WriteSignals)]{};
  struct sigaction endingBefore_[std::size(EndingSignals)]{};
  bool caught_[std::size(EndingSignals)] = {};
};

// The ending signals held back while the handler's name and the file it
// names change together.
class EndingsHeld {
 public:
  EndingsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int s : EndingSignals) sigaddset(&held, s);
    ::sigprocmask(SIG_BLOCK, &held, &before_);
  }
  EndingsHeld(const EndingsHeld&) = delete;
  EndingsHeld& operator=(const EndingsHeld&) = delete;
  ~EndingsHeld() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }

 private:
  sigset_t before_{};
};

// Writes all of text; returns 0 or the error.
int WriteAll(int fd, std::string_view text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    written += static_cast<std::size_t>(n);
  }
  return 0;
}

// The path with its symbolic links followed to the last one's target (which
// need not exist), or nothing with errno set (ELOOP for too many links).
bool FollowLinks(std::string& path) {
  for (int links = 0; links <= MostLinks; ++links) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return errno == ENOENT;
    if (!S_ISLNK(status.st_mode)) return true;
    std::vector<char> target(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) +
                             1);
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return false;
    const std::string_view named(target.data(), static_cast<std::size_t>(n));
    if (static_cast<std::size_t>(n) == target.size()) {
      errno = ENAMETOOLONG;  // the link grew while being read
      return false;
    }
    if (!named.empty() && named.front() == '/') {
      path = named;
    } else {
      const std::size_t slash = path.rfind('/');
      path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)).append(named);
    }
  }
  errno = ELOOP;
  return false;
}

bool SameFile(const struct stat& a, int fd) {
  struct stat b {};
  return ::fstat(fd, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether this user could open the existing file for writing, as the
// shell's > would: a file they may not write (another's, or their own
// read-only one) is not replaced behind their back because its folder lets
// them. Sets errno when not.
bool MayWrite(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

std::string Problem(int error) {
  return std::strerror(error);
}

}  // namespace

std::string RefusedOutput(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return "";
  if (S_ISDIR(status.st_mode)) return Problem(EISDIR);
  if (!S_ISREG(status.st_mode)) return "";
  std::string target = path;
  if (FollowLinks(target) && !MayWrite(target)) return Problem(errno);
  return "";
}

std::string WriteWholeFile(const std::string& path, std::string_view text) {
  SignalGuard guard;
  // What the path names in the end, through every link, the kernel's own
  // (/dev/stdout is a link to /proc/self/fd/1, which names a pipe, say).
  struct stat status {};
  bool exists = ::stat(path.c_str(), &status) == 0;
  if (!exists && errno != ENOENT) return Problem(errno);
  if (exists && S_ISDIR(status.st_mode)) return Problem(EISDIR);
  if (exists && !S_ISREG(status.st_mode)) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return Problem(errno);
    int error = WriteAll(fd, text);
    if (::close(fd) != 0 && error == 0) error = errno;
    return error == 0 ? "" : Problem(error);
  }
  if (exists) {
    for (const int stream : {STDOUT_FILENO, STDERR_FILENO}) {
      if (!SameFile(status, stream)) continue;
      const int error = WriteAll(stream, text);
      return error == 0 ? "" : Problem(error);
    }
  }
  // A regular file, or none yet: replaced (or made) where the last link
  // points, so that the links stay.
  std::string target = path;
  if (!FollowLinks(target)) return Problem(errno);
  exists = ::stat(target.c_str(), &status) == 0;
  if (exists && !MayWrite(target)) return Problem(errno);

  // Beside the file, so that the rename stays within one file system, under
  // a short name of its own, so that a name of 255 bytes (the longest a
  // folder holds) still leaves room; the process id keeps two runs apart,
  // O_EXCL a stale file from being reused.
  const std::size_t slash = target.rfind('/');
  const std::string temporary = (slash == std::string::npos ? "" : target.substr(0, slash + 1)) +
                                ".quorvel-" + std::to_string(::getpid()) + ".tmp";
  guard.CatchEndings();
  int fd = -1;
  {
    const EndingsHeld held;
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return Problem(errno);
    removeOnSignal.store(temporary.c_str());
  }
  int error = WriteAll(fd, text);
  if (error == 0 && exists) {
    // The old file's owner and group where allowed (a user may not give a
    // file away), then its mode, which a change of owner may have cleared.
    if (::fchown(fd, status.st_uid, status.st_gid) != 0 &&
        ::fchown(fd, static_cast<uid_t>(-1), status.st_gid) != 0) {
      // Neither: the file becomes the user's own, as any file they make.
    }
    if (::fchmod(fd, status.st_mode & 07777) != 0) error = errno;
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  const EndingsHeld held;
  if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(temporary.c_str());
  removeOnSignal.store(nullptr);
  return error == 0 ? "" : Problem(error);
}

std::string OutputProblem() {
  std::string message = "cannot write standard output";
  if (errno != 0) message.append(": ").append(std::strerror(errno));
  return message;
}

}  // namespace quorvel::sky::cli
