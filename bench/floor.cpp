// The floor a dialogue program cannot go below: it reads standard input line by
// line and writes, for each line, as many bytes as quorvel writes per line of
// the same log, and does nothing else (no prompts chosen, no numbers read or
// formatted). As quorvel does, it reads in blocks of 64 KiB, finds each line in
// the block, collects its output in a buffer of 64 KiB and writes the buffer
// out when it is full and before each read. bench/run.sh gives it quorvel's
// output size per line (the total spread over the lines: the same bytes in
// all) and measures both programs on the same log in the same run.
//
// usage: floor_program BYTES_PER_LINE [REMAINDER]
//   REMAINDER bytes more are written at the end, so that the total is
//   quorvel's exactly.
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace {

constexpr std::size_t BlockSize = std::size_t{64} * 1024;
char input[BlockSize];
char output[BlockSize];
std::size_t used = 0;

// What is written: a pass of quorvel's results, over and over.
constexpr char Pattern[] =
    "Results:\r\n========\r\n                             Parallactic displacement beta : "
    " 34.8\"\r\n                Linear distance of the two observers Delta :  1.60 RE\r\n"
    "                           Projected distance Delta*sin(w) :  1.60 RE\r\n\r\n";
char text[BlockSize];

void Flush() {
  for (std::size_t done = 0; done < used;) {
    const ssize_t n = ::write(STDOUT_FILENO, output + done, used - done);
    if (n <= 0) std::exit(1);
    done += static_cast<std::size_t>(n);
  }
  used = 0;
}

void Put(std::size_t size) {
  while (size > 0) {
    if (used == BlockSize) Flush();
    const std::size_t n = size < BlockSize - used ? size : BlockSize - used;
    std::memcpy(output + used, text, n);
    used += n;
    size -= n;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const auto perLine = static_cast<std::size_t>(std::strtoul(argv[1], nullptr, 10));
  const auto remainder =
      argc > 2 ? static_cast<std::size_t>(std::strtoul(argv[2], nullptr, 10)) : 0;
  if (perLine > BlockSize) return 2;
  for (std::size_t i = 0; i < BlockSize; ++i) text[i] = Pattern[i % (sizeof Pattern - 1)];

  std::size_t begin = 0;
  std::size_t end = 0;
  for (;;) {
    if (begin == end) {
      Flush();
      const ssize_t n = ::read(STDIN_FILENO, input, BlockSize);
      if (n < 0) return 1;
      if (n == 0) break;
      begin = 0;
      end = static_cast<std::size_t>(n);
    }
    // The line's end in this block; a line across two blocks is counted once,
    // where it ends.
    const void* lf = std::memchr(input + begin, '\n', end - begin);
    if (lf == nullptr) {
      begin = end;
      continue;
    }
    begin = static_cast<std::size_t>(static_cast<const char*>(lf) - input) + 1;
    Put(perLine);
  }
  Put(remainder);
  Flush();
  return 0;
}
