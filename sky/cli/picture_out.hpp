// A picture written as -o and --format ask, for every command that draws.
#pragma once

#include <string>

namespace quorvel::sky::cli {

// The picture in the format `format` (--format) or the extension of
// `output` (-o) asks for (SVG when neither does), returned for standard
// output (no -o, or -o -) or written whole to the file. PNG and PDF come from
// quorvel-sky-render, which reports its own failures (Silent); a bad format
// or extension is Stop (usage error), a failed write Stop (no answer).
std::string PictureOut(const std::string& output, const std::string& format,
                       const std::string& svg);

}  // namespace quorvel::sky::cli
