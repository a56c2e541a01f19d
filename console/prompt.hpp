// Prompted line entry: every value the program asks for is read here.
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// The German letters of the Windows ANSI set (Ä Ö Ü ß ä ö ü) turned into their
// codes in the OEM code page of a console window; every other byte unchanged.
constexpr char ToConsoleChar(char c) {
  switch (static_cast<unsigned char>(c)) {
    case 196: return static_cast<char>(142);  // Ä
    case 214: return static_cast<char>(153);  // Ö
    case 220: return static_cast<char>(154);  // Ü
    case 223: return static_cast<char>(225);  // ß
    case 228: return static_cast<char>(132);  // ä
    case 246: return static_cast<char>(148);  // ö
    case 252: return static_cast<char>(129);  // ü
    default: return c;
  }
}

// A new text of the same length with every byte passed through ToConsoleChar.
std::string ToConsoleText(std::string_view text);

// Shows the prompt (mapped by ToConsoleText) and, when the default text is not
// empty, " (" default ") " unmapped; reads one line of standard input.
//   1. A non-empty line replaces defaultText exactly as typed: no trimming, no
//      mapping, no validation (a line of blanks is a text like any other).
//   2. An empty line keeps defaultText: Enter accepts the shown default.
//   3. When standard input has ended before any byte of a line, the run cannot
//      go on: the prompt's line is closed with CR LF, the output is written
//      out, and the run ends with status 0 (EndRun). (No exception: unwinding
//      the stack would cost more than the whole rest of a short run.)
void PromptLine(std::string_view prompt, std::string& defaultText);

// Standard input is read from its start again on the next prompt, with nothing
// kept of earlier reads: for a run that begins in a process where one ended.
void RestartStandardInput();

}  // namespace quorvel
