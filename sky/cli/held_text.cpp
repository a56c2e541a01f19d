/*
 * Holds output in a string and a temporary file, then copies both out in the order the text came.
 * Spill moves the string to the file's end, so at Release the file has the earlier part and goes
 * first.
 */
#include "sky/cli/held_text.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace quorvel::sky::cli {

namespace {

// Writes a piece of held text with each mark replaced by what atMark says.
void WriteMarked(std::ostream& out, std::string_view text,
                 const std::function<std::string()>& atMark) {
  for (;;) {
    const std::size_t mark = text.find(HeldMark);
    // Without a mark, find gives npos, the largest size_t, so min picks the whole remaining piece.
    out.write(text.data(), static_cast<std::streamsize>(std::min(mark, text.size())));
    if (mark == std::string_view::npos) return;
    out << atMark();
    text.remove_prefix(mark + 1);
  }
}

}  // namespace

bool Spill(HeldText& held) {
  if (!held.spill) held.spill.reset(std::tmpfile());
  if (!held.spill) return false;
  const bool written =
      std::fwrite(held.text.data(), 1, held.text.size(), held.spill.get()) == held.text.size();
  held.text.clear();
  return written;
}

bool Release(HeldText& held, std::ostream& out, const std::function<std::string()>& atMark) {
  if (held.spill) {
    if (std::fflush(held.spill.get()) != 0) return false;
    std::rewind(held.spill.get());
    std::array<char, 1 << 16> block{};
    for (;;) {
      const std::size_t n = std::fread(block.data(), 1, block.size(), held.spill.get());
      // A mark is one byte, so the edge of a block can't split it.
      WriteMarked(out, std::string_view(block.data(), n), atMark);
      if (n < block.size()) break;
    }
    // A short read means the end or an error; ferror tells them apart.
    if (std::ferror(held.spill.get())) return false;
  }
  WriteMarked(out, held.text, atMark);
  out << std::flush;
  return static_cast<bool>(out);
}

}  // namespace quorvel::sky::cli
