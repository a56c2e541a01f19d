// A subcommand of quorvel-sky, and what every subcommand shares: its
// statuses, the exceptions that end it, and the arguments' validators and
// converters. A subcommand is one file sky/cli/NAME_command.cpp that defines
// its options struct and BuildNAME, registered by one line in
// sky/cli/subcommands.cpp (docs/development.md tells how).
#pragma once

#include <CLI/CLI.hpp>
#include <cerrno>
#include <fstream>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sky/all.hpp"
#include "sky/cli/places.hpp"

namespace quorvel::sky::cli {

inline constexpr int UsageError = 2;  // bad arguments: one line on standard error
inline constexpr int NoAnswer = 1;    // a request without answer, or a failed write

// Ends a subcommand with its status and one line for standard error.
struct Stop {
  int status;
  std::string message;
};

// Ends a subcommand whose line another program (the renderer) has written.
struct Silent {
  int status;
};

// Runs a parsed subcommand: writes its answer to `out` (and only a line to
// `err`, through Stop), returns the exit status.
using Runner = std::function<int(std::ostream& out, std::ostream& err)>;

// A subcommand: its name and one line of help, both registered at start-up,
// and `build`, which adds its options to its CLI11 app (bound to a fresh
// options struct) and returns its runner. Only the subcommand named on the
// command line is built, so start-up does not grow with their number.
struct Subcommand {
  std::string_view name;
  std::string_view help;
  Runner (*build)(CLI::App& command);
};

// Every subcommand, in the order the help lists them.
std::span<const Subcommand> Subcommands();

// A runner for a subcommand whose whole answer is one text: writes it and
// returns the status of the write (Flushed).
template <typename Options>
Runner TextRunner(std::shared_ptr<Options> options, std::string (*answer)(const Options&));

// The status, once what went to `out` has reached it; a write that failed
// (a full disk, a file-size limit, a closed pipe) is status 1, said once.
int Flushed(int status, std::ostream& out, std::ostream& err);

// Outside text that was no UTF-8 went out with U+FFFD for its bytes: noted
// by the writer, said once on standard error when the command ends.
void NoteNotUtf8();
// Whether it was noted (and forgets the note).
bool TakeNotUtf8Note();

// Validators for CLI11 (check): each accepts what its converter below takes,
// and says why not in the one line CLI11 prefixes with the option's name.
// They add nothing to the help's text.
CLI::Validator DateValidator();   // YYYY-MM-DD, a day of the Gregorian or Julian calendar
CLI::Validator TimeValidator();   // hh:mm or hh:mm:ss
CLI::Validator SigmaValidator();  // a decimal number of solar radii from 1e-12 to 1

// The arguments as the library takes them; `name` is the option's or the
// argument's, for the message. Each throws Stop (usage error) for a text the
// validator would refuse; InstantArgument throws Stop (no answer) for an
// instant outside the library's years.
// A date typed in the Julian calendar (julian) is returned as its Gregorian day.
CalendarDate DateArgument(const std::string& name, const std::string& text, bool julian = false);
// --julian: DATE (and the dates a command reads) in the Julian calendar.
void AddJulianOption(CLI::App& command, bool& julian);
double TimeArgument(const std::string& name, const std::string& text);
// A site's message is NAME "TEXT": what is wrong (e.g. sites that would do).
GivenSite GivenSiteArgument(const std::string& name, const std::string& text);
// The instant, in range as it is shown: to the whole second, so that
// 2200-12-31 23:59:59.6 (shown as 2201-01-01T00:00:00Z) is out of range too.
// `deltaT` (TT - UT1, seconds) replaces the built-in series when given.
Instant InstantArgument(const std::string& name, const CalendarDate& date, double seconds,
                        std::optional<double> deltaT);
// The end of a command asked about a date no transit touches (no answer):
// "DATE 2013-06-06: no transit of Venus on this date; the nearest are
// 2012-06-05/06 and 2117-12-10/11" for the date typed as `text` (Julian:
// with its Gregorian day); a Gregorian date 9 to 13 days before a transit
// adds "(a Julian date? add --julian)".
Stop NoTransitOn(const std::string& text, CalendarDate date, bool julian = false);
// --sigma as typed, when given: solar radii (0x10, inf, 1e999, 1e-320 and
// the empty text are refused as the log refuses them).
std::optional<double> SigmaArgument(const std::optional<std::string>& text);

// The sites of a command, as typed: --site once per site, in order, or
// --site1 and --site2, the first and the second under the names scripts
// have long used. One way or the other, not both.
struct SiteOptions {
  std::vector<std::string> sites;    // --site
  std::optional<std::string> site1;  // --site1
  std::optional<std::string> site2;  // --site2
};
// Adds --site, --site1 and --site2; `use` ends --site's help (what the sites
// are for, how many).
void AddSiteOptions(CLI::App& command, SiteOptions& options, const std::string& use);
// The sites in order, each as GivenSiteArgument reads it. Stop (usage
// error) for both ways mixed, --site2 without --site1, or fewer than
// `least` or more than `most` sites; `command` names the subcommand there.
std::vector<GivenSite> SitesArgument(const SiteOptions& options, std::string_view command,
                                     std::size_t least, std::size_t most);
// Stop (usage error) when the two sites of a reduction are one place: no
// baseline, so no parallax (only the dialogue's column would print a number,
// and a meaningless one).
void RequireTwoPlaces(const Site& site1, const Site& site2);

// The options every subcommand that computes an instant takes: --delta-t,
// --venus-radius and --ephemeris, as typed.
struct ConventionOptions {
  std::optional<double> deltaT;           // TT - UT1, seconds
  std::string venusRadius = "published";  // published or body
  std::string ephemeris = "de405";        // de405 or vsop87
};
void AddConventionOptions(CLI::App& command, ConventionOptions& options);

// -o/--output and --format of the commands that draw (PictureOut reads them).
void AddPictureOptions(CLI::App& command, std::string& output, std::string& format);
// The conventions they ask for; Stop (usage error) for a Delta T beyond an hour.
Conventions ConventionsOf(const ConventionOptions& options);

// The log `name` to read: standard input for "-", otherwise the file, opened
// into `file`, which must open and be no folder (else Stop, no answer).
std::istream& LogStream(const std::string& name, std::ifstream& file);

template <typename Options>
Runner TextRunner(std::shared_ptr<Options> options, std::string (*answer)(const Options&)) {
  return [options, answer](std::ostream& out, std::ostream& err) {
    const std::string text = answer(*options);
    errno = 0;
    out << text;
    return Flushed(0, out, err);
  };
}

}  // namespace quorvel::sky::cli
