// A picture written as -o and --format ask, for every command that draws.
#pragma once

#include <string>

#include "sky/figures/svg.hpp"

namespace quorvel::sky::cli {

// The scene in the format `format` (--format) or the extension of `output`
// (-o) asks for (SVG when neither does), returned for standard output (no -o,
// or -o -) or written whole to the file. Text that is not UTF-8 is mended and
// said once. PNG and PDF come from quorvel-sky-render, which reports its own
// failures (Silent); a bad format or extension is Stop (usage error), a failed
// write Stop (no answer).
std::string PictureOut(const std::string& output, const std::string& format,
                       const svg::Scene& scene);

}  // namespace quorvel::sky::cli
