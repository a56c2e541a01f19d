// Reading text line by line, the same way for standard input and for the header
// file:
//   1. A line ends at the next LF, which is consumed and not part of the text.
//   2. Every CR is dropped: one directly before the LF, and one that is not
//      followed by LF (it does not end the line).
//   3. Byte 26 marks the end of the input, as the physical end does: a line is
//      cut off there and nothing after it is ever read.
//   4. Lines may be of any length; bytes are delivered as read.
//
// The input is read in large blocks and lines are found in place; a line that
// crosses a block boundary or holds a CR is assembled in a buffer of the reader
// that keeps its capacity, so the steady state allocates nothing.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace quorvel {

inline constexpr char EndOfInputMark = 26;

struct LineReader {
  int fd = -1;
  // Standard input: write pending output before waiting for more bytes, so the
  // prompt is on screen before the read.
  bool flushOutputBeforeRead = false;
  std::unique_ptr<char[]> block;
  std::size_t blockSize = 0;
  std::size_t begin = 0;     // next unread byte in block
  std::size_t end = 0;       // one past the last byte read into block
  bool physicalEnd = false;  // read(2) reported the end of the data
  std::string assembled;     // the current line when it cannot be shown in place
};

inline constexpr std::size_t DefaultBlockSize = std::size_t{64} * 1024;

// Prepares a reader of fd; blockSize is the size of each read (tests use tiny
// blocks to cross every boundary).
void OpenLineReader(LineReader& reader, int fd, bool flushOutputBeforeRead,
                    std::size_t blockSize = DefaultBlockSize);

// Reads the next line into line, valid until the next call. Returns false when
// the input has ended before any byte of a line. A read error is the fatal I/O
// error.
bool ReadLine(LineReader& reader, std::string_view& line);

// Reads the next line as ReadLine does, but hands it to sink in pieces as they
// are read (CRs already dropped) instead of assembling it: memory stays that of
// the block, however long the line. Returns false when the input has ended
// before any byte of a line.
using LinePieceSink = void (*)(std::string_view piece);
bool StreamLine(LineReader& reader, LinePieceSink sink);

// True when no further line can be read: the data has ended, or byte 26 is next.
bool AtEnd(LineReader& reader);

}  // namespace quorvel
