// The line reader fed in chunks of random sizes must give the same lines as
// when it reads everything at once, and both the lines an independent reading
// of the rules gives:
//   a line ends at LF; every CR is dropped; byte 26 or the end of the data ends
//   the input; a last line without LF counts when it holds any byte.
// The chunks are the messages of a SOCK_SEQPACKET socket pair, which a read
// returns one at a time, whatever their sizes; a second thread sends them.
//
// Input: the first byte sets the largest chunk (1 to 64 bytes) and seeds the
// chunk sizes; the rest is the data.
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include "console/line_reader.hpp"

namespace {

std::vector<std::string> ReferenceLines(std::string_view data) {
  std::vector<std::string> lines;
  std::string line;
  bool holdsBytes = false;
  for (const char c : data) {
    if (c == quorvel::EndOfInputMark) break;
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
      holdsBytes = false;
      continue;
    }
    holdsBytes = true;
    if (c != '\r') line.push_back(c);
  }
  if (holdsBytes) lines.push_back(line);
  return lines;
}

// Every line until the reader says the input has ended; it must go on saying so.
std::vector<std::string> ReadAll(int fd, std::size_t blockSize) {
  quorvel::LineReader reader;
  quorvel::OpenLineReader(reader, fd, /*flushOutputBeforeRead=*/false, blockSize);
  std::vector<std::string> lines;
  std::string_view line;
  while (quorvel::ReadLine(reader, line)) lines.emplace_back(line);
  if (quorvel::ReadLine(reader, line) || !quorvel::AtEnd(reader)) std::abort();
  return lines;
}

// As the banner reads: a line whenever AtEnd says there is more.
std::vector<std::string> ReadWhileNotAtEnd(int fd, std::size_t blockSize) {
  quorvel::LineReader reader;
  quorvel::OpenLineReader(reader, fd, /*flushOutputBeforeRead=*/false, blockSize);
  std::vector<std::string> lines;
  std::string_view line;
  while (!quorvel::AtEnd(reader)) {
    if (!quorvel::ReadLine(reader, line)) std::abort();  // more was promised
    lines.emplace_back(line);
  }
  return lines;
}

int MemoryFile(std::string_view data) {
  const int fd = memfd_create("line-reader-input", 0);
  if (fd < 0 || write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size()) ||
      lseek(fd, 0, SEEK_SET) != 0) {
    std::abort();
  }
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t largestChunk = 1 + bytes[0] % 64;
  const std::string_view data(reinterpret_cast<const char*>(bytes + 1), size - 1);
  const std::vector<std::string> want = ReferenceLines(data);

  const int whole = MemoryFile(data);
  if (ReadAll(whole, quorvel::DefaultBlockSize) != want) std::abort();
  lseek(whole, 0, SEEK_SET);
  if (ReadWhileNotAtEnd(whole, quorvel::DefaultBlockSize) != want) std::abort();
  close(whole);

  int pair[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair) != 0) std::abort();
  std::thread sender([&] {
    std::minstd_rand random(bytes[0]);
    for (std::size_t at = 0; at < data.size();) {
      // An empty message would read as the end of the data: sizes start at 1.
      const std::size_t chunk =
          std::min<std::size_t>(1 + random() % largestChunk, data.size() - at);
      // Fails once the reader has stopped (byte 26 ends the input early); a
      // lost chunk that the reader still wanted shows as different lines.
      if (send(pair[1], data.data() + at, chunk, MSG_NOSIGNAL) != static_cast<ssize_t>(chunk)) {
        break;
      }
      at += chunk;
    }
    shutdown(pair[1], SHUT_WR);
  });
  const std::vector<std::string> chunked = ReadAll(pair[0], largestChunk);
  shutdown(pair[0], SHUT_RD);  // a sender still sending gives up
  sender.join();
  close(pair[0]);
  close(pair[1]);
  if (chunked != want) std::abort();
  return 0;
}
