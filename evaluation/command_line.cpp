/*
 * Matches a lone argument against two fixed texts and sends the one found through the console
 * buffer; an empty view means no reply.
 */
#include "evaluation/command_line.hpp"

#include "console/fatal.hpp"
#include "console/output.hpp"
#include "quorvel_version.hpp"

namespace quorvel {
namespace {

constexpr std::string_view UsageText =
    "Usage: quorvel [--help | --version]\n"
    "\n"
    "quorvel derives the solar parallax and the astronomical unit from a transit\n"
    "of Venus seen at two sites. It asks for one value at a time on standard\n"
    "input, from a person at a terminal or from a script (quorvel < answers);\n"
    "pressing Enter keeps the default shown in parentheses. It runs until its\n"
    "input ends.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Any other argument is ignored. The manual page, man quorvel, tells more.\n";

constexpr std::string_view VersionLine = "quorvel " QUORVEL_VERSION_TEXT "\n";

}  // namespace

std::string_view CommandLineReply(int argc, const char* const argv[]) {
  // argc counts the program name: quorvel --help gives 2, while quorvel --help x gives 3 and gets
  // no reply. The null test comes first because a string_view must not be built from a null
  // pointer.
  if (argc != 2 || argv[1] == nullptr) return {};
  const std::string_view argument = argv[1];
  if (argument == "--help") return UsageText;
  if (argument == "--version") return VersionLine;
  return {};
}

bool AnswerCommandLine(int argc, const char* const argv[]) {
  const std::string_view reply = CommandLineReply(argc, argv);
  if (reply.empty()) return false;
  InstallFatalErrorHandling();
  Write(reply);
  // Write only fills the buffer, and main returns right after this call, so without the flush the
  // text would be lost.
  FlushOutput();
  return true;
}

}  // namespace quorvel
