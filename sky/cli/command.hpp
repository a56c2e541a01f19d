// quorvel-sky's command line: parses the arguments with CLI11, calls the
// library and prints. Standard output and error are given, so that tests run
// it in-process.
#pragma once

#include <ostream>

namespace quorvel::sky::cli {

// Exit status: 0 success (and --help, --version), 2 a usage error (one line on
// `err`, nothing on `out`), 1 a request without answer (a date out of range,
// no transit; one line on `err`).
int RunSky(int argc, const char* const argv[], std::ostream& out, std::ostream& err);

}  // namespace quorvel::sky::cli
