// The line reader takes a short line with no control character but its LF in
// one look, and every other line the general way. Whatever the size of the
// blocks read, and so whichever way each line goes, the lines must be the same:
// here seeded random streams rich in LF, CR, the end mark and other control
// bytes are read with 64 KiB blocks and with blocks of 1, 3 and 64 bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "console/line_reader.hpp"

namespace quorvel {
namespace {

std::string RandomStream(std::mt19937_64& random) {
  static constexpr char Bytes[] = {'a',  '7',  '.',  ' ',    '\n',   '\n',
                                   '\r', '\t', '\0', '\x1f', '\x80', '\xff'};
  std::string stream;
  const std::size_t lines = random() % 40;
  for (std::size_t l = 0; l < lines; ++l) {
    // Mostly short lines; now and then one longer than the short-line look.
    const std::size_t length = random() % 8 == 0 ? random() % 200 : random() % 12;
    for (std::size_t i = 0; i < length; ++i) {
      stream.push_back(random() % 3 == 0 ? Bytes[random() % sizeof Bytes]
                                         : static_cast<char>('0' + random() % 10));
    }
    stream.push_back('\n');
  }
  if (random() % 4 == 0) stream.insert(random() % (stream.size() + 1), 1, EndOfInputMark);
  if (random() % 2 == 0 && !stream.empty()) stream.pop_back();  // last line without LF
  return stream;
}

std::vector<std::string> ReadAll(std::FILE* file, std::size_t blockSize) {
  std::rewind(file);
  LineReader reader;
  OpenLineReader(reader, fileno(file), /*flushOutputBeforeRead=*/false, blockSize);
  std::vector<std::string> lines;
  std::string_view line;
  while (ReadLine(reader, line)) lines.emplace_back(line);
  return lines;
}

TEST(LineReaderBlocks, SameLinesWhateverTheBlockSize) {
  std::mt19937_64 random(26);
  for (int round = 0; round < 500; ++round) {
    const std::string stream = RandomStream(random);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(stream.data(), 1, stream.size(), file), stream.size());
    std::fflush(file);

    const std::vector<std::string> whole = ReadAll(file, DefaultBlockSize);
    for (const std::size_t blockSize : {std::size_t{1}, std::size_t{3}, std::size_t{64}}) {
      ASSERT_EQ(whole, ReadAll(file, blockSize))
          << "block size " << blockSize << ", round " << round;
    }
    std::fclose(file);
  }
}

}  // namespace
}  // namespace quorvel
