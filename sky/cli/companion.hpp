// The project's companion programs, which quorvel-sky starts only for the
// commands that need their libraries (quorvel-sky-render for PNG and PDF,
// quorvel-sky-measure for photographs), so that no other command loads
// them. They are installed beside quorvel-sky and found there, never on
// PATH or in the working directory.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::sky::cli {

// The program `name` beside the program at the absolute path `self`; empty
// for a path that is empty or not absolute.
std::string CompanionBeside(std::string_view self, std::string_view name);

// The program `name` beside the running one (/proc/self/exe's folder); empty
// when that cannot be known.
std::string CompanionPath(std::string_view name);

// What one run of a companion gave. `problem` says why quorvel-sky could not
// start it or wait for it, or that a signal ended it (status is then 1);
// otherwise status is its exit status.
struct CompanionRun {
  int status = 1;
  std::string out;  // its standard output
  std::string err;  // its standard error, when captured
  std::string problem;
};

// Runs the companion at `program` (called `name` in messages) with the
// arguments and waits for it. `input`, when given, is its standard input
// (/dev/null otherwise), written whole before its output is read: for
// companions that read all of their input first. Its standard error is
// captured when `captureErrors` (read side by side with its output, so that
// either may be long), else it goes to quorvel-sky's own. `hint`
// follows the reason when it cannot be started.
CompanionRun RunCompanion(const std::string& program, std::string_view name,
                          const std::vector<std::string>& arguments,
                          std::optional<std::string_view> input, bool captureErrors,
                          std::string_view hint);

}  // namespace quorvel::sky::cli
