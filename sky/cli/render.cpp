#include "sky/cli/render.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace quorvel::sky::cli {

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return lower;
}

}  // namespace

std::optional<PictureFormat> FormatOfName(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) {
    return std::nullopt;
  }
  return FormatNamed(Lower(path.substr(dot + 1)));
}

std::optional<PictureFormat> FormatNamed(std::string_view name) {
  if (name == "svg") return PictureFormat::Svg;
  if (name == "png") return PictureFormat::Png;
  if (name == "pdf") return PictureFormat::Pdf;
  return std::nullopt;
}

std::string RendererBeside(std::string_view self) {
  const std::size_t slash = self.rfind('/');
  if (self.empty() || self.front() != '/' || slash == std::string_view::npos) return "";
  return std::string(self.substr(0, slash)) + "/quorvel-sky-render";
}

std::string RendererPath() {
  if (const char* path = std::getenv("QUORVEL_SKY_RENDER"); path != nullptr && *path != '\0') {
    return path;
  }
  std::vector<char> self(4096);
  const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
  return RendererBeside(n > 0 ? std::string_view(self.data(), static_cast<std::size_t>(n)) : "");
}

namespace {

// Writes all of the text to the descriptor; false when the reader has gone.
bool WriteAll(int fd, std::string_view text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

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

RenderResult RenderPicture(std::string_view svg, PictureFormat format, std::string& picture) {
  RenderResult result;
  result.status = 1;
  const std::string program = RendererPath();
  if (program.empty()) {
    result.problem =
        "cannot start quorvel-sky-render: quorvel-sky's own folder cannot be known "
        "(/proc/self/exe is unreadable), and the working directory is never searched; "
        "QUORVEL_SKY_RENDER names the renderer";
    return result;
  }
  int in[2] = {-1, -1};
  int out[2] = {-1, -1};
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
    result.problem = std::string("cannot start quorvel-sky-render: ") + std::strerror(errno);
    for (const int fd : {in[0], in[1], out[0], out[1]}) {
      if (fd >= 0) ::close(fd);
    }
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  std::string formatName = format == PictureFormat::Pdf ? "pdf" : "png";
  // Always to standard output, which quorvel-sky alone moves into place: a
  // renderer outliving quorvel-sky (ended by a signal) has nothing to write
  // but a pipe whose reader has gone.
  std::string target = "-";
  std::string name = program;
  std::vector<char*> argv = {name.data(), formatName.data(), target.data(), nullptr};
  pid_t child = 0;
  const int spawned =
      ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(in[1]);
    ::close(out[0]);
    result.problem = "cannot start " + program + ": " + std::strerror(spawned) +
                     " (it is installed beside quorvel-sky; QUORVEL_SKY_RENDER names another)";
    return result;
  }
  // A renderer that stops reading early must not end quorvel-sky by SIGPIPE.
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &previous);
  // The renderer reads all of its input before it writes: no deadlock.
  WriteAll(in[1], svg);
  ::close(in[1]);
  ::sigaction(SIGPIPE, &previous, nullptr);
  ReadAll(out[0], picture);
  ::close(out[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      result.problem = std::string("quorvel-sky-render: ") + std::strerror(errno);
      return result;
    }
  }
  if (WIFEXITED(status)) {
    result.status = WEXITSTATUS(status);
    if (result.status == 0 && picture.empty()) {
      result.status = 1;
      result.problem = "quorvel-sky-render ended without a picture";
    }
  } else {
    result.problem = "quorvel-sky-render stopped by signal " + std::to_string(WTERMSIG(status));
  }
  return result;
}

}  // namespace quorvel::sky::cli
