// Writing a whole file or none of it.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::sky::cli {

// Writes `text` to `path` through a temporary file beside it, renamed over
// the path once complete, so that no reader ever sees half a file and a
// failed run leaves none behind. Returns an empty string on success,
// otherwise why it failed (the temporary file is removed).
std::string WriteWholeFile(const std::string& path, std::string_view text);

}  // namespace quorvel::sky::cli
