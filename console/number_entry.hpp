// Number entry: every real value the program asks for is read here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "compute/number_reader.hpp"

namespace quorvel {

// Asks for a number until one is given.
//   1. PromptLine shows the prompt and defaultText and may replace the text.
//   2. The text is converted by TypedTextToReal (a comma is a point); defaultText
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
