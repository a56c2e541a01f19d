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

// True when ToConsoleChar leaves every byte of text as it is: the text is
// shown as written. The program's prompts are checked with it when compiled.
constexpr bool IsConsoleText(std::string_view text) {
  for (const char c : text) {
    if (ToConsoleChar(c) != c) return false;
  }
  return true;
}

// Shows the prompt (mapped by ToConsoleText) and, when the default text is not
// empty, " (" default ") " unmapped; reads one line of standard input.
//   1. A non-empty line replaces defaultText exactly as typed: no trimming, no
//      mapping, no validation (a line of blanks is a text like any other).
//   2. An empty line keeps defaultText: Enter accepts the shown default.
//   3. When standard input has ended before any byte of a line, the run cannot
//      go on: the prompt's line is closed with CR LF, the output is written
//      out, and the run ends with status 0 (EndRun). (No exception: unwinding
//      the stack would cost more than the whole rest of a short run.)
// Returns true when the line replaced defaultText, false when Enter kept it.
bool PromptLine(std::string_view prompt, std::string& defaultText);

// PromptLine for a text shown as written (IsConsoleText): the prompt, and
// any fixed text before it (the blank line and headings of a pass), which
// then goes out in one piece with the prompt.
bool PromptShownLine(std::string_view shown, std::string& defaultText);

// Standard input is read from its start again on the next prompt, with nothing
// kept of earlier reads: for a run that begins in a process where one ended.
void RestartStandardInput();

}  // namespace quorvel
