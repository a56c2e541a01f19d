#include "console/number_entry.hpp"

#include "console/output.hpp"
#include "console/prompt.hpp"

namespace quorvel {

void ReadReal(std::string_view prompt, std::string& defaultText, double& value) {
  for (;;) {
    PromptLine(prompt, defaultText);
    const RealConversion result = TypedTextToReal(defaultText);
    value = result.value;
    if (result.errorPos == 0) return;
    // The bell waits in the buffer with the prompt that follows: the reader
    // writes the buffer out before it waits for input, so a person or a
    // program at the other end hears it in time, and piped input costs no
    // extra write per rejection.
    Write('\a');
  }
}

// A pass asks five of these. Everything the usual route calls (the prompt, the
// line reader, the conversion) is compiled into this one function: the calls
// between those small routines took about 170 of a pass's 3,350 instructions.
// The rare routes (a line across blocks, a long number) stay out of line.
[[gnu::flatten]] void ReadReal(std::string_view leadAndPrompt, std::size_t promptSize,
                               std::string& defaultText, KeptNumber& kept, double& value) {
  bool replaced = PromptShownLine(leadAndPrompt, defaultText);
  for (;;) {
    if (!replaced && kept.known) {
      value = kept.value;
      return;
    }
    const RealConversion result = TypedTextToReal(defaultText);
    value = result.value;
    kept = KeptNumber{result.value, result.errorPos == 0};
    if (kept.known) return;
    Write('\a');
    replaced =
        PromptShownLine(leadAndPrompt.substr(leadAndPrompt.size() - promptSize), defaultText);
  }
}

}  // namespace quorvel
