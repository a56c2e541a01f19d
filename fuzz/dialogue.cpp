// The whole dialogue on arbitrary bytes, in the fuzzer's own process: each
// input runs the program's entry, RunProgram, under RunInProcess, with the
// bytes as standard input and standard output captured in a memory file. The
// run ends where the program would end its process (the end of the input,
// status 0; a fatal report, status 1), and control comes back here. It must
// write nothing but CR LF lines, and with status 1 one complete fatal report
// at the very end (tests/output_form.hpp); a crash, a hang (the fuzzer's
// -timeout) or a sanitizer report fails. In-process, the fuzzer sees the
// dialogue's coverage and runs thousands of inputs a second, so long lines and
// many passes are reached.
//
// An input that begins with "#header\n" carries a header file too: the bytes
// up to the first byte 30 become quorvel.txt, the rest standard input.
//
// The runs share the process: an allocation left behind by a run (the stack
// of a run is abandoned when it ends) shows as a leak, and state kept from one
// run to the next as output that depends on the order of the inputs.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "console/fatal.hpp"
#include "console/output.hpp"
#include "evaluation/transit_state.hpp"
#include "output_form.hpp"

namespace {

constexpr std::string_view HeaderMark = "#header\n";

// The runs' working directory, removed when the fuzzer exits. A plain array:
// the exit handler runs after static strings are gone.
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
  const int fd = memfd_create("dialogue", 0);
  if (fd < 0 || write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size()) ||
      lseek(fd, 0, SEEK_SET) != 0) {
    std::abort();
  }
  return fd;
}

std::string ReadAll(int fd) {
  if (lseek(fd, 0, SEEK_SET) != 0) std::abort();
  std::string bytes;
  char chunk[65536];
  for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) std::abort();
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  return bytes;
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

  // Standard input and the working directory are the program's for the run;
  // the fuzzer's own are put back afterwards.
  static const int fuzzerInput = dup(STDIN_FILENO);
  static const int fuzzerDirectory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int in = MemoryFile(input);
  const int out = MemoryFile({});
  if (fuzzerInput < 0 || fuzzerDirectory < 0 || dup2(in, STDIN_FILENO) < 0 ||
      chdir(workDirectory) != 0) {
    std::abort();
  }
  close(in);
  quorvel::SetOutputDescriptor(out);

  const int status = quorvel::RunInProcess(quorvel::RunProgram);

  quorvel::SetOutputDescriptor(STDOUT_FILENO);
  if (dup2(fuzzerInput, STDIN_FILENO) < 0 || fchdir(fuzzerDirectory) != 0) std::abort();
  const std::string output = ReadAll(out);
  close(out);

  static const std::string module = ModuleName();
  if (const std::string error = quorvel::testing::OutputFormError(output, status, module);
      !error.empty()) {
    Fault(error, output);
  }
  return 0;
}
