// TextToReal against an independent reading of the same grammar and the C
// library's correctly rounded conversion.
//   1. A text is accepted exactly when the grammar below accepts it, and a
//      rejected text gets the position the grammar reading gives (within
//      1 .. size + 1).
//   2. An accepted text has the value strtod gives for it (after the blanks),
//      bit for bit, signed zeros and infinities included; a text without any
//      digit before the exponent is a zero of its sign.
//   3. With the program's traps on, the conversion traps exactly when the
//      value is too large for a double.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "compute/number_reader.hpp"
#include "trap_check.hpp"

namespace {

// The grammar ^ *[+-]?(?=.)\d*(\.\d*)?([eE][+-]?\d+)?$ as a table of states.
enum State { Blanks, Sign, Whole, Fraction, ExponentMark, ExponentSign, ExponentDigits, Fail };

State Next(State s, char c) {
  const bool digit = c >= '0' && c <= '9';
  const bool sign = c == '+' || c == '-';
  const bool mark = c == 'e' || c == 'E';
  switch (s) {
    case Blanks:
      if (c == ' ') return Blanks;
      if (sign) return Sign;
      [[fallthrough]];
    case Sign:
    case Whole:
      if (digit) return Whole;
      if (c == '.') return Fraction;
      return mark ? ExponentMark : Fail;
    case Fraction:
      if (digit) return Fraction;
      return mark ? ExponentMark : Fail;
    case ExponentMark:
      if (sign) return ExponentSign;
      [[fallthrough]];
    case ExponentSign:
    case ExponentDigits: return digit ? ExponentDigits : Fail;
    case Fail: break;
  }
  return Fail;
}

// 0 when the grammar accepts the text, else the 1-based position of the first
// byte that cannot continue it, or size + 1 when the text ends too early.
std::size_t GrammarErrorPos(std::string_view text) {
  State s = Blanks;
  for (std::size_t i = 0; i < text.size(); ++i) {
    s = Next(s, text[i]);
    if (s == Fail) return i + 1;
  }
  return s == Whole || s == Fraction || s == ExponentDigits ? 0 : text.size() + 1;
}

[[noreturn]] void Fault(const char* what, std::string_view text) {
  std::fprintf(stderr, "%s for the text [%.*s]\n", what, static_cast<int>(text.size()),
               text.data());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const quorvel::RealConversion got = quorvel::TextToReal(text);

  const std::size_t wantError = GrammarErrorPos(text);
  if (got.errorPos != wantError) Fault("errorPos differs from the grammar's", text);
  if (wantError != 0) {
    if (got.errorPos < 1 || got.errorPos > size + 1) Fault("errorPos out of bounds", text);
    return 0;
  }

  const std::string number(text.substr(text.find_first_not_of(' ')));
  const std::size_t mantissaEnd = number.find_first_of("eE");
  const bool anyDigit =
      number.substr(0, mantissaEnd).find_first_of("0123456789") != std::string::npos;
  double want = number[0] == '-' ? -0.0 : 0.0;
  if (anyDigit) want = std::strtod(number.c_str(), nullptr);
  if (std::bit_cast<std::uint64_t>(got.value) != std::bit_cast<std::uint64_t>(want))
    Fault("value differs from strtod", text);

  const bool tooLarge = std::isinf(want);
  if (quorvel::fuzz::Traps([&text] { static_cast<void>(quorvel::TextToReal(text)); }) != tooLarge) {
    Fault(tooLarge ? "no trap for a number too large" : "trap for a number in range", text);
  }
  return 0;
}
