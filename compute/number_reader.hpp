// The number reader: text to a real number, as the dialogue reads what is
// typed. Pure: no output, no state.
#pragma once

#include <cstddef>
#include <string_view>

namespace quorvel {

struct RealConversion {
  double value = 0.0;
  std::size_t errorPos = 0;  // 0 when the text is a number
};

// Converts a decimal number. The whole text must be, in this order:
//   any number of blanks (byte 32 only; a tab is not a blank),
//   an optional + or -,
//   at least one more character, forming digits (possibly none), optionally a
//   point and digits (possibly none), optionally E or e, an optional sign and at
//   least one digit.
// Notes:
//   1. Nothing may follow: a trailing blank, a lone sign, a blank after the sign
//      and an exponent letter without digits are rejected. Only the point is a
//      decimal separator here.
//   2. Both digit runs may be empty: "." and "E5" are 0.
//   3. The value is the correctly rounded double of the decimal written, for any
//      number of digits. A number too small for a double is 0 (keeping its
//      sign); one too large is a floating-point overflow, which the run's traps
//      turn into the fatal report (without traps the result is infinity).
//   4. errorPos is the 1-based position of the first character that does not
//      fit, one past the end when the text ends too early (1 for an empty text).
RealConversion TextToReal(std::string_view text);

// TextToReal with every comma of the text taken as a point, as the dialogue
// reads a typed number ("0,5" is 0.5).
RealConversion TypedTextToReal(std::string_view text);

}  // namespace quorvel
