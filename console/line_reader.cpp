#include "console/line_reader.hpp"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <unistd.h>

#include "console/fatal.hpp"
#include "console/output.hpp"

namespace quorvel {
namespace {

// Refills the block when it is used up. Returns false at the end of the data.
bool Fill(LineReader& reader) {
  if (reader.begin < reader.end) return true;
  if (reader.physicalEnd) return false;
  if (reader.flushOutputBeforeRead) FlushOutput();
  for (;;) {
    const ssize_t n = ::read(reader.fd, reader.block.get(), reader.blockSize);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Input left non-blocking by another program: wait for it, as a
      // blocking read would.
      if (errno == EAGAIN && AwaitDescriptor(reader.fd, false)) continue;
      FatalIoError(errno);
    }
    reader.begin = 0;
    reader.end = static_cast<std::size_t>(n);
    if (n == 0) reader.physicalEnd = true;
    return n > 0;
  }
}

void AppendWithoutCr(std::string& out, const char* data, std::size_t size) {
  const char* const stop = data + size;
  while (data < stop) {
    const char* cr =
        static_cast<const char*>(std::memchr(data, '\r', static_cast<std::size_t>(stop - data)));
    const char* segmentEnd = cr != nullptr ? cr : stop;
    out.append(data, static_cast<std::size_t>(segmentEnd - data));
    data = cr != nullptr ? cr + 1 : stop;
  }
}

// The index of the first byte below 32 (LF, CR, the end mark and the other
// control characters) in data[0, size), or size when there is none. Eight
// bytes at a time: subtracting 32 from each byte borrows into the top bit of
// exactly those below 32 that had it clear. A borrow can also flag a byte
// after the first one found, never one before it.
std::size_t FirstControlByte(const char* data, std::size_t size) {
  static_assert(std::endian::native == std::endian::little);
  constexpr std::uint64_t Ones = 0x0101010101010101;
  constexpr std::uint64_t TopBits = 0x8080808080808080;
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, data + i, sizeof word);
    const std::uint64_t flags = (word - 32 * Ones) & ~word & TopBits;
    if (flags != 0) return i + static_cast<std::size_t>(std::countr_zero(flags)) / 8;
  }
  while (i < size && static_cast<unsigned char>(data[i]) >= 32) ++i;
  return i;
}

// The usual line of a dialogue, a short one lying whole in the block with no
// control character but its LF, taken in one look. Returns false, having read
// nothing, for any other line.
bool ReadShortPlainLine(LineReader& reader, std::string_view& line) {
  constexpr std::size_t ShortLine = 64;
  const char* data = reader.block.get() + reader.begin;
  const std::size_t look = std::min(reader.end - reader.begin, ShortLine);
  const std::size_t first = FirstControlByte(data, look);
  if (first == look || data[first] != '\n') return false;
  line = std::string_view(data, first);
  reader.begin += first + 1;
  return true;
}

// The part of the current line that lies in the block, CRs included.
struct Span {
  const char* data = nullptr;
  std::size_t size = 0;
  bool ends = false;  // the line ends within the block (LF, or the end mark)
};

// Takes the next part of the current line from the block, reading a new block
// when it is used up; false at the end of the data. Sets holdsBytes when the
// line holds any byte (its LF counts).
bool NextSpan(LineReader& reader, Span& span, bool& holdsBytes) {
  if (!Fill(reader)) return false;
  const char* data = reader.block.get() + reader.begin;
  const std::size_t available = reader.end - reader.begin;
  const char* lf = static_cast<const char*>(std::memchr(data, '\n', available));
  const std::size_t before = lf != nullptr ? static_cast<std::size_t>(lf - data) : available;
  const char* mark = static_cast<const char*>(std::memchr(data, EndOfInputMark, before));
  const std::size_t take = mark != nullptr ? static_cast<std::size_t>(mark - data) : before;

  // The mark itself stays unread, so every later read ends there too.
  reader.begin += (mark == nullptr && lf != nullptr) ? before + 1 : take;
  holdsBytes = holdsBytes || take > 0 || (mark == nullptr && lf != nullptr);
  span = Span{data, take, mark != nullptr || lf != nullptr};
  return true;
}

// Any line but the usual short one: across blocks, with CRs, at the end mark.
[[gnu::noinline]] bool ReadAnyLine(LineReader& reader, std::string_view& line) {
  reader.assembled.clear();
  bool holdsBytes = false;  // any byte makes a line, even a lone CR
  bool crossed = false;     // the line began in an earlier block
  for (Span span; NextSpan(reader, span, holdsBytes);) {
    if (span.ends && !crossed && std::memchr(span.data, '\r', span.size) == nullptr) {
      line = std::string_view(span.data, span.size);
      return holdsBytes;
    }
    AppendWithoutCr(reader.assembled, span.data, span.size);
    if (span.ends) break;
    crossed = true;
  }
  line = reader.assembled;
  return holdsBytes;
}

}  // namespace

void OpenLineReader(LineReader& reader, int fd, bool flushOutputBeforeRead, std::size_t blockSize) {
  reader.fd = fd;
  reader.flushOutputBeforeRead = flushOutputBeforeRead;
  reader.blockSize = std::max<std::size_t>(blockSize, 1);
  reader.block = std::make_unique_for_overwrite<char[]>(reader.blockSize);
  reader.begin = reader.end = 0;
  reader.physicalEnd = false;
  reader.assembled.clear();
}

bool ReadLine(LineReader& reader, std::string_view& line) {
  if (reader.begin < reader.end && ReadShortPlainLine(reader, line)) return true;
  return ReadAnyLine(reader, line);
}

bool StreamLine(LineReader& reader, LinePieceSink sink) {
  bool holdsBytes = false;
  for (Span span; NextSpan(reader, span, holdsBytes);) {
    // The pieces between CRs.
    for (std::size_t at = 0; at < span.size;) {
      const char* cr = static_cast<const char*>(std::memchr(span.data + at, '\r', span.size - at));
      const std::size_t stop = cr != nullptr ? static_cast<std::size_t>(cr - span.data) : span.size;
      if (stop > at) sink(std::string_view(span.data + at, stop - at));
      at = stop + 1;
    }
    if (span.ends) break;
  }
  return holdsBytes;
}

bool AtEnd(LineReader& reader) {
  return !Fill(reader) || reader.block[reader.begin] == EndOfInputMark;
}

}  // namespace quorvel
