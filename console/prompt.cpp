#include "console/prompt.hpp"

#include <algorithm>
#include <cstdlib>

#include <unistd.h>

#include "console/line_reader.hpp"
#include "console/output.hpp"

namespace quorvel {
namespace {

LineReader& StandardInput() {
  static LineReader reader = [] {
    LineReader r;
    OpenLineReader(r, STDIN_FILENO, /*flushOutputBeforeRead=*/true);
    return r;
  }();
  return reader;
}

// Standard input has ended: nothing can be asked any more. The prompt's line
// is closed, the output written out, and the run ends normally.
[[noreturn]] void EndOfInput() {
  WriteLine();
  FlushOutput();
  std::exit(0);
}

}  // namespace

std::string ToConsoleText(std::string_view text) {
  std::string mapped(text);
  std::transform(mapped.begin(), mapped.end(), mapped.begin(), ToConsoleChar);
  return mapped;
}

void PromptLine(std::string_view prompt, std::string& defaultText) {
  for (const char c : prompt) Write(ToConsoleChar(c));
  if (!defaultText.empty()) {
    Write(" (");
    Write(defaultText);
    Write(") ");
  }
  std::string_view line;
  if (!ReadLine(StandardInput(), line)) EndOfInput();
  if (!line.empty()) defaultText.assign(line);
}

}  // namespace quorvel
