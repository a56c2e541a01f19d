/*
 * Checks the conversion of Windows-1252 bytes to the console code page, first byte by byte and
 * then for whole texts. One table of pairs is the reference: a lookup in it gives the wanted value
 * for a byte, and the exhaustive tests compare ToConsoleChar and ToConsoleText with that lookup.
 * The text tests also require that the length and the argument stay as they were.
 */
#include "console/prompt.hpp"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// The German letters of Windows-1252 and the same letters in the console code
// page (437 / 850).
struct Mapping {
  const char* name;
  unsigned char from;
  unsigned char to;
};
constexpr Mapping Mapped[] = {
    {"A umlaut", 196, 142}, {"O umlaut", 214, 153}, {"U umlaut", 220, 154}, {"sharp s", 223, 225},
    {"a umlaut", 228, 132}, {"o umlaut", 246, 148}, {"u umlaut", 252, 129},
};

// The mapping of one byte per the table; every other byte maps to itself.
unsigned char Expected(unsigned char byte) {
  // Compared as unsigned char: where char is signed, byte 252 would be -4 and match no entry.
  for (const Mapping& m : Mapped) {
    if (m.from == byte) return m.to;
  }
  return byte;
}

// Every byte value once, 0 to 255.
std::string AllBytes() {
  std::string text(256, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i);
  return text;
}

TEST(ToConsoleChar, TheSevenGermanLetters) {
  for (const Mapping& m : Mapped) {
    const auto got = static_cast<unsigned char>(ToConsoleChar(static_cast<char>(m.from)));
    // The int makes the stream print the byte's number, not a character.
    EXPECT_EQ(got, m.to) << m.name << ": byte " << int{m.from};
  }
}

TEST(ToConsoleChar, EveryOtherByteUnchanged) {
  int unchanged = 0;
  for (int byte = 0; byte < 256; ++byte) {
    const auto b = static_cast<unsigned char>(byte);
    if (Expected(b) != b) continue;
    ++unchanged;
    EXPECT_EQ(static_cast<unsigned char>(ToConsoleChar(static_cast<char>(b))), b)
        << "byte " << byte;
  }
  // Guards the skip above: a table entry lost, or one mapping a byte to itself, would change the
  // count from 249.
  EXPECT_EQ(unchanged, 256 - 7);
}

TEST(ToConsoleText, Cases) {
  struct Case {
    const char* name;
    std::string text;
    std::string want;
  };
  // The escapes are octal: \374 is 252 and becomes \201, which is 129. The NUL case passes its
  // length of 5, since a plain literal would end after the "a".
  const Case cases[] = {
      {"empty", "", ""},
      {"a prompt of the program (plain ASCII)", "                         Right ascension in deg: ",
       "                         Right ascension in deg: "},
      {"German letters among ASCII", "Gr\366\337e \304nderung \374ber",
       "Gr\224\341e \216nderung \201ber"},
      {"all seven", "\304\326\334\337\344\366\374", "\216\231\232\341\204\224\201"},
      {"NUL bytes keep the length", std::string("a\0\374\0b", 5), std::string("a\0\201\0b", 5)},
      {"Windows-1252 letters that are not mapped", "\351\350\374\311", "\351\350\201\311"},
  };
  for (const Case& c : cases) {
    const std::string argument = c.text;
    const std::string got = ToConsoleText(argument);
    EXPECT_EQ(got, c.want) << c.name;
    EXPECT_EQ(got.size(), c.text.size()) << c.name << ": length";
    EXPECT_EQ(argument, c.text) << c.name << ": argument changed";
  }
}

TEST(ToConsoleText, AllBytesAtOnce) {
  const std::string argument = AllBytes();
  const std::string got = ToConsoleText(argument);
  // Stops on a wrong length, so that below each index is also the input byte.
  ASSERT_EQ(got.size(), 256u);
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(static_cast<unsigned char>(got[i]), Expected(static_cast<unsigned char>(i)))
        << "byte " << i;
  }
  EXPECT_EQ(argument, AllBytes()) << "argument changed";
}

TEST(ToConsoleText, TextWithoutTheSevenIsIdentical) {
  std::string text;
  for (const char c : AllBytes()) {
    const auto b = static_cast<unsigned char>(c);
    if (Expected(b) == b) text.push_back(c);
  }
  ASSERT_EQ(text.size(), 256u - 7u);
  EXPECT_EQ(ToConsoleText(text), text);
}

}  // namespace
}  // namespace quorvel
