#include "console/line_reader.hpp"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "console/output.hpp"

namespace quorvel {
namespace {

using namespace std::string_literals;

// Byte 26 as a text of its own, to be joined with the text around it.
const std::string Mark(1, EndOfInputMark);

constexpr std::size_t BlockSizes[] = {1, 2, 3, 7, std::size_t{64} * 1024};

// Upper bound on the lines any case yields: a reader that never reports the
// end fails the test instead of hanging it.
constexpr std::size_t LineLimit = 100'000;

// A readable descriptor holding exactly the given bytes: an unlinked file in
// /tmp, positioned at its start.
int TempFileWith(const std::string& bytes) {
  char name[] = "/tmp/quorvel_lines_XXXXXX";
  const int fd = ::mkstemp(name);
  if (fd < 0) return -1;
  ::unlink(name);
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      ::close(fd);
      return -1;
    }
    done += static_cast<std::size_t>(n);
  }
  if (::lseek(fd, 0, SEEK_SET) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The bytes of an unlinked file, read from its start.
std::string ContentsOf(int fd) {
  std::string contents;
  char chunk[4096];
  for (off_t offset = 0;;) {
    const ssize_t n = ::pread(fd, chunk, sizeof chunk, offset);
    if (n <= 0) break;
    contents.append(chunk, static_cast<std::size_t>(n));
    offset += n;
  }
  return contents;
}

// The bytes through a pipe, written by a second thread so that inputs larger
// than the pipe's capacity arrive in pieces, as from a slow producer.
class PipeSource {
 public:
  explicit PipeSource(const std::string& bytes) {
    int ends[2];
    if (::pipe(ends) != 0) return;
    readEnd_ = ends[0];
    const int writeEnd = ends[1];
    writer_ = std::thread([writeEnd, bytes] {
      // Small pieces, so that reads see partial lines.
      constexpr std::size_t Piece = 4093;
      for (std::size_t done = 0; done < bytes.size();) {
        const std::size_t size = std::min(Piece, bytes.size() - done);
        const ssize_t n = ::write(writeEnd, bytes.data() + done, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
      ::close(writeEnd);
    });
  }
  PipeSource(const PipeSource&) = delete;
  PipeSource& operator=(const PipeSource&) = delete;
  ~PipeSource() {
    if (readEnd_ < 0) return;
    // Drain what the reader left (after byte 26), so the writer can finish.
    char sink[4096];
    while (::read(readEnd_, sink, sizeof sink) > 0) {
    }
    writer_.join();
    ::close(readEnd_);
  }
  int fd() const { return readEnd_; }

 private:
  int readEnd_ = -1;
  std::thread writer_;
};

struct LineCase {
  const char* name;
  std::string input;
  std::vector<std::string> want;
};

// 200 000 bytes of letters; every 997th byte a CR when withCr is set.
std::string LongLine(bool withCr) {
  std::string line(200'000, ' ');
  for (std::size_t i = 0; i < line.size(); ++i) {
    line[i] = withCr && i % 997 == 996 ? '\r' : static_cast<char>('a' + i % 26);
  }
  return line;
}

std::string WithoutCr(std::string text) {
  std::erase(text, '\r');
  return text;
}

std::vector<LineCase> LineCases() {
  const std::string longLine = LongLine(false);
  const std::string longLineWithCr = LongLine(true);

  std::string manyLines;
  std::vector<std::string> manyLinesWant;
  for (int i = 0; i < 5000; ++i) {
    manyLinesWant.push_back("line " + std::to_string(i));
    manyLines += manyLinesWant.back() + (i % 2 == 0 ? "\n" : "\r\n");
  }

  return {
      {"LF lines", "one\ntwo\nthree\n", {"one", "two", "three"}},
      {"CR LF lines", "one\r\ntwo\r\n", {"one", "two"}},
      {"LF and CR LF mixed", "one\r\ntwo\nthree\r\n", {"one", "two", "three"}},
      {"lone CR mid-line dropped, line goes on", "ab\rcd\n", {"abcd"}},
      {"several lone CRs dropped", "\ra\r\rb\r\r\n", {"ab"}},
      {"CR at the very end", "one\ntwo\r", {"one", "two"}},
      {"lone CR after the last line is a line of its own (empty)", "one\n\r", {"one", ""}},
      {"empty lines", "\n\n\n", {"", "", ""}},
      {"empty line between two", "a\n\nb\n", {"a", "", "b"}},
      {"empty CR LF line", "\r\n", {""}},
      {"last line without LF", "one\ntwo", {"one", "two"}},
      {"single line without LF", "x", {"x"}},
      {"byte 26 mid-line cuts the line, nothing later", "ab" + Mark + "cd\nef\n", {"ab"}},
      {"byte 26 at a line's start ends the input", "ab\n" + Mark + "cd\nef\n", {"ab"}},
      {"byte 26 as the first byte", Mark + "ab\n", {}},
      {"byte 26 after a CR", "ab\r" + Mark + "\n", {"ab"}},
      {"byte 26 as the last byte", "ab\n" + Mark, {"ab"}},
      {"byte 26 after an empty line", "\n" + Mark + "\n", {""}},
      {"empty input", "", {}},
      {"bytes delivered as read (NUL, high bytes, tab, blanks)",
       "\344\366\374 \t\0\377  \n"s,
       {"\344\366\374 \t\0\377  "s}},
      {"long line", longLine + "\nnext\n", {longLine, "next"}},
      {"long line with CRs, no LF at the end", longLineWithCr, {WithoutCr(longLineWithCr)}},
      {"5000 short lines", manyLines, manyLinesWant},
  };
}

// Every line of the reader until it reports the end. With checkAtEnd, AtEnd
// must be false before each line and true after the last.
std::vector<std::string> ReadAll(LineReader& reader, bool checkAtEnd, const std::string& where) {
  std::vector<std::string> lines;
  for (;;) {
    const bool atEnd = checkAtEnd && AtEnd(reader);
    std::string_view line;
    const bool got = ReadLine(reader, line);
    if (checkAtEnd) {
      EXPECT_EQ(atEnd, !got) << where << ": AtEnd before line " << lines.size() + 1;
    }
    if (!got) break;
    lines.emplace_back(line);
    if (lines.size() > LineLimit) {
      ADD_FAILURE() << where << ": no end after " << LineLimit << " lines";
      break;
    }
  }
  // A read after the end keeps returning false, and AtEnd stays true.
  for (int again = 0; again < 3; ++again) {
    std::string_view line = "untouched";
    EXPECT_FALSE(ReadLine(reader, line)) << where << ": read " << again + 1 << " after the end";
    EXPECT_TRUE(AtEnd(reader)) << where << ": AtEnd after the end";
  }
  return lines;
}

// Compares line by line, so a failure names the first line that differs
// instead of printing 200 000 bytes.
void ExpectLines(const std::vector<std::string>& want, const std::vector<std::string>& got,
                 const std::string& where) {
  EXPECT_EQ(got.size(), want.size()) << where << ": number of lines";
  for (std::size_t i = 0; i < std::min(want.size(), got.size()); ++i) {
    if (got[i] == want[i]) continue;
    if (want[i].size() > 80 || got[i].size() > 80) {
      ADD_FAILURE() << where << ": line " << i + 1 << " differs: want " << want[i].size()
                    << " bytes, got " << got[i].size() << " bytes";
    } else {
      ADD_FAILURE() << where << ": line " << i + 1 << ": want \"" << want[i] << "\", got \""
                    << got[i] << "\"";
    }
    return;
  }
}

TEST(LineReader, FileReadWithEveryBlockSize) {
  for (const LineCase& c : LineCases()) {
    for (const std::size_t blockSize : BlockSizes) {
      for (const bool checkAtEnd : {false, true}) {
        const std::string where = std::string(c.name) + " (block " + std::to_string(blockSize) +
                                  (checkAtEnd ? ", AtEnd before each line)" : ")");
        const int fd = TempFileWith(c.input);
        ASSERT_GE(fd, 0) << where << ": temporary file";
        LineReader reader;
        OpenLineReader(reader, fd, /*flushOutputBeforeRead=*/false, blockSize);
        ExpectLines(c.want, ReadAll(reader, checkAtEnd, where), where);
        ::close(fd);
      }
    }
  }
}

TEST(LineReader, PipeFedInPieces) {
  for (const LineCase& c : LineCases()) {
    for (const std::size_t blockSize : {std::size_t{3}, DefaultBlockSize}) {
      const std::string where =
          std::string(c.name) + " (pipe, block " + std::to_string(blockSize) + ")";
      PipeSource source(c.input);
      ASSERT_GE(source.fd(), 0) << where << ": pipe";
      LineReader reader;
      OpenLineReader(reader, source.fd(), /*flushOutputBeforeRead=*/false, blockSize);
      ExpectLines(c.want, ReadAll(reader, /*checkAtEnd=*/false, where), where);
    }
  }
}

TEST(LineReader, AtEndBeforeAnyRead) {
  struct Case {
    const char* name;
    std::string input;
    bool atEnd;
  };
  const Case cases[] = {
      {"empty input", "", true},    {"byte 26 first", Mark + "abc\n", true},
      {"one line", "abc\n", false}, {"an empty line", "\n", false},
      {"a lone CR", "\r", false},
  };
  for (const Case& c : cases) {
    const int fd = TempFileWith(c.input);
    ASSERT_GE(fd, 0) << c.name;
    LineReader reader;
    OpenLineReader(reader, fd, /*flushOutputBeforeRead=*/false, 1);
    EXPECT_EQ(AtEnd(reader), c.atEnd) << c.name;
    // Asking twice reads nothing away.
    EXPECT_EQ(AtEnd(reader), c.atEnd) << c.name << " (asked again)";
    ::close(fd);
  }
}

// A reader of standard input writes the pending output before it waits for
// more bytes; the header file's reader does not.
TEST(LineReader, FlushesPendingOutputBeforeReadingOnlyWhenAsked) {
  for (const bool flush : {false, true}) {
    const int input = TempFileWith("answer\n");
    const int output = TempFileWith("");
    ASSERT_GE(input, 0);
    ASSERT_GE(output, 0);
    FlushOutput();
    SetOutputDescriptor(output);
    Write("prompt: ");

    LineReader reader;
    OpenLineReader(reader, input, flush);
    std::string_view line;
    const bool got = ReadLine(reader, line);
    const std::string before = ContentsOf(output);
    FlushOutput();
    SetOutputDescriptor(STDOUT_FILENO);

    EXPECT_TRUE(got);
    EXPECT_EQ(line, "answer");
    EXPECT_EQ(before, flush ? "prompt: " : "") << "flushOutputBeforeRead " << flush;
    EXPECT_EQ(ContentsOf(output), "prompt: ");
    ::close(input);
    ::close(output);
  }
}

}  // namespace
}  // namespace quorvel
