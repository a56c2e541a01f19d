#include "console/prompt.hpp"

#include <algorithm>

#include <unistd.h>

#include "console/fatal.hpp"
#include "console/line_reader.hpp"
#include "console/output.hpp"

namespace quorvel {
namespace {

LineReader standardInput;

LineReader& StandardInput() {
  if (!standardInput.block)
    OpenLineReader(standardInput, STDIN_FILENO, /*flushOutputBeforeRead=*/true);
  return standardInput;
}

// Standard input has ended: nothing can be asked any more. The prompt's line
// is closed, the output written out, and the run ends normally.
[[noreturn]] void EndOfInput() {
  WriteLine();
  FlushOutput();
  EndRun(0);
}

// The default in its parentheses after a prompt, or nothing for an empty one.
std::size_t DefaultShownSize(const std::string& defaultText) {
  return defaultText.empty() ? 0 : defaultText.size() + 4;
}

char* PutDefault(char* out, const std::string& defaultText) {
  if (defaultText.empty()) return out;
  out = PutText(out, " (");
  out = PutText(out, defaultText);
  return PutText(out, ") ");
}

void WriteDefault(const std::string& defaultText) {
  if (defaultText.empty()) return;
  Write(" (");
  Write(defaultText);
  Write(") ");
}

// The answer to the prompt just shown; true when it replaced defaultText.
bool ReadAnswer(std::string& defaultText) {
  std::string_view line;
  if (!ReadLine(StandardInput(), line)) EndOfInput();
  if (line.empty()) return false;
  defaultText.assign(line);
  return true;
}

}  // namespace

void RestartStandardInput() {
  // The block is kept: only what was read into it is forgotten.
  standardInput.begin = standardInput.end = 0;
  standardInput.physicalEnd = false;
}

std::string ToConsoleText(std::string_view text) {
  std::string mapped(text);
  std::transform(mapped.begin(), mapped.end(), mapped.begin(), ToConsoleChar);
  return mapped;
}

bool PromptLine(std::string_view prompt, std::string& defaultText) {
  const std::size_t size = prompt.size() + DefaultShownSize(defaultText);
  if (size <= OutputSpaceMax) {
    // The usual prompt and a short default, in one piece of the buffer.
    char* out = OutputSpace(size);
    out = std::transform(prompt.begin(), prompt.end(), out, ToConsoleChar);
    PutDefault(out, defaultText);
    CommitOutput(size);
  } else {
    for (const char c : prompt) Write(ToConsoleChar(c));
    WriteDefault(defaultText);
  }
  return ReadAnswer(defaultText);
}

bool PromptShownLine(std::string_view shown, std::string& defaultText) {
  const std::size_t size = shown.size() + DefaultShownSize(defaultText);
  if (size <= OutputSpaceMax) {
    char* out = OutputSpace(size);
    PutDefault(PutText(out, shown), defaultText);
    CommitOutput(size);
  } else {
    Write(shown);
    WriteDefault(defaultText);
  }
  return ReadAnswer(defaultText);
}

}  // namespace quorvel
