#include "console/prompt.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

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

// True when ToConsoleChar leaves every byte of text as it is: no byte of 128
// or more. Looked at eight bytes at a time (the last eight overlapping), as
// the program's prompts, all plain ASCII, are 49 bytes long.
bool IsPlainAscii(std::string_view text) {
  constexpr std::uint64_t HighBits = 0x8080808080808080;
  const auto load = [&text](std::size_t at) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + at, sizeof word);
    return word;
  };
  std::uint64_t bits = 0;
  if (text.size() >= sizeof bits) {
    for (std::size_t i = 0; i + sizeof bits <= text.size(); i += sizeof bits) bits |= load(i);
    bits |= load(text.size() - sizeof bits);
  } else {
    for (const char c : text) bits |= static_cast<unsigned char>(c);
  }
  return (bits & HighBits) == 0;
}

// Standard input has ended: nothing can be asked any more. The prompt's line
// is closed, the output written out, and the run ends normally.
[[noreturn]] void EndOfInput() {
  WriteLine();
  FlushOutput();
  EndRun(0);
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

void PromptLine(std::string_view prompt, std::string& defaultText) {
  const std::size_t size = prompt.size() + (defaultText.empty() ? 0 : defaultText.size() + 4);
  if (size <= OutputSpaceMax && IsPlainAscii(prompt)) {
    // The usual prompt: plain text and a short default, in one piece of the buffer.
    char* out = OutputSpace(size);
    out = PutText(out, prompt);
    if (!defaultText.empty()) {
      out = PutText(out, " (");
      out = PutText(out, defaultText);
      PutText(out, ") ");
    }
    CommitOutput(size);
  } else {
    for (const char c : prompt) Write(ToConsoleChar(c));
    if (!defaultText.empty()) {
      Write(" (");
      Write(defaultText);
      Write(") ");
    }
  }
  std::string_view line;
  if (!ReadLine(StandardInput(), line)) EndOfInput();
  if (!line.empty()) defaultText.assign(line);
}

}  // namespace quorvel
