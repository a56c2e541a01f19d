// The whole dialogue on arbitrary bytes. Each input runs the program's entry,
// RunProgram, in a child process (it reads descriptor 0 and ends with _exit
// on a fatal error), with the bytes as standard input and standard output
// captured. The run must end by itself with status 0, or 1 and one complete
// fatal report at the very end, and write nothing but CR LF lines
// (tests/output_form.hpp); a signal, a hang or a sanitizer report fails.
//
// An input that begins with "#header\n" carries a header file too: the bytes
// up to the first byte 30 become quorvel.txt, the rest standard input.
//
// The child's coverage does not reach the fuzzer, so this target explores by
// mutation alone; the unit targets cover the parts in depth.
#include <sanitizer/common_interface_defs.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "evaluation/transit_state.hpp"
#include "output_form.hpp"

namespace {

constexpr std::string_view HeaderMark = "#header\n";
constexpr int SanitizerStatus = 86;  // a child that a sanitizer stopped

// The children's working directory, removed when the fuzzer exits. A plain
// array: the exit handler runs after static strings are gone.
char workDirectory[] = "/tmp/quorvel-fuzz-dialogue-XXXXXX";
char headerPath[sizeof workDirectory + 16] = "";

void MakeWorkDirectory() {
  if (headerPath[0] != '\0') return;
  if (mkdtemp(workDirectory) == nullptr) std::abort();
  std::snprintf(headerPath, sizeof headerPath, "%s/quorvel.txt", workDirectory);
  std::atexit([] {
    unlink(headerPath);
    rmdir(workDirectory);
  });
}

std::string ModuleName() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path);
  if (n <= 0) std::abort();
  const std::string full(path, static_cast<std::size_t>(n));
  return full.substr(full.rfind('/') + 1);
}

int MemoryFile(std::string_view data) {
  const int fd = memfd_create("dialogue-input", 0);
  if (fd < 0 || write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size()) ||
      lseek(fd, 0, SEEK_SET) != 0) {
    std::abort();
  }
  return fd;
}

[[noreturn]] void Fault(const std::string& what, const std::string& output) {
  std::fprintf(stderr, "dialogue: %s\n--- output (last 600 bytes):\n%s\n", what.c_str(),
               output.substr(output.size() > 600 ? output.size() - 600 : 0).c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(bytes), size);
  MakeWorkDirectory();
  unlink(headerPath);
  if (input.starts_with(HeaderMark)) {
    input.remove_prefix(HeaderMark.size());
    const std::size_t end = std::min(input.find('\x1e'), input.size());
    const int fd = open(headerPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || write(fd, input.data(), end) != static_cast<ssize_t>(end)) std::abort();
    close(fd);
    input.remove_prefix(std::min(end + 1, input.size()));
  }

  const int in = MemoryFile(input);
  int out[2];
  if (pipe(out) != 0) std::abort();
  const pid_t pid = fork();
  if (pid == 0) {
    __sanitizer_set_death_callback([] { _exit(SanitizerStatus); });
    signal(SIGALRM, SIG_DFL);  // not the fuzzer's: a hang ends the child by the signal
    alarm(20);
    if (dup2(in, 0) < 0 || dup2(out[1], 1) < 0 || chdir(workDirectory) != 0) _exit(127);
    close(out[0]);
    // The program ends at end of input with exit(0). The fuzzer's own exit
    // handler, inherited through fork, would take that for a crash: this one,
    // registered later, runs first and ends the child with the status meant.
    std::atexit([] { _exit(0); });
    quorvel::RunProgram();  // ends the process: status 0 at end of input, 1 on a fatal error
  }
  close(in);
  close(out[1]);
  std::string output;
  char chunk[65536];
  for (ssize_t n; (n = read(out[0], chunk, sizeof chunk)) != 0;) {
    if (n < 0 && errno == EINTR) continue;  // the fuzzer's timer signal
    if (n < 0) std::abort();
    output.append(chunk, static_cast<std::size_t>(n));
  }
  close(out[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) != pid) {
    if (errno != EINTR) std::abort();
  }

  if (WIFSIGNALED(status)) Fault("ended by signal " + std::to_string(WTERMSIG(status)), output);
  const int code = WEXITSTATUS(status);
  if (code == SanitizerStatus) Fault("a sanitizer stopped the run", output);
  static const std::string module = ModuleName();
  if (const std::string error = quorvel::testing::OutputFormError(output, code, module);
      !error.empty()) {
    Fault(error, output);
  }
  return 0;
}
