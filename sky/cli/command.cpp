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
#include "sky/cli/suggest.hpp"

namespace quorvel::sky::cli {

namespace {

// An argument that is an option by its looks: a dash then no digit or
// point, so that -33.862,151.205 or -1:00 is a value.
bool LooksLikeOption(std::string_view word) {
  return word.size() > 1 && word[0] == '-' && (word[1] < '0' || word[1] > '9') && word[1] != '.';
}

// Why CLI11 refused the command line: the first unknown option it left over,
// with the names it is nearest, else CLI11's own words.
std::string ParseProblem(const CLI::App& app, const CLI::ParseError& e) {
  const std::vector<CLI::App*> parsed = app.get_subcommands();
  const CLI::App& where = parsed.empty() ? app : *parsed.front();
  for (const CLI::App* command : {&where, &app}) {
    for (const std::string& word : command->remaining()) {
      if (!LooksLikeOption(word) || word == "--") continue;
      const std::string typed = word.substr(0, word.find('='));
      const std::string prefix = parsed.empty() ? "" : where.get_name() + ": ";
      const std::vector<std::string> near = NearestNames(typed, OptionNames(where));
      if (!near.empty()) {
        return prefix + "unknown option " + ShownText(typed) + "; did you mean " +
               Alternatives(near) + "?";
      }
      return prefix + "unknown option " + ShownText(typed) + " (quorvel-sky " +
             (parsed.empty() ? "--help lists the commands and options)"
                             : where.get_name() + " --help lists its options)");
    }
  }
  return e.what();
}

// An option or argument given an empty value (--tz "", -o ""): refused,
// as a value that is no value, rather than taken as the option left out.
// Returns the message, or an empty string when every value has a text.
std::string EmptyValue(const CLI::App& app) {
  for (const CLI::App* command : app.get_subcommands()) {
    for (const CLI::Option* option : command->get_options()) {
      if (option->get_type_size() == 0) continue;  // a flag
      for (const std::string& value : option->results()) {
        if (!value.empty()) continue;
        return option->get_name() + ": the value is empty (leave the option out for its default)";
      }
    }
  }
  return "";
}

// What quorvel-sky alone says: the commands and where help is.
std::string Usage() {
  std::string usage = "usage: quorvel-sky COMMAND [ARGUMENTS]\n";
  std::size_t width = 0;
  for (const Subcommand& s : Subcommands()) width = std::max(width, s.name.size());
  for (const Subcommand& s : Subcommands()) {
    usage.append("  ").append(s.name).append(width - s.name.size() + 2, ' ').append(s.help) += '\n';
  }
  usage += "quorvel-sky --help says more, quorvel-sky COMMAND --help what a command takes\n";
  return usage;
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
  if (argc <= 1) {
    err << Usage();
    return UsageError;
  }
  if (!named.empty() && named[0] != '-' && chosen == registered.end()) {
    const std::vector<std::string> near = NearestNames(named, SubcommandNames(app));
    err << "quorvel-sky: unknown command " << Quoted(named);
    if (near.empty()) {
      err << " (" << Alternatives(SubcommandNames(app)) << ")\n";
    } else {
      err << "; did you mean " << Alternatives(near)
          << "? (quorvel-sky --help lists the commands)\n";
    }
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
    err << "quorvel-sky: " << EscapedControls(ParseProblem(app, e)) << "\n";
    return UsageError;
  }
  if (const std::string empty = EmptyValue(app); !empty.empty()) {
    err << "quorvel-sky: " << EscapedControls(empty) << "\n";
    return UsageError;
  }
  try {
    return run(out, err);
  } catch (const Stop& stop) {
    // Messages quote what users typed and files held: a newline or an
    // escape there must not reach the terminal as one.
    err << "quorvel-sky: " << EscapedControls(stop.message) << "\n";
    return stop.status;
  } catch (const Silent& silent) {
    return silent.status;
  }
}

}  // namespace

int RunSky(int argc, const char* const argv[], std::ostream& out, std::ostream& err) {
  try {
    TakeNotUtf8Note();
    const int status = RunCommand(argc, argv, out, err);
    if (TakeNotUtf8Note()) {
      err << "quorvel-sky: text that is not UTF-8 was written with U+FFFD in place of its bytes\n";
    }
    return status;
  } catch (const std::bad_alloc&) {
    err << "quorvel-sky: out of memory\n" << std::flush;
    return NoAnswer;
  }
}

}  // namespace quorvel::sky::cli
