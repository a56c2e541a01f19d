/*
 * Turns what was typed on the command line into the values subcommands compute with, and ends a
 * command with a Stop when the text will not do. A date, time or sigma meets its Check function
 * twice: a validator keeps only the problem, for CLI11 to report, and later the converter keeps
 * the value. What depends on several options together, such as a date's calendar or the number of
 * sites, is settled in the converters, once parsing is over. The one state kept between calls is
 * the note about text that was not UTF-8.
 */
#include "sky/cli/subcommand.hpp"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "io/write_file.hpp"
#include "sky/core/conventions.hpp"
#include "sky/text/format.hpp"
#include "sky/text/time_text.hpp"

namespace quorvel::sky::cli {

namespace {

// An argument's one check: the value its text gives, or why the text is
// refused. The validator and the converter of each argument both use it.
template <typename T>
struct Checked {
  // Set exactly when problem is empty. Each check must keep this, since ValidatorOf looks at
  // problem alone and Converted at value alone.
  std::optional<T> value;
  std::string problem;  // when there is no value
};

Checked<CalendarDate> CheckDate(const std::string& text) {
  const std::optional<CalendarDate> date = ParseDate(text);
  if (date) return {date, ""};
  return {std::nullopt, "'" + text + "' is not a date (YYYY-MM-DD)"};
}

// A day of either calendar: --julian, read after the validators, says which.
Checked<CalendarDate> CheckDateOfEitherCalendar(const std::string& text) {
  // A text bad in both calendars keeps the Gregorian message. A day that only the Julian calendar
  // has, such as 1700-02-29, passes with an empty date as its value: that is enough for a
  // validator, which drops the value, but this check must not be given to Converted.
  Checked<CalendarDate> gregorian = CheckDate(text);
  if (gregorian.value || !ParseCivilDate(text, true)) return gregorian;
  return {CalendarDate{}, ""};
}

Checked<double> CheckTime(const std::string& text) {
  const std::optional<double> seconds = ParseTime(text);
  if (seconds) return {seconds, ""};
  return {std::nullopt, "'" + text + "' is not a time (hh:mm or hh:mm:ss)"};
}

Checked<double> CheckSigma(const std::string& text) {
  const std::optional<double> sigma = ParseSigma(text);
  if (sigma) return {sigma, ""};
  return {std::nullopt,
          Quoted(text) + " is no sigma: a decimal number of solar radii from 1e-12 to 1"};
}

// A CLI11 check from a check of ours; no description, so that the help's
// text is unchanged.
template <typename T>
CLI::Validator ValidatorOf(Checked<T> (*check)(const std::string&)) {
  // CLI11 takes an empty string for success and anything else for the error to show, which is what
  // problem holds.
  return CLI::Validator([check](std::string& text) { return check(text).problem; }, "");
}

// The value, or Stop (usage error) with the option's or argument's name.
template <typename T>
T Converted(Checked<T> (*check)(const std::string&), const std::string& name,
            const std::string& text) {
  // Checked again, so a text that met no validator is still refused, in the same words.
  Checked<T> checked = check(text);
  if (!checked.value) throw Stop{UsageError, name + ": " + checked.problem};
  return *checked.value;
}

// ConventionsOf spells this limit out in its message, so the two must change together.
constexpr double MaxDeltaT = 3600;  // seconds: ten times the largest Delta T of 1600-2200

}  // namespace

namespace {
bool notUtf8 = false;
}  // namespace

void NoteNotUtf8() {
  notUtf8 = true;
}

bool TakeNotUtf8Note() {
  // Read before it is cleared: a second call returns false until the next note.
  const bool noted = notUtf8;
  notUtf8 = false;
  return noted;
}

int Flushed(int status, std::ostream& out, std::ostream& err) {
  // Buffered text can fail as late as the flush, so the stream is tested only after it. A failed
  // write replaces whatever status the caller passed.
  out.flush();
  if (out) return status;
  err << "quorvel-sky: " << OutputProblem() << "\n";
  return NoAnswer;
}

CLI::Validator DateValidator() {
  return ValidatorOf(CheckDateOfEitherCalendar);
}

CLI::Validator TimeValidator() {
  return ValidatorOf(CheckTime);
}

CLI::Validator SigmaValidator() {
  return ValidatorOf(CheckSigma);
}

CalendarDate DateArgument(const std::string& name, const std::string& text, bool julian) {
  // The validator also let through days that only the Julian calendar has, so without --julian the
  // strict Gregorian check decides here: 1700-02-29 ends in a Stop.
  if (!julian) return Converted(CheckDate, name, text);
  const std::optional<CivilDate> typed = ParseCivilDate(text, true);
  if (!typed) {
    throw Stop{UsageError,
               name + ": " + Quoted(text) + " is not a date of the Julian calendar (YYYY-MM-DD)"};
  }
  // For example, 1761-05-26 typed in the Julian calendar becomes 1761-06-06, 11 days later.
  const CivilDate gregorian = GregorianFromJulian(*typed);
  return {gregorian.year, gregorian.month, gregorian.day};
}

// CLI11 keeps a reference to the variable and writes it while parsing, after this function has
// returned. The variable must live until then, as must those given to the other Add functions
// below.
void AddJulianOption(CLI::App& command, bool& julian) {
  command.add_flag("--julian", julian,
                   "DATE is in the Julian calendar (as in Britain and its colonies until 1752, "
                   "Russia until 1918)");
}

double TimeArgument(const std::string& name, const std::string& text) {
  return Converted(CheckTime, name, text);
}

GivenSite GivenSiteArgument(const std::string& name, const std::string& text) {
  const GivenSiteText parsed = LookUpSite(text);
  if (!parsed.site) throw Stop{UsageError, name + " " + parsed.problem};
  return *parsed.site;
}

void AddSiteOptions(CLI::App& command, SiteOptions& options, const std::string& use) {
  // Without extra arguments each --site takes one value and the list grows by repeating the
  // option. Otherwise a list option would also swallow the words after it, such as a DATE.
  command
      .add_option("--site", options.sites,
                  "a place's name, or LAT,LON[,HEIGHT]: degrees north and east, or with N or S "
                  "and E or W (21.3N,157.8W); metres. " +
                      use)
      ->type_name("SITE")
      ->allow_extra_args(false);
  command.add_option("--site1", options.site1, "the first site (as --site)")->type_name("SITE");
  command.add_option("--site2", options.site2, "the second site (as --site)")->type_name("SITE");
}

std::vector<GivenSite> SitesArgument(const SiteOptions& options, std::string_view command,
                                     std::size_t least, std::size_t most) {
  // The order of the tests matters: mixing the two ways is refused first, then a lone --site2, and
  // only then can the sites be counted from a single source.
  if (!options.sites.empty() && (options.site1 || options.site2)) {
    throw Stop{UsageError, std::string(options.site1 ? "--site1" : "--site2") +
                               " and --site together: give every site with --site, or --site1 "
                               "and --site2"};
  }
  if (options.site2 && !options.site1) throw Stop{UsageError, "--site2 without --site1"};
  std::vector<GivenSite> sites;
  // With --site1 the pair is counted, otherwise the --site list, which may be empty.
  const std::size_t given = options.site1 ? (options.site2 ? 2 : 1) : options.sites.size();
  if (given < least || given > most) {
    std::string what = std::string(command);
    if (least == 2 && most == 2) {
      what += " takes two sites (--site A --site B, or --site1 A --site2 B)";
    } else if (least == 1 && most == 2) {
      what += " takes one site or two (--site A [--site B])";
    } else if (most == 1) {
      what += " takes one site at most (--site A)";
    } else {
      what += " takes one site or more (--site A, once per site)";
    }
    // With least and most both 2 and a single --site, the message ends in "1 given"; with no site
    // at all it ends in "none given".
    throw Stop{UsageError, what + "; " + (given == 0 ? "none" : std::to_string(given)) + " given"};
  }
  // Only one of the two sources can hold sites by now, so the loop below adds nothing after a
  // pair.
  if (options.site1) {
    sites.push_back(GivenSiteArgument("--site1", *options.site1));
    if (options.site2) sites.push_back(GivenSiteArgument("--site2", *options.site2));
  }
  for (const std::string& text : options.sites) sites.push_back(GivenSiteArgument("--site", text));
  return sites;
}

Instant InstantArgument(const std::string& name, const CalendarDate& date, double seconds,
                        std::optional<double> deltaT) {
  const std::optional<Instant> instant = InstantAt(date, seconds, deltaT);
  // The rounded time is only tested; the instant returned keeps its fraction. At 23:59:59.6 the
  // 86399.6 seconds round to 86400, the next midnight, which on the last day of the last year is
  // out of range.
  if (!instant || !InstantAt(date, std::round(seconds), deltaT)) {
    throw Stop{NoAnswer, name + ": the date lies outside the years " + std::to_string(FirstYear) +
                             " to " + std::to_string(LastYear)};
  }
  return *instant;
}

// The Stop is returned, not thrown, so throwing it is left to the caller.
Stop NoTransitOn(const std::string& text, CalendarDate date, bool julian) {
  // The nearest transits are named in the Gregorian calendar; a Julian DATE
  // says which Gregorian day it is, so the two can be compared.
  std::string message = "DATE " + ShownText(text);
  if (julian) message += " (Julian; " + DateText(date) + " Gregorian)";
  message += ": no transit of Venus on this date; " + NearestTransitsText(date);
  // The Julian calendar ran 10 to 13 days behind the Gregorian from 1582 to
  // 2100: a transit that soon after is most likely the date's own.
  for (int days = 9; days <= 13 && !julian; ++days) {
    // A day DateAfter cannot give is passed over. For 2012-05-24, steps 9 to 11 reach 2 to 4 June;
    // step 12 gives 5 June, which the transit touches, so the hint is added once and the search
    // ends.
    const std::optional<CalendarDate> later = DateAfter(date, days);
    if (later && TransitTouching(*later)) {
      message += " (a Julian date? add --julian)";
      break;
    }
  }
  return {NoAnswer, message};
}

void RequireTwoPlaces(const Site& site1, const Site& site2) {
  // A metre apart: two observers can stand no closer, and a reduction
  // needs thousands of kilometres to mean anything.
  if (SitesApartMetres(site1, site2) < 1) {
    throw Stop{UsageError, "the two sites are one place: a parallax needs two sites apart"};
  }
}

std::optional<double> SigmaArgument(const std::optional<std::string>& text) {
  // An option not given stays without a value; an empty text was given, and is checked like any
  // other.
  if (!text) return std::nullopt;
  return Converted(CheckSigma, "--sigma", *text);
}

void AddPictureOptions(CLI::App& command, std::string& output, std::string& format) {
  command.add_option("-o,--output", output,
                     "FILE: write the picture there, not to standard output; .svg, .png or .pdf "
                     "chooses the format");
  command.add_option(
      "--format", format,
      "svg, png or pdf (default: -o's extension, else svg); PNG and PDF are drawn by "
      "quorvel-sky-render");
}

void AddConventionOptions(CLI::App& command, ConventionOptions& options) {
  // CLI11 sees to it that this is a number; its range is checked in ConventionsOf.
  command.add_option("--delta-t", options.deltaT,
                     "SECONDS: TT - UT1 for every instant, instead of the built-in series "
                     "(then every time is UT1)");
  command
      .add_option("--venus-radius", options.venusRadius,
                  "published (" + Fixed(VenusRadiusAt1Au, 2) +
                      "\" at 1 au, the default) or body (" + Fixed(VenusBodyRadiusKm, 1) + " km)")
      ->check(CLI::IsMember({"published", "body"}));
  command
      .add_option("--ephemeris", options.ephemeris,
                  "de405 (JPL DE405 for 1960-2060, VSOP87 outside; the default) or vsop87 (VSOP87 "
                  "at every date)")
      ->check(CLI::IsMember({"de405", "vsop87"}));
}

Conventions ConventionsOf(const ConventionOptions& options) {
  Conventions conventions;
  if (options.deltaT) {
    // Written as a negated <= so that NaN, for which every such comparison is false, is refused
    // too. Exactly 3600 and -3600 pass.
    if (!(std::fabs(*options.deltaT) <= MaxDeltaT)) {
      throw Stop{UsageError, "--delta-t: must be a number of seconds from -3600 to 3600"};
    }
    conventions.deltaT = options.deltaT;
  }
  // Only the words that differ from the defaults are compared, here and for the ephemeris, so any
  // other text means the default. A new choice must be added both here and to the IsMember list in
  // AddConventionOptions.
  conventions.venusRadius =
      options.venusRadius == "body" ? VenusRadius::Body : VenusRadius::Published;
  conventions.theory =
      options.ephemeris == "vsop87" ? EphemerisTheory::Vsop87 : EphemerisTheory::De405;
  return conventions;
}

// The result refers to std::cin or to the caller's file, so file must outlive the reading; for "-"
// it is left unopened.
std::istream& LogStream(const std::string& name, std::ifstream& file) {
  if (name == "-") return std::cin;
  file.open(name, std::ios::binary);
  if (!file) throw Stop{NoAnswer, name + ": cannot open: " + std::strerror(errno)};
  // A folder opens, then reads as nothing.
  std::error_code ignored;
  // The form with an error code does not throw; if the question itself fails, the name counts as
  // no folder.
  if (std::filesystem::is_directory(name, ignored)) {
    throw Stop{NoAnswer, name + ": cannot be read: " + std::strerror(EISDIR)};
  }
  return file;
}

}  // namespace quorvel::sky::cli
