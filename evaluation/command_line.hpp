// The command line. quorvel is a dialogue and ignores its arguments, with two
// exceptions a Unix user expects: --help or --version, given as the only
// argument, print a short usage text or the version and end the run with
// status 0 instead of starting the dialogue.
#pragma once

#include <string_view>

namespace quorvel {

// The text to print for this command line: the usage text for a lone --help,
// the version line for a lone --version, empty for anything else (the
// dialogue runs). Lines end with LF, as other command-line programs' do.
std::string_view CommandLineReply(int argc, const char* const argv[]);

// Prints CommandLineReply's text and returns true when there is one; returns
// false, having written nothing, otherwise. A failure to write it is the fatal
// input/output error report.
bool AnswerCommandLine(int argc, const char* const argv[]);

}  // namespace quorvel
