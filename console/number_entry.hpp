// Number entry: every real value the program asks for is read here.
#pragma once

#include <cstddef>
#include <string>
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

// Asks for a number until one is given.
//   1. PromptLine shows the prompt and defaultText and may replace the text.
//   2. The text is converted as if every comma in it were a point; defaultText
//      keeps the comma, so it is shown again as typed.
//   3. A text that is not a number gets the bell (byte 7) and the same prompt,
//      which now shows the rejected text: Enter alone repeats the rejection.
void ReadReal(std::string_view prompt, std::string& defaultText, double& value);

// The value of a default text as last converted, so that Enter, which keeps
// the text, does not convert it again. known is false until a text has been
// accepted, and again once it has been replaced.
struct KeptNumber {
  double value = 0.0;
  bool known = false;
};

// ReadReal for a prompt asked pass after pass: leadAndPrompt, shown as
// written (IsConsoleText), is the fixed text before the prompt and the prompt,
// its last promptSize bytes, going out as one piece; a rejection repeats the
// prompt alone. When Enter keeps a text that was accepted before, its value is
// kept's, the one converting it again gives.
void ReadReal(std::string_view leadAndPrompt, std::size_t promptSize, std::string& defaultText,
              KeptNumber& kept, double& value);

}  // namespace quorvel
