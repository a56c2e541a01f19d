#include "sky/cli/command.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "quorvel_version.hpp"
#include "sky/cli/subcommand.hpp"

namespace quorvel::sky::cli {

namespace {

// The subcommand's names as a list for a message: "a, b or c".
std::string NameList(const std::vector<CLI::App*>& commands) {
  std::string list;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    if (i > 0) list += i + 1 == commands.size() ? " or " : ", ";
    list += commands[i]->get_name();
  }
  return list;
}

int RunCommand(int argc, const char* const argv[], std::ostream& out, std::ostream& err) {
  CLI::App app{
      "quorvel-sky: the Sun and Venus at any instant from 1600 to 2200, for quorvel's dialogue",
      "quorvel-sky"};
  app.set_version_flag("--version", std::string("quorvel-sky ") + QUORVEL_VERSION_TEXT);
  app.require_subcommand(1);
  // The subcommand named (the first argument, which is no option) is the one
  // registered and built, so that start-up does not grow with their number.
  // Every name is registered, without options, where the parser lists them:
  // for the help, and for a name it does not know.
  const std::string_view named = argc > 1 ? argv[1] : "-";
  const auto registered = Subcommands();
  const auto chosen = std::find_if(registered.begin(), registered.end(),
                                   [named](const Subcommand& s) { return s.name == named; });
  Runner run;
  if (chosen != registered.end()) {
    run = chosen->build(*app.add_subcommand(std::string(chosen->name), std::string(chosen->help)));
  } else if (named != "--version") {
    for (const Subcommand& subcommand : registered) {
      app.add_subcommand(std::string(subcommand.name), std::string(subcommand.help));
    }
  }
  // CLI11 would only say that a subcommand is required.
  if (!named.empty() && named[0] != '-' && chosen == registered.end()) {
    err << "quorvel-sky: unknown command '" << named << "' (" << NameList(app.get_subcommands({}))
        << ")\n";
    return UsageError;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    errno = 0;
    return Flushed(app.exit(e, out, err), out, err);
  } catch (const CLI::CallForAllHelp& e) {
    errno = 0;
    return Flushed(app.exit(e, out, err), out, err);
  } catch (const CLI::CallForVersion& e) {
    errno = 0;
    return Flushed(app.exit(e, out, err), out, err);
  } catch (const CLI::ParseError& e) {
    err << "quorvel-sky: " << e.what() << "\n";
    return UsageError;
  }
  try {
    return run(out, err);
  } catch (const Stop& stop) {
    err << "quorvel-sky: " << stop.message << "\n";
    return stop.status;
  } catch (const Silent& silent) {
    return silent.status;
  }
}

}  // namespace

int RunSky(int argc, const char* const argv[], std::ostream& out, std::ostream& err) {
  try {
    return RunCommand(argc, argv, out, err);
  } catch (const std::bad_alloc&) {
    err << "quorvel-sky: out of memory\n" << std::flush;
    return NoAnswer;
  }
}

}  // namespace quorvel::sky::cli
