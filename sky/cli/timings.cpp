/*
 * Runs a reduction from parsed arguments to finished text. AddTimingsOptions binds the command
 * line to a TimingsArguments, ReduceTimingsArguments turns that into options, a log and its
 * reduction, and RunTimings hands the result to one of three writers: table, CSV or JSON. Failures
 * on the way leave as a thrown Stop, so the writers deal with successful reductions. The reduced
 * rows point into the log, which must therefore live as long as they are read. ContactsLogCsv goes
 * the other way and writes predicted contacts in the column order of a log.
 */
#include "sky/cli/timings.hpp"

#include <erfam.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "sky/cli/conventions.hpp"
#include "sky/cli/format.hpp"
#include "sky/cli/json.hpp"
#include "sky/cli/log_read.hpp"
#include "sky/text/format.hpp"
#include "sky/text/time_text.hpp"
#include "sky/text/utf8.hpp"
#include "sky/writers/timings.hpp"

namespace quorvel::sky::cli {

using writers::ModelFloor;
using writers::PredictedInstants;
using writers::TimingsObject;
using writers::UseName;
using writers::Warning;

namespace {

// A whole number with a comma every three digits: 149,597,871.
std::string Grouped(double value) {
  // Rounds first and groups from the right, so an insertion never shifts a position still to come:
  // 1234567 becomes 1234,567 and then 1,234,567. The sign is set aside meanwhile, since it would
  // count as a digit and could end up before a comma.
  std::string digits = Fixed(std::fabs(value), 0);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return value < 0 ? "-" + digits : digits;
}

// Counts bytes, not columns, so it suits ASCII text alone; a text already wide enough comes back
// whole, never cut.
std::string Padded(std::string text, std::size_t width, bool right = false) {
  if (text.size() >= width) return text;
  return right ? std::string(width - text.size(), ' ') + text
               : text + std::string(width - text.size(), ' ');
}

std::string MethodText(TimingMethod method) {
  return method == TimingMethod::Halley ? "Halley's method (durations between one observer's "
                                          "contacts)"
                                        : "Delisle's method (each timing against its prediction)";
}

}  // namespace

// The options keep references to the fields of `a`, so it must outlive the parsing of the command.
void AddTimingsOptions(CLI::App& command, TimingsArguments& a) {
  command
      .add_option("--method", a.method,
                  "delisle (each timing against its prediction; the default) or halley (durations "
                  "between contacts of one observer: clock errors cancel)")
      ->check(CLI::IsMember({"delisle", "halley"}));
  command.add_flag("--keep-all", a.keepAll,
                   "use every timing: set none aside by the residual rule");
  command.add_flag("--contact-offsets", a.contactOffsets,
                   "fit a constant offset per contact kind (the black drop)");
  command.add_option("--sigma", a.sigma, "SECONDS: the uncertainty of timings without their own");
  command
      .add_option("--clock", a.clock,
                  "utc (default), lmt, or apparent (also lat, local apparent time), any case: "
                  "the clock of timings without their own")
      ->check(CLI::IsMember({"utc", "lmt", "apparent", "lat"}, CLI::ignore_case));
  AddJulianOption(command, a.julian);
  AddConventionOptions(command, a.conventions);
  // Kept so that --json can name it as excluded; with both flags given, parsing fails before any
  // reduction starts.
  CLI::Option* csv = command.add_flag("--csv", a.csv, "CSV, one row per timing");
  command.add_flag("--json", a.json, "one JSON object")->excludes(csv);
  command
      .add_option("LOG", a.log,
                  "CSV: observer,lat,lon,height,contact,time,sigma[,clock] (degrees north, east; "
                  "metres; I to IV; YYYY-MM-DDThh:mm:ss; seconds); - reads standard input")
      ->required();
}

// Settles the options before it opens the log, so a usage error is reported even when the file is
// also unreadable. After that the order is fixed: read, convert the dates, reduce. `sigmaOption`
// serves the messages alone.
ReducedTimingsLog ReduceTimingsArguments(const TimingsArguments& a,
                                         const std::string& sigmaOption) {
  ReducedTimingsLog r;
  TimingsOptions& options = r.options;
  options.fit.method = a.method == "halley" ? TimingMethod::Halley : TimingMethod::Delisle;
  options.fit.keepAll = a.keepAll;
  options.fit.contactOffsets = a.contactOffsets;
  // Written as a negated range so that NaN, which fails both comparisons, is refused too. The
  // message spells the limits out as text, so a change to the constants must be made there as
  // well.
  if (a.sigma && !(*a.sigma >= MinTimingSigma && *a.sigma <= MaxTimingSigma)) {
    throw Stop{UsageError, sigmaOption + ": must be 0.001 to 3600 seconds"};
  }
  options.sigma = a.sigma;
  options.clock = ParseClock(a.clock).value_or(Clock::Utc);
  options.conventions = ConventionsOf(a.conventions);

  // Declared in this scope so that the stream outlives the read below.
  std::ifstream file;
  // On the heap because the reduction keeps pointers to the timings: moving the result to the
  // caller moves the unique_ptr, while the log stays at its address.
  r.log = std::make_unique<TimingLog>(ReadTimingLog(ReadWholeText(LogStream(a.log, file), a.log)));
  if (!r.log->problem.empty()) {
    const std::string where =
        r.log->problemLine ? a.log + ":" + std::to_string(r.log->problemLine) : a.log;
    throw Stop{NoAnswer, where + ": " + r.log->problem};
  }
  // Must come before the reduction, which takes the dates as Gregorian: 1639-11-24 in the Julian
  // calendar becomes 1639-12-04. The conversion is done in place and changes the date fields only.
  if (a.julian) {
    for (Timing& t : r.log->timings) {
      const CivilDate g = GregorianFromJulian({t.date.year, t.date.month, t.date.day});
      t.date = {g.year, g.month, g.day};
    }
  }
  r.reduction = ReduceTimingLog(r.log->timings, options);
  if (!r.reduction.problem.empty()) {
    const std::size_t line = r.reduction.problemLine;
    const std::string where = line ? a.log + ":" + std::to_string(line) : a.log;
    // The option that gives a sigma is timings' own; plot --timings has another.
    std::string said = r.reduction.problem;
    // This is the one failure that the user can mend with an option, so the hint is added for it
    // alone.
    if (r.reduction.stop == TimingsStop::NoSigma) {
      said += " (fill the log's sigma column, or give " + sigmaOption + " SECONDS)";
    }
    throw Stop{NoAnswer, where + ": " + said};
  }
  return r;
}

// Writes up to four rows, leaving out a contact that does not occur. The site's angles are held in
// radians and divided by ERFA_DD2R to give the log's degrees.
std::string ContactsLogCsv(const Contacts& contacts, const std::string& observer,
                           const Site& site) {
  std::string t = "observer,lat,lon,height,contact,time,sigma,sun_altitude_deg,sun,uncertainty_s\n";
  const std::optional<Instant> times[4] = {contacts.contact1, contacts.contact2, contacts.contact3,
                                           contacts.contact4};
  // The altitudes and uncertainties have five slots, with greatest transit at index 2, which has
  // no row here. Contact III is k = 2 among the times but slot 3 in those arrays.
  const std::size_t altitudes[4] = {0, 1, 3, 4};
  for (std::size_t k = 0; k < 4; ++k) {
    if (!times[k]) continue;
    std::string time = IsoTenths(times[k]->date, times[k]->utSeconds);
    // UTC's Z, where there is one: a log's times carry their clock in their own column.
    if (!time.empty() && time.back() == 'Z') time.pop_back();
    t += CsvField(observer) + "," + Fixed(site.latitude / ERFA_DD2R, 6) + "," +
         Fixed(site.longitude / ERFA_DD2R, 6) + "," + Fixed(site.height, 1) + "," +
         std::string(ContactName(static_cast<ContactKind>(k))) + "," + time + ",," +
         (contacts.sunAltitude[altitudes[k]] ? Fixed(*contacts.sunAltitude[altitudes[k]], 2)
                                             : std::string()) +
         "," +
         (contacts.sunAltitude[altitudes[k]]
              ? SunHeightName(SunHeightOf(*contacts.sunAltitude[altitudes[k]]))
              : std::string()) +
         "," +
         (contacts.uncertainty[altitudes[k]] ? Fixed(contacts.uncertainty[altitudes[k]]->total, 1)
                                             : std::string()) +
         "\n";
  }
  return t;
}

namespace {

// The table and the CSV of a reduction that succeeded.
std::string TimingsTable(const TimingsReduction& r, const TimingsOptions& options) {
  const std::optional<double> deltaT = options.conventions.deltaT;
  const TimingFit& fit = r.fit;
  std::string t = "Contact timings of the transit of " + DateText(r.day) + ", " +
                  MethodText(options.fit.method) + "\n";
  t += "  " + std::to_string(r.timings.size()) + " timings from " + std::to_string(r.observers) +
       " observers at " + std::to_string(r.sites) + " sites: " + std::to_string(fit.used) +
       " used, " + std::to_string(fit.rejected) + " rejected";
  if (fit.unpaired) t += ", " + std::to_string(fit.unpaired) + " left without a partner";
  t += "\n\n";
  t += "  solar parallax     " + Fixed(fit.parallax, 4) + " \u00b1 " +
       Fixed(fit.parallaxSigmaScaled, 4) + " arcsec";
  // Three cases: scatter beyond the sigmas widens the uncertainty, a chi2/dof of 2.25 giving a
  // factor of 1.50; scatter within them leaves it alone; with no degree of freedom nothing can be
  // checked. The first case reads chi2PerDof unguarded, so a fit that sets sigmaScaled must set
  // that too.
  if (fit.sigmaScaled) {
    t += " (scaled by sqrt(chi2/dof) = " + Fixed(std::sqrt(*fit.chi2PerDof), 2) + "; " +
         Fixed(fit.parallaxSigma, 4) + " from the timings' sigmas alone)\n";
  } else if (fit.chi2PerDof) {
    t += " (from the timings' sigmas; chi2/dof is not above 1, so not scaled)\n";
  } else {
    t += " (from the timings' sigmas; no degree of freedom to check them)\n";
  }
  if (const std::optional<double> floor = ModelFloor(r, options)) {
    t += "  model floor        " + Fixed(*floor, 4) +
         " arcsec (VSOP87's error, shared by every timing: not in the \u00b1 above)\n";
  }
  t += "  astronomical unit  " + Grouped(fit.auKm) + " \u00b1 " + Grouped(fit.auSigmaKm) +
       " km = " + Fixed(fit.auEarthRadii, 1) + " \u00b1 " + Fixed(fit.auSigmaEarthRadii, 1) +
       " Earth radii\n";
  t += "  chi2/dof           " +
       (fit.chi2PerDof ? Fixed(*fit.chi2PerDof, 2) + " = " + Fixed(fit.chi2, 1) + " / " +
                             std::to_string(fit.dof)
                       : std::string("none (no degree of freedom)")) +
       "\n";
  if (!fit.offsets.empty()) {
    std::string offsets;
    std::string reference;
    // The reference contact is the zero of the others, so it is named after the list instead of
    // being shown with a value.
    for (const ContactOffset& o : fit.offsets) {
      if (o.reference) {
        reference = std::string(ContactName(o.contact));
        continue;
      }
      if (!offsets.empty()) offsets += ", ";
      offsets += std::string(ContactName(o.contact)) + " " + Fixed(o.value, 2, true) + " \u00b1 " +
                 Fixed(o.sigma, 2) + " s";
    }
    t += "  contact offsets    " + offsets;
    if (!reference.empty()) t += " (from contact " + reference + "'s)";
    t += "\n";
  }
  t += "  rejection          " +
       (options.fit.keepAll ? std::string("none (--keep-all)")
                            : "|residual| above 3 x " + Fixed(fit.scale, 2) + " sigma") +
       "\n\n";

  // Starts at the length of the heading "observer", so the column is never narrower than its
  // title.
  std::size_t width = 8;
  // Names as a terminal shows them: controls escaped, cut to whole
  // characters and measured in columns.
  std::vector<std::string> observers;
  // A pass of its own, because the heading needs the final width before any row is written. Entry
  // i belongs to r.timings[i], which the loop below relies on.
  observers.reserve(r.timings.size());
  for (const ReducedTiming& row : r.timings) {
    observers.push_back(EscapedControls(ValidUtf8(row.timing->observer)));
    width = std::max(width, DisplayWidth(observers.back()));
  }
  // Keeps one long name from pushing every row wide; names beyond 24 columns are cut below.
  width = std::min<std::size_t>(width, 24);
  // The spacing in this heading matches the widths given to Padded in the rows, so the two must
  // change together.
  t += Padded("line", 5, true) + "  " + Padded("observer", width) +
       "  contact  observed UT               predicted UT              residual s  s/arcsec  "
       "fitted s  normalised  use       Sun deg\n";
  for (std::size_t i = 0; i < r.timings.size(); ++i) {
    const ReducedTiming& row = r.timings[i];
    const std::string observer = CutToWidth(observers[i], width);
    // Pads by display columns, since a name such as "Zoé" takes 4 bytes but 3 columns and Padded
    // would fall one short. The subtraction is unsigned and needs the cut name to be no wider than
    // `width`.
    t += Padded(std::to_string(row.timing->line), 5, true) + "  " + observer +
         std::string(width - DisplayWidth(observer), ' ') + "  " +
         Padded(std::string(ContactName(row.timing->contact)), 7) + "  " +
         Padded(IsoTenths(r.day, row.observed, deltaT), 24) + "  " +
         Padded(IsoTenths(r.day, row.predicted, deltaT), 24) + "  " +
         Padded(Fixed(row.residual, 1, true), 10, true) + "  " +
         Padded(Fixed(row.sensitivity, 2, true), 8, true) + "  " +
         Padded(Fixed(row.fit.fitted, 1, true), 8, true) + "  " +
         Padded(row.fit.normalised ? Fixed(*row.fit.normalised, 2, true) : "-", 10, true) + "  " +
         Padded(UseName(row.fit.use), 8) + "  " + Padded(Fixed(row.sunAltitude, 1), 7, true);
    const std::string warning = Warning(row);
    if (!warning.empty()) t += "  " + warning;
    t += "\n";
  }
  return t + "\n" + ConventionsText(options.conventions, PredictedInstants(r, options));
}

// Meant for programs: the observer's name is quoted as CSV needs but not shortened, a missing
// normalised residual is an empty field where the table has a dash, and several figures carry one
// more decimal. The order of the fields must follow the heading.
std::string TimingsCsv(const TimingsReduction& r, const TimingsOptions& options) {
  const std::optional<double> deltaT = options.conventions.deltaT;
  std::string t =
      "line,observer,contact,clock,time,observed_ut,predicted_ut,residual_s,"
      "sensitivity_s_per_arcsec,sigma_s,fitted_s,normalised,use,sun_altitude_deg,warning\n";
  for (const ReducedTiming& row : r.timings) {
    t += std::to_string(row.timing->line) + "," + CsvField(row.timing->observer) + "," +
         std::string(ContactName(row.timing->contact)) + "," + std::string(ClockName(row.clock)) +
         "," + row.timing->time + "," + IsoTenths(r.day, row.observed, deltaT) + "," +
         IsoTenths(r.day, row.predicted, deltaT) + "," + Fixed(row.residual, 2) + "," +
         Fixed(row.sensitivity, 3) + "," + Fixed(row.sigma, 2) + "," + Fixed(row.fit.fitted, 2) +
         "," + (row.fit.normalised ? Fixed(*row.fit.normalised, 3) : std::string()) + "," +
         UseName(row.fit.use) + "," + Fixed(row.sunAltitude, 2) + "," + Warning(row) + "\n";
  }
  return t;
}

}  // namespace

// Holds the reduced log in a local until the text is built, which keeps the rows' pointers into it
// valid. Without either flag the table is the result.
std::string RunTimings(const TimingsArguments& a) {
  const ReducedTimingsLog r = ReduceTimingsArguments(a, "--sigma");
  if (a.json) return TimingsJson(r.reduction, r.options);
  if (a.csv) return TimingsCsv(r.reduction, r.options);
  return TimingsTable(r.reduction, r.options);
}

std::string TimingsJson(const TimingsReduction& r, const TimingsOptions& options) {
  return JsonText(TimingsObject(r, options), 2) + "\n";
}

}  // namespace quorvel::sky::cli
