#include "console/output.hpp"

#include <cstdio>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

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
  const std::string big(200 * 1024, 'x');
  const std::string got = Captured([&big] {
    Write("<");
    Write(big);
    WriteLine(">");
  });
  EXPECT_EQ(got, "<" + big + ">\r\n");
}

}  // namespace
}  // namespace quorvel
