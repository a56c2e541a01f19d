#include "console/output.hpp"

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <unistd.h>

namespace quorvel {
namespace {

// Runs write, flushes, and returns the bytes that reached the descriptor (a
// temporary file: a pipe would fill up before it is read).
template <typename Writer>
std::string Captured(Writer write) {
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  const int previous = OutputDescriptor();
  SetOutputDescriptor(fileno(file));
  write();
  FlushOutput();
  SetOutputDescriptor(previous);
  std::string bytes;
  char chunk[4096];
  std::rewind(file);
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.append(chunk, n);
  std::fclose(file);
  return bytes;
}

// An empty line is written from a default-constructed view, which has no data
// pointer; handing that to memcpy is undefined even for zero bytes (the
// sanitize build reported it on the first empty line of every run).
TEST(Output, EmptyTextsWriteNothingButTheLineEnd) {
  struct Case {
    const char* name;
    void (*write)();
    std::string want;
  };
  const Case cases[] = {
      {"WriteLine()", [] { WriteLine(); }, "\r\n"},
      {"Write of an empty view", [] { Write(std::string_view{}); }, ""},
      {"WriteLine of an empty view after text",
       [] {
         Write("A:");
         WriteLine(std::string_view{});
       },
       "A:\r\n"},
      {"WriteRepeated zero times", [] { WriteRepeated('=', 0); }, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Captured(c.write), c.want) << c.name;
  }
}

TEST(Output, TextsLongerThanTheBufferKeepTheirOrder) {
  const std::string big(std::size_t{200} * 1024, 'x');
  const std::string got = Captured([&big] {
    Write("<");
    Write(big);
    WriteLine(">");
  });
  EXPECT_EQ(got, "<" + big + ">\r\n");
}

// Test doubles of write(2), each given the same bytes to write. A double
// keeps what it accepted; calls counts every call, so a loop that never ends
// shows as a count far past any reasonable one instead of a hang.
std::string accepted;
int calls = 0;

ssize_t Accept(std::string_view bytes) {
  accepted.append(bytes);
  return static_cast<ssize_t>(bytes.size());
}

ssize_t GuardedCall() {
  if (++calls > 1000) {
    errno = ENOSPC;  // stop an endless loop with an error of another kind
    return -1;
  }
  return 0;
}

// write(2) may return 0 for a non-empty buffer (nothing in POSIX forbids it);
// it would return 0 again, so looping on it never ends, and counting it as
// written would lose the bytes.
TEST(Output, WriteOfZeroBytesIsAnIoError) {
  struct Case {
    const char* name;
    WriteFunction write;
    int want;             // WriteAllTo's result
    std::string written;  // what reached the double
  };
  const Case cases[] = {
      {"0 at once",
       [](int, const void*, std::size_t) -> ssize_t {
         if (GuardedCall() < 0) return -1;
         return 0;
       },
       EIO, ""},
      {"one byte at a time, then 0",
       [](int, const void* data, std::size_t) -> ssize_t {
         if (calls >= 2) return GuardedCall();
         ++calls;
         return Accept(std::string_view(static_cast<const char*>(data), 1));
       },
       EIO, "ab"},
      {"interrupted, then all",
       [](int, const void* data, std::size_t size) -> ssize_t {
         if (calls++ == 0) {
           errno = EINTR;
           return -1;
         }
         return Accept(std::string_view(static_cast<const char*>(data), size));
       },
       0, "abcdef"},
      {"would block, then all (non-blocking output)",
       [](int, const void* data, std::size_t size) -> ssize_t {
         if (calls++ == 0) {
           errno = EAGAIN;
           return -1;
         }
         return Accept(std::string_view(static_cast<const char*>(data), size));
       },
       0, "abcdef"},
  };
  for (const Case& c : cases) {
    accepted.clear();
    calls = 0;
    SetWriteFunction(c.write);
    // Standard error stands in for a descriptor that poll can wait on.
    const int result = WriteAllTo(STDERR_FILENO, "abcdef", 6);
    SetWriteFunction(::write);
    EXPECT_EQ(result, c.want) << c.name;
    EXPECT_EQ(accepted, c.written) << c.name;
    EXPECT_LE(calls, 3) << c.name;
  }
}

// Through the output layer, the write of 0 ends the run with the I/O error
// report (EIO is 5, a number without a text of its own); the report, which
// cannot go to the failed output, goes to standard error.
TEST(OutputDeathTest, WriteOfZeroBytesEndsTheRunWithTheReport) {
  EXPECT_EXIT(
      {
        std::FILE* file = std::tmpfile();
        static int failing = -1;
        failing = fileno(file);
        SetOutputDescriptor(failing);
        SetWriteFunction([](int fd, const void* data, std::size_t size) -> ssize_t {
          return fd == failing ? GuardedCall() : ::write(fd, data, size);
        });
        WriteLine("text");
        FlushOutput();
      },
      ::testing::ExitedWithCode(1),
      "^Exception EInOutError in Modul quorvel bei [0-9A-F]{8}\\.\n"
      "E/A-Fehler 5\\.\r\n$");
}

}  // namespace
}  // namespace quorvel
