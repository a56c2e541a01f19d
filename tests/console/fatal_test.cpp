#include "console/fatal.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// The program's texts are Windows-1252: \374 is u umlaut, \366 o umlaut.
constexpr const char* InvalidOpText = "Ung\374ltige Gleitkommaoperation";
constexpr const char* ZeroDivideText = "Gleitkommadivision durch Null";
constexpr const char* OverflowText = "Gleitkomma\374berlauf";

std::string Report(FatalKind kind, std::string_view text, std::uint32_t address,
                   std::string_view module) {
  char out[512];
  const std::size_t size = FormatFatalReport(kind, text, address, module, out);
  return std::string(out, size);
}

// IoErrorText writes into a buffer of IoErrorTextCapacity bytes; it gets more
// room here so that a longer text shows as a failure, not as a stack overflow.
constexpr std::size_t IoErrorTextRoom = IoErrorTextCapacity;

std::string TextOf(int number) {
  char out[128];
  const std::size_t size = IoErrorText(number, out);
  EXPECT_LE(size, IoErrorTextRoom)
      << "number " << number << ": text longer than the callers' buffer";
  return std::string(out, std::min(size, sizeof out));
}

// The text the fatal report gives for an errno value.
std::string TextForErrno(int errnoValue) {
  char out[128];
  const std::size_t size = IoErrorTextForErrno(errnoValue, out);
  EXPECT_LE(size, IoErrorTextRoom) << "errno " << errnoValue;
  return std::string(out, std::min(size, sizeof out));
}

TEST(FormatFatalReport, Cases) {
  struct Case {
    const char* name;
    FatalKind kind;
    std::string_view text;
    std::uint32_t address;
    std::string_view module;
    std::string want;
  };
  const Case cases[] = {
      {"division by zero", FatalKind::ZeroDivide, ZeroDivideText, 0x0001ABCD, "quorvel",
       "Exception EZeroDivide in Modul quorvel bei 0001ABCD.\nGleitkommadivision durch Null.\r\n"},
      {"invalid operation", FatalKind::InvalidOp, InvalidOpText, 0x00402F10, "quorvel",
       "Exception EInvalidOp in Modul quorvel bei 00402F10.\nUng\374ltige "
       "Gleitkommaoperation.\r\n"},
      {"overflow", FatalKind::Overflow, OverflowText, 0xDEADBEEF, "quorvel",
       "Exception EOverflow in Modul quorvel bei DEADBEEF.\nGleitkomma\374berlauf.\r\n"},
      {"input/output", FatalKind::InOutError, "Datei nicht gefunden", 0x10, "quorvel",
       "Exception EInOutError in Modul quorvel bei 00000010.\nDatei nicht gefunden.\r\n"},
      {"a text ending in a point gets no second one", FatalKind::InOutError, "Schluss.", 0,
       "quorvel", "Exception EInOutError in Modul quorvel bei 00000000.\nSchluss.\r\n"},
      {"all address digits upper case", FatalKind::ZeroDivide, ZeroDivideText, 0xFFFFFFFF,
       "quorvel",
       "Exception EZeroDivide in Modul quorvel bei FFFFFFFF.\nGleitkommadivision durch Null.\r\n"},
      {"another file name", FatalKind::Overflow, OverflowText, 0xabcdef01, "qv-copy",
       "Exception EOverflow in Modul qv-copy bei ABCDEF01.\nGleitkomma\374berlauf.\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Report(c.kind, c.text, c.address, c.module), c.want) << c.name;
  }
}

TEST(IoErrorText, ByNumber) {
  struct Case {
    int number;
    std::string want;
  };
  const Case cases[] = {
      {2, "Datei nicht gefunden"},
      {3, "Ung\374ltiger Dateiname"},
      {4, "Zu viele ge\366ffnete Dateien"},
      {5, "Dateizugriff verweigert"},
      {100, "Versuch hinter dem Dateiende zu lesen"},
      {101, "Zu wenig Speicherplatz"},
      {106, "Ung\374ltige numerische Eingabe"},
      {32, "E/A-Fehler 32"},
      {0, "E/A-Fehler 0"},
      {1, "E/A-Fehler 1"},
      {2147483647, "E/A-Fehler 2147483647"},
  };
  for (const Case& c : cases) EXPECT_EQ(TextOf(c.number), c.want) << "number " << c.number;
}

// The text a report gets for an errno: the table's text where the meaning
// matches, "E/A-Fehler" and the system's number otherwise.
TEST(IoErrorText, FromErrno) {
  struct Case {
    const char* name;
    int errnoValue;
    std::string want;
  };
  const Case cases[] = {
      {"ENOENT", ENOENT, "Datei nicht gefunden"},
      {"ENAMETOOLONG", ENAMETOOLONG, "Ung\374ltiger Dateiname"},
      {"EMFILE", EMFILE, "Zu viele ge\366ffnete Dateien"},
      {"ENFILE", ENFILE, "Zu viele ge\366ffnete Dateien"},
      {"EACCES", EACCES, "Dateizugriff verweigert"},
      {"EPERM", EPERM, "Dateizugriff verweigert"},
      {"ENOSPC", ENOSPC, "Zu wenig Speicherplatz"},
      {"EDQUOT", EDQUOT, "Zu wenig Speicherplatz"},
      {"EPIPE", EPIPE, "E/A-Fehler 32"},
      {"EBADF", EBADF, "E/A-Fehler 9"},
      // EIO is 5 on Linux, the table's number for access denied; its meaning
      // is not in the table, so it gets the number.
      {"EIO", EIO, "E/A-Fehler 5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextForErrno(c.errnoValue), c.want) << c.name;
  }
}

}  // namespace
}  // namespace quorvel
