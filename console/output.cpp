#include "console/output.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <unistd.h>

#include "console/fatal.hpp"

namespace quorvel {
namespace {

constexpr std::size_t BufferSize = std::size_t{64} * 1024;

// Static storage: the fatal-error signal handler reads it, so it must never move.
char buffer[BufferSize];
std::size_t used = 0;
int outputFd = STDOUT_FILENO;
WriteFunction writeFunction = ::write;

int WriteAll(const char* data, std::size_t size) noexcept {
  return WriteAllTo(outputFd, data, size);
}

void WriteOrFail(const char* data, std::size_t size) {
  if (const int error = WriteAll(data, size); error != 0) FatalIoError(error);
}

}  // namespace

void FlushOutput() {
  if (used == 0) return;
  // Empty the buffer first: the fatal report must not try to write it again.
  const std::size_t size = used;
  used = 0;
  WriteOrFail(buffer, size);
}

void Write(std::string_view text) {
  // An empty view may have no data pointer at all (WriteLine's default), and
  // memcpy must never be given a null pointer, not even for zero bytes.
  if (text.empty()) return;
  if (text.size() > BufferSize - used) {
    FlushOutput();
    if (text.size() >= BufferSize) {
      WriteOrFail(text.data(), text.size());
      return;
    }
  }
  std::memcpy(buffer + used, text.data(), text.size());
  used += text.size();
}

void Write(char c) {
  if (used == BufferSize) FlushOutput();
  buffer[used++] = c;
}

void WriteRepeated(char c, std::size_t count) {
  while (count > 0) {
    if (used == BufferSize) FlushOutput();
    const std::size_t n = std::min(count, BufferSize - used);
    std::memset(buffer + used, c, n);
    used += n;
    count -= n;
  }
}

void WriteLine(std::string_view text) {
  // The line and its end in one piece of the buffer, as a rule.
  const std::size_t size = text.size() + LineEnd.size();
  if (size > OutputSpaceMax) {
    Write(text);
    Write(LineEnd);
    return;
  }
  char* out = OutputSpace(size);
  out = PutText(out, text);
  PutText(out, LineEnd);
  CommitOutput(size);
}

static_assert(OutputSpaceMax <= BufferSize);

char* OutputSpace(std::size_t n) {
  if (n > BufferSize - used) FlushOutput();
  return buffer + used;
}

void CommitOutput(std::size_t n) noexcept {
  used += n;
}

void WritePendingOutputRaw() noexcept {
  const std::size_t size = used;
  used = 0;
  static_cast<void>(WriteAll(buffer, size));
}

void SetOutputDescriptor(int fd) noexcept {
  outputFd = fd;
}

int OutputDescriptor() noexcept {
  return outputFd;
}

bool AwaitDescriptor(int fd, bool forWriting) noexcept {
  pollfd watched{fd, static_cast<short>(forWriting ? POLLOUT : POLLIN), 0};
  for (;;) {
    if (::poll(&watched, 1, -1) >= 0) return true;  // ready, or an error the next call reports
    if (errno != EINTR) return false;
  }
}

int WriteAllTo(int fd, const char* data, std::size_t size) noexcept {
  while (size > 0) {
    const ssize_t n = writeFunction(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN && AwaitDescriptor(fd, true)) continue;
      return errno;
    }
    if (n == 0) return EIO;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

void SetWriteFunction(WriteFunction write) noexcept {
  writeFunction = write;
}

}  // namespace quorvel
