// Output held back until the whole input has proved valid, so that a bad
// line at the end leaves nothing half-written: in memory up to BufferMax,
// then in an unnamed temporary file. Marks in it stand for text known only
// at the end (reduce's residuals and flags), written in as it is released.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace quorvel::sky::cli {

inline constexpr std::size_t BufferMax = std::size_t{1} << 20;  // bytes held before spilling

struct HeldText {
  std::string text;  // appended to by the caller; Spill empties it
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> spill{nullptr, std::fclose};
};

// Where a text known only at the end goes. No row holds this byte otherwise
// (reduce's dates and times are validated, JSON escapes it).
inline constexpr char HeldMark = '\x01';

// Moves the text in memory to the end of the temporary file (made at the
// first call); false when there is no temporary file or the write failed.
bool Spill(HeldText& held);

// Writes the held text to `out` and flushes it, each mark replaced by what
// `atMark` returns for it (called once per mark, in order). False when the
// temporary file or `out` failed.
bool Release(HeldText& held, std::ostream& out, const std::function<std::string()>& atMark);

}  // namespace quorvel::sky::cli
