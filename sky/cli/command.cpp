#include "sky/cli/command.hpp"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "quorvel_version.hpp"
#include "sky/cli/format.hpp"
#include "sky/cli/places.hpp"
#include "sky/cli/plan.hpp"
#include "sky/cli/plot_log.hpp"
#include "sky/cli/reduce.hpp"
#include "sky/cli/render.hpp"
#include "sky/cli/timings.hpp"
#include "sky/cli/write_file.hpp"
#include "sky/figures/svg.hpp"
#include "sky/instant_text.hpp"
#include "sky/plot.hpp"
#include "sky/sky.hpp"

namespace quorvel::sky::cli {

namespace {

constexpr int UsageError = 2;
constexpr int NoAnswer = 1;
constexpr double MaxDeltaT = 3600;  // seconds: ten times the largest Delta T of 1600-2200

// Ends a command with its status and one line for standard error.
struct Stop {
  int status;
  std::string message;
};

// Ends a command whose line another program (the renderer) has written.
struct Silent {
  int status;
};

CalendarDate DateArgument(const std::string& name, const std::string& text) {
  const std::optional<CalendarDate> date = ParseDate(text);
  if (!date) throw Stop{UsageError, name + ": '" + text + "' is not a date (YYYY-MM-DD)"};
  return *date;
}

double TimeArgument(const std::string& name, const std::string& text) {
  const std::optional<double> seconds = ParseTime(text);
  if (!seconds) throw Stop{UsageError, name + ": '" + text + "' is not a time (hh:mm or hh:mm:ss)"};
  return *seconds;
}

// Coordinates or a place's name.
GivenSite GivenSiteArgument(const std::string& name, const std::string& text) {
  const GivenSiteText parsed = LookUpSite(text);
  if (!parsed.site) throw Stop{UsageError, name + ": " + parsed.problem};
  return *parsed.site;
}

Site SiteArgument(const std::string& name, const std::string& text) {
  return GivenSiteArgument(name, text).site;
}

// The instant, in range as it is shown: to the whole second, so that
// 2200-12-31 23:59:59.6 (shown as 2201-01-01T00:00:00Z) is out of range too.
Instant InstantArgument(const std::string& name, const CalendarDate& date, double seconds,
                        std::optional<double> deltaT) {
  const std::optional<Instant> instant = InstantAt(date, seconds, deltaT);
  if (!instant || !InstantAt(date, std::round(seconds), deltaT)) {
    throw Stop{NoAnswer, name + ": the date lies outside the years " + std::to_string(FirstYear) +
                             " to " + std::to_string(LastYear)};
  }
  return *instant;
}

struct Arguments {
  std::string date;
  std::vector<std::string> times;
  std::string site1;
  std::string site2;
  std::string site;
  bool answers = false;
  bool json = false;
  bool dialogue = false;
  bool csv = false;
  std::optional<double> parallax;  // contacts --parallax: arcseconds
  bool keepAll = false;            // reduce, plot: the residual rule sets nothing aside
  std::string log;
  std::optional<std::string> sigma;       // --sigma as typed
  std::string output;                     // plot: the file to write, standard output when empty
  std::string format;                     // plot: svg, png or pdf; empty for -o's extension
  std::string results;                    // plot --results: the log whose results are drawn
  std::vector<std::string> sites;         // plan: --site, once per site
  std::string tz;                         // plan: --tz, the zone of every local time
  double minAltitude = 0;                 // plan: degrees
  bool julian = false;                    // plan: DATE is in the Julian calendar
  std::string text;                       // sites: what the names contain
  std::optional<double> deltaT;           // --delta-t: TT - UT1, seconds
  std::string venusRadius = "published";  // --venus-radius: published or body
  std::string instants;                   // almanac --instants: a file of instants, - for stdin
  bool venus = false;                     // almanac --venus
};

// The conventions the options ask for.
Conventions ConventionsOf(const Arguments& a) {
  Conventions conventions;
  if (a.deltaT) {
    if (!(std::fabs(*a.deltaT) <= MaxDeltaT)) {
      throw Stop{UsageError, "--delta-t: must be a number of seconds from -3600 to 3600"};
    }
    conventions.deltaT = a.deltaT;
  }
  conventions.venusRadius = a.venusRadius == "body" ? VenusRadius::Body : VenusRadius::Published;
  return conventions;
}

// The options every subcommand takes: Delta T and Venus's radius.
void AddConventionOptions(CLI::App* command, Arguments& a) {
  command->add_option("--delta-t", a.deltaT,
                      "SECONDS: TT - UT1 for every instant, instead of the built-in series "
                      "(then every time is UT1)");
  command
      ->add_option("--venus-radius", a.venusRadius,
                   "published (8.41\" at 1 au, the default) or body (6051.8 km)")
      ->check(CLI::IsMember({"published", "body"}));
}

// The instants of an --instants list, one a line; a line that is no instant
// ends the run with its number.
std::vector<TypedInstant> ReadInstants(std::istream& in, const std::string& name) {
  std::vector<TypedInstant> typed;
  std::string line;
  for (long number = 1; std::getline(in, line); ++number) {
    if (IsInstantComment(line)) continue;
    const std::optional<TypedInstant> instant = ParseInstant(line);
    if (!instant) {
      throw Stop{UsageError, name + ":" + std::to_string(number) + ": '" + line.substr(0, 40) +
                                 "' is not an instant (YYYY-MM-DD hh:mm[:ss])"};
    }
    typed.push_back(*instant);
  }
  if (in.bad()) throw Stop{NoAnswer, "--instants: cannot read " + name};
  return typed;
}

std::string Almanac(const Arguments& a) {
  const Conventions conventions = ConventionsOf(a);
  std::vector<TypedInstant> typed;
  if (!a.date.empty()) {
    const CalendarDate date = DateArgument("DATE", a.date);
    if (a.times.empty()) typed.push_back({date, 0});
    for (const std::string& text : a.times) typed.push_back({date, TimeArgument("TIME", text)});
  } else if (a.instants.empty()) {
    throw Stop{UsageError, "DATE is required (or --instants FILE)"};
  }
  if (!a.instants.empty()) {
    std::vector<TypedInstant> listed;
    if (a.instants == "-") {
      listed = ReadInstants(std::cin, "-");
    } else {
      std::ifstream file(a.instants, std::ios::binary);
      if (!file) throw Stop{NoAnswer, "--instants: cannot open " + a.instants};
      listed = ReadInstants(file, a.instants);
    }
    typed.insert(typed.end(), listed.begin(), listed.end());
  }
  if (typed.empty()) throw Stop{NoAnswer, "--instants " + a.instants + ": no instant in it"};
  std::vector<Instant> instants;
  instants.reserve(typed.size());
  for (const TypedInstant& t : typed) {
    char name[32];
    std::snprintf(name, sizeof name, "%04d-%02d-%02d", t.date.year, t.date.month, t.date.day);
    instants.push_back(InstantArgument(name, t.date, t.seconds, conventions.deltaT));
  }
  const std::vector<sky::Almanac> almanacs = AlmanacBatch(instants);
  const bool one = instants.size() == 1 && a.instants.empty();
  if (a.answers) {
    if (!one) throw Stop{UsageError, "--answers: for one instant only"};
    return AlmanacAnswers(almanacs.front());
  }
  if (a.json) {
    return (one ? AlmanacJson(almanacs.front(), instants.front(), conventions)
                : AlmanacListJson(almanacs, instants, conventions))
               .dump(2) +
           "\n";
  }
  if (a.csv) return AlmanacCsv(almanacs, instants, conventions, a.venus);
  if (one && !a.venus) return AlmanacTable(almanacs.front(), instants.front(), conventions);
  return AlmanacRows(almanacs, instants, conventions, a.venus);
}

std::string Predict(const Arguments& a) {
  const Site site1 = SiteArgument("--site1", a.site1);
  const Site site2 = SiteArgument("--site2", a.site2);
  const CalendarDate date = DateArgument("DATE", a.date);
  const Conventions conventions = ConventionsOf(a);
  std::vector<PredictRow> rows;
  std::optional<DayNutation> nutation;
  // Many times: the ephemeris fitted around the date once (it costs what
  // about 50 instants cost without it, and covers a transit that touches it).
  const std::optional<EphemerisFit> fit =
      a.times.size() >= 16 ? FitAround(date) : std::optional<EphemerisFit>();
  for (const std::string& text : a.times) {
    PredictRow row;
    row.seconds = TimeArgument("TIME", text);
    row.instant = InstantArgument("TIME " + text, date, row.seconds, conventions.deltaT);
    // One nutation serves every instant within a day of its date.
    if (!nutation || std::abs(row.seconds - rows.front().seconds) > SecondsPerDay) {
      nutation = NutationOn(row.instant.date);
    }
    row.discs = DiscsFrom(
        EphemerisAt(row.instant, *nutation, conventions.venusRadius, fit ? &*fit : nullptr), site1,
        site2);
    rows.push_back(row);
  }
  if (a.json) return PredictJson(rows, conventions).dump(2) + "\n";
  if (a.csv) return PredictCsv(rows, conventions);
  if (a.dialogue) return Dialogue(AlmanacAt(rows.front().instant), site1, site2, rows);
  return PredictTable(rows, conventions);
}

std::string ContactTimes(const Arguments& a) {
  ContactsRequest request;
  if (!a.site.empty()) request.site = SiteArgument("--site", a.site);
  if (a.csv && !request.site) {
    throw Stop{UsageError, "--csv: needs --site (timings are made at a site)"};
  }
  // From a tenth of the true parallax to ten times it: the AU from 0.1 to 10 au.
  if (a.parallax && !(*a.parallax >= 0.1 * IauParallax && *a.parallax <= 10 * IauParallax)) {
    throw Stop{UsageError, "--parallax: must lie between 0.88 and 87.9 arcseconds"};
  }
  const CalendarDate date = DateArgument("DATE", a.date);
  request.conventions = ConventionsOf(a);
  if (a.parallax) request.parallaxScale = *a.parallax / SolarParallaxArcsec;
  InstantArgument("DATE", date, 0, request.conventions.deltaT);
  const std::optional<Contacts> contacts = PredictContacts(date, request);
  if (!contacts) throw Stop{NoAnswer, "DATE " + a.date + ": no transit of Venus on this date"};
  if (a.csv) return ContactsLogCsv(*contacts, a.site, *request.site);
  if (a.json) return ContactsJson(*contacts, request).dump(2) + "\n";
  return ContactsTable(*contacts, request);
}

// --sigma, when given: a decimal number from MinSigma to MaxSigma (0x10,
// inf, 1e999, 1e-320 and the empty text once passed).
std::optional<double> SigmaArgument(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const std::optional<double> sigma = ParseSigma(*text);
  if (!sigma) {
    throw Stop{UsageError, "--sigma: '" + ShownText(*text) +
                               "' is no sigma: a decimal number of solar radii from 1e-12 to 1"};
  }
  return sigma;
}

// read(stream) on the log `name`: standard input for "-", otherwise the
// file, which must open and be no folder (a folder opens, then reads as
// nothing).
template <typename Read>
auto WithLog(const std::string& name, Read read) {
  if (name == "-") return read(std::cin);
  std::ifstream file(name, std::ios::binary);
  if (!file) throw Stop{NoAnswer, name + ": cannot open: " + std::strerror(errno)};
  std::error_code ignored;
  if (std::filesystem::is_directory(name, ignored)) {
    throw Stop{NoAnswer, name + ": cannot be read: " + std::strerror(EISDIR)};
  }
  return read(file);
}

// The log is read and the results written as it goes; only a usage error
// or a log that does not open ends it with Stop.
int Reduce(const Arguments& a, std::ostream& out, std::ostream& err) {
  ReduceRequest request;
  request.site1 = SiteArgument("--site1", a.site1);
  request.site2 = SiteArgument("--site2", a.site2);
  request.sigma = SigmaArgument(a.sigma);
  request.deltaT = ConventionsOf(a).deltaT;
  request.format = a.csv ? ReduceFormat::Csv : a.json ? ReduceFormat::Json : ReduceFormat::Table;
  request.keepAll = a.keepAll;
  return WithLog(a.log, [&](std::istream& in) { return ReduceLog(in, a.log, request, out, err); });
}

// The picture in the format --format or -o's extension asks for (SVG when
// neither does), to standard output (no -o, or -o -) or whole to the file
// -o names. PNG and
// PDF come from quorvel-sky-render, which reports its own failures.
std::string PictureOut(const Arguments& a, const std::string& svg) {
  const std::string output = a.output == "-" ? "" : a.output;
  std::optional<PictureFormat> format = PictureFormat::Svg;
  if (!a.format.empty()) {
    format = FormatNamed(a.format);
    if (!format) throw Stop{UsageError, "--format: '" + a.format + "' is not svg, png or pdf"};
  } else if (output.find('.', output.rfind('/') + 1) != std::string::npos) {
    format = FormatOfName(output);
    if (!format) {
      throw Stop{UsageError,
                 "-o " + a.output + ": the extension is not .svg, .png or .pdf (--format chooses)"};
    }
  }
  if (*format == PictureFormat::Svg) {
    if (output.empty()) return svg;
    const std::string problem = WriteWholeFile(a.output, svg);
    if (!problem.empty()) throw Stop{NoAnswer, "-o " + a.output + ": cannot write: " + problem};
    return "";
  }
  std::string picture;
  const RenderResult rendered = RenderPicture(svg, *format, output, picture);
  if (!rendered.problem.empty()) throw Stop{NoAnswer, rendered.problem};
  if (rendered.status != 0) throw Silent{rendered.status};
  return picture;
}

// The log named by --log or --results, reduced whole; a bad log ends the run.
ReducedLog LogArgument(const std::string& name, const Site& site1, const Site& site2,
                       const std::optional<std::string>& sigmaText, bool keepAll,
                       std::optional<double> deltaT) {
  const std::optional<double> sigma = SigmaArgument(sigmaText);
  const ReducedLogText read = WithLog(name, [&](std::istream& in) {
    return ReduceWholeLog(in, name, site1, site2, sigma, keepAll, deltaT);
  });
  if (!read.log) throw Stop{NoAnswer, read.problem};
  return *read.log;
}

// The most days apart two observations of one transit can be: a transit
// lasts less than nine hours, and a log's lines may lie a day before or after.
constexpr double MostResultsSpanDays = 3;

// Each observation's AU by both methods, with the time after 0 h UT of the
// first observation's date. The classic sigma is the rigorous one in
// proportion: both results scale as one over the measured separation.
plot::ResultsNotes AuPoints(const ReducedLog& log, const Site& site1, const Site& site2,
                            std::vector<plot::AuPoint>& points) {
  const Instant origin = InstantAt(log.observations.front().instant.date, 0).value();
  std::string first;
  std::string last;
  for (const ReducedObservation& o : log.observations) {
    // One transit's observations, drawn against the time of day: a log that
    // mixes transits years apart would need a time axis of millions of
    // marks (586,645 texts, 120 MB, for 1639 and 2117).
    if (std::fabs(SecondsBetween(origin, o.instant)) > MostResultsSpanDays * SecondsPerDay) {
      throw Stop{NoAnswer, "--results " + DateText(log.observations.front().instant.date) +
                               " and " + DateText(o.instant.date) +
                               ": the log's observations belong to more than one transit; "
                               "--results draws one transit's"};
    }
    plot::AuPoint p;
    p.setAside = o.setAside;
    p.seconds = SecondsBetween(origin, o.instant);
    const Rigorous& r = o.result.rigorous;
    if (std::isfinite(o.result.classic.au)) p.classic = o.result.classic.au;
    if (r.solved) {
      p.rigorous = r.au;
      p.rigorousSigma = r.auSigma;
      if (p.classic && r.auSigma && r.au != 0) p.classicSigma = *p.classic * *r.auSigma / r.au;
    }
    points.push_back(p);
    const std::string date = DateText(o.instant.date);
    first = first.empty() || date < first ? date : first;
    last = last.empty() || date > last ? date : last;
  }
  return {first == last ? first : first + " to " + last, site1, site2, log.combined, "", ""};
}

// The combined result as the legend of the transit shows it.
std::vector<std::string> ResultLines(const Combined& combined) {
  std::vector<std::string> lines = {"The log, " + std::to_string(combined.n) +
                                    (combined.n == 1 ? " observation:" : " observations:")};
  if (!combined.au) {
    lines.emplace_back("no rigorous result");
    return lines;
  }
  // A combined parallax of 0 has no finite AU: said, not drawn as "inf".
  if (!std::isfinite(*combined.au)) {
    lines.emplace_back("no finite AU (the combined parallax is 0)");
    return lines;
  }
  std::string au = "AU = " + plot::Grouped(*combined.au, 0);
  if (combined.auSigma && std::isfinite(*combined.auSigma)) {
    au += " \u00b1 " + plot::Grouped(*combined.auSigma, 0);
  }
  lines.push_back(au + " Earth radii");
  return lines;
}

std::string Plot(const Arguments& a) {
  const GivenSite given1 = GivenSiteArgument("--site1", a.site1);
  const GivenSite given2 = GivenSiteArgument("--site2", a.site2);
  const Site& site1 = given1.site;
  const Site& site2 = given2.site;
  if (!a.results.empty()) {
    if (!a.date.empty()) {
      throw Stop{UsageError, "DATE " + a.date +
                                 ": --results draws the log's own transit; DATE goes with --log"};
    }
    const ReducedLog log =
        LogArgument(a.results, site1, site2, a.sigma, a.keepAll, ConventionsOf(a).deltaT);
    std::vector<plot::AuPoint> points;
    plot::ResultsNotes notes = AuPoints(log, site1, site2, points);
    notes.site1Name = given1.name;
    notes.site2Name = given2.name;
    return PictureOut(a, svg::SvgText(plot::ResultsFigure(points, notes)));
  }
  if (a.date.empty()) throw Stop{UsageError, "DATE is required (or --results LOG)"};
  const CalendarDate date = DateArgument("DATE", a.date);
  const Conventions conventions = ConventionsOf(a);
  const Instant origin = InstantArgument("DATE", date, 0, conventions.deltaT);
  const std::optional<sky::Transit> transit = sky::TransitOn(date, site1, site2, conventions);
  if (!transit) throw Stop{NoAnswer, "DATE " + a.date + ": no transit of Venus on this date"};
  plot::FigureNotes notes;
  notes.site1Name = given1.name;
  notes.site2Name = given2.name;
  if (!a.log.empty()) {
    const ReducedLog log = LogArgument(a.log, site1, site2, a.sigma, a.keepAll, conventions.deltaT);
    for (const ReducedObservation& r : log.observations) {
      const Observation& o = r.observation;
      const double seconds = SecondsBetween(origin, r.instant);
      // Another transit's positions on this one's disc would mean nothing.
      if (std::fabs(seconds - transit->greatest) > MostResultsSpanDays * SecondsPerDay) {
        throw Stop{NoAnswer, "--log " + a.log + ": the observation of " + o.date + " " + o.time +
                                 " belongs to another transit than DATE " + a.date + "'s"};
      }
      plot::Measured m{seconds, o.x1, o.y1, o.x2, o.y2, o.sigma};
      m.setAside = r.setAside;
      notes.measured.push_back(m);
    }
    notes.result = ResultLines(log.combined);
    if (log.setAside > 0) {
      notes.result.push_back(std::to_string(log.setAside) +
                             " set aside by the residual rule (ringed)");
    }
  }
  return PictureOut(a, svg::SvgText(plot::TransitFigure(*transit, notes)));
}

std::string PlanCommand(const Arguments& a) {
  std::vector<GivenSite> sites;
  for (const std::string& text : a.sites) sites.push_back(GivenSiteArgument("--site", text));
  if (!(a.minAltitude >= -90 && a.minAltitude <= 90)) {
    throw Stop{UsageError, "--min-altitude: must be from -90 to 90 degrees"};
  }
  const std::optional<CivilDate> typed = ParseCivilDate(a.date, a.julian);
  if (!typed) {
    throw Stop{UsageError, "DATE: '" + a.date + "' is not a date of the " +
                               (a.julian ? "Julian" : "Gregorian") + " calendar (YYYY-MM-DD)"};
  }
  const CivilDate gregorian = a.julian ? GregorianFromJulian(*typed) : *typed;
  const CalendarDate date{gregorian.year, gregorian.month, gregorian.day};
  InstantArgument("DATE", date, 0, std::nullopt);
  std::optional<TimeZone> zone;
  if (!a.tz.empty()) {
    const TimeZoneText opened = OpenTimeZone(a.tz);
    if (!opened.zone) throw Stop{UsageError, "--tz: " + opened.problem};
    zone = opened.zone;
  }
  const std::optional<Plan> plan = MakePlan(date, sites, zone, a.minAltitude);
  if (!plan) throw Stop{NoAnswer, "DATE " + a.date + ": no transit of Venus on this date"};
  if (a.json) return PlanJson(*plan).dump(2) + "\n";
  if (a.csv) return PlanCsv(*plan);
  return PlanTable(*plan);
}

std::string SitesCommand(const Arguments& a) {
  const std::vector<NamedPlace> places = PlacesContaining(TheGazetteer().places, a.text);
  if (a.json) return SitesJson(places).dump(2) + "\n";
  return SitesTable(places);
}

// The status, once what went to `out` has reached it; a write that failed
// (a full disk, a file-size limit, a closed pipe) is status 1, said once.
int Flushed(int status, std::ostream& out, std::ostream& err) {
  out.flush();
  if (out) return status;
  err << "quorvel-sky: " << OutputProblem() << "\n";
  return NoAnswer;
}

int RunCommand(int argc, const char* const argv[], std::ostream& out, std::ostream& err);

}  // namespace

int RunSky(int argc, const char* const argv[], std::ostream& out, std::ostream& err) {
  try {
    return RunCommand(argc, argv, out, err);
  } catch (const std::bad_alloc&) {
    err << "quorvel-sky: out of memory\n" << std::flush;
    return NoAnswer;
  }
}

namespace {

int RunCommand(int argc, const char* const argv[], std::ostream& out, std::ostream& err) {
  CLI::App app{
      "quorvel-sky: the Sun and Venus at any instant from 1600 to 2200, for quorvel's dialogue",
      "quorvel-sky"};
  app.set_version_flag("--version", std::string("quorvel-sky ") + QUORVEL_VERSION_TEXT);
  app.require_subcommand(1);
  Arguments a;

  CLI::App* almanac = app.add_subcommand(
      "almanac", "The six answers quorvel asks for first (the Sun, sidereal time, distances)");
  almanac->add_option("DATE", a.date, "UT date, YYYY-MM-DD");
  almanac->add_option("TIME", a.times,
                      "UT, hh:mm or hh:mm:ss (default 00:00); several give one row each");
  almanac->add_option("--instants", a.instants,
                      "FILE: more instants, one a line, YYYY-MM-DD hh:mm[:ss]; - reads standard "
                      "input");
  almanac->add_flag("--venus", a.venus, "add Venus's geocentric right ascension and declination");
  CLI::Option* answers =
      almanac->add_flag("--answers", a.answers, "the six values as lines for quorvel's prompts");
  CLI::Option* almanacJson =
      almanac->add_flag("--json", a.json, "JSON: one object, or a list for many instants")
          ->excludes(answers);
  almanac->add_flag("--csv", a.csv, "CSV, one row per instant")
      ->excludes(answers)
      ->excludes(almanacJson);
  AddConventionOptions(almanac, a);

  CLI::App* predict = app.add_subcommand(
      "predict", "Venus on the solar disc seen from two sites, and the Sun's altitude there");
  predict
      ->add_option("--site1", a.site1,
                   "a place's name, or LAT,LON[,HEIGHT]: degrees north, east; metres")
      ->required();
  predict->add_option("--site2", a.site2, "a place's name, or LAT,LON[,HEIGHT]")->required();
  predict->add_option("DATE", a.date, "UT date, YYYY-MM-DD")->required();
  predict->add_option("TIME", a.times, "UT, hh:mm or hh:mm:ss; 24:00 and later is the next day")
      ->required();
  CLI::Option* dialogue =
      predict->add_flag("--dialogue", a.dialogue, "a complete input for quorvel");
  CLI::Option* predictJson =
      predict->add_flag("--json", a.json, "a JSON list, one object per time")->excludes(dialogue);
  predict->add_flag("--csv", a.csv, "a log that reduce reads (add noise of your own)")
      ->excludes(dialogue)
      ->excludes(predictJson);
  AddConventionOptions(predict, a);

  CLI::App* contacts = app.add_subcommand(
      "contacts", "Contacts I to IV and greatest transit of the transit touching DATE");
  contacts->add_option("DATE", a.date, "UT date, YYYY-MM-DD")->required();
  contacts->add_option("--site", a.site,
                       "a place's name or LAT,LON[,HEIGHT]: for that site, not the Earth's centre");
  CLI::Option* contactsJson = contacts->add_flag("--json", a.json, "one JSON object");
  contacts
      ->add_flag("--csv", a.csv,
                 "with --site: one row per contact as a timing log has it, "
                 "observer,lat,lon,height,contact,time,sigma, then sun_altitude_deg")
      ->excludes(contactsJson);
  contacts->add_option("--parallax", a.parallax,
                       "ARCSEC: what the site would see were the solar parallax this (default the "
                       "true 8.794143)");
  AddConventionOptions(contacts, a);

  CLI::App* reduce = app.add_subcommand(
      "reduce", "The astronomical unit from an observing log: classic and rigorous, with sigma");
  reduce
      ->add_option("--site1", a.site1,
                   "a place's name, or LAT,LON[,HEIGHT]: degrees north, east; metres")
      ->required();
  reduce->add_option("--site2", a.site2, "a place's name, or LAT,LON[,HEIGHT]")->required();
  reduce->add_option("--sigma", a.sigma,
                     "uncertainty of each coordinate, solar radii, for lines without their own");
  reduce->add_flag("--keep-all", a.keepAll,
                   "combine every line: the residual rule sets none aside (each is still flagged)");
  CLI::Option* reduceCsv = reduce->add_flag("--csv", a.csv, "CSV, one row per observation");
  reduce->add_flag("--json", a.json, "one JSON object")->excludes(reduceCsv);
  AddConventionOptions(reduce, a);
  reduce
      ->add_option("LOG", a.log,
                   "CSV or TSV: date,time,x1,y1,x2,y2[,sigma] (UT; solar radii, x east, y north); "
                   "- reads standard input")
      ->required();

  CLI::App* plot = app.add_subcommand(
      "plot", "The transit drawn as SVG: Venus's paths across the Sun from two sites");
  plot->add_option("--site1", a.site1,
                   "a place's name, or LAT,LON[,HEIGHT]: degrees north, east; metres")
      ->required();
  plot->add_option("--site2", a.site2, "a place's name, or LAT,LON[,HEIGHT]")->required();
  plot->add_option("DATE", a.date, "a UT date the transit touches, YYYY-MM-DD");
  CLI::Option* plotLog = plot->add_option(
      "--log", a.log,
      "LOG: draw its measured positions and its combined result (as reduce reads it)");
  plot->add_option(
          "--results", a.results,
          "LOG: draw instead the AU of each observation against time, classic and rigorous")
      ->excludes(plotLog);
  plot->add_option("--sigma", a.sigma,
                   "with a log: uncertainty of each coordinate, solar radii, for lines without "
                   "their own");
  plot->add_flag("--keep-all", a.keepAll,
                 "with a log: combine every line, the residual rule sets none aside");
  plot->add_option("-o,--output", a.output,
                   "FILE: write the picture there, not to standard output; .svg, .png or .pdf "
                   "chooses the format");
  plot->add_option("--format", a.format,
                   "svg, png or pdf (default: -o's extension, else svg); PNG and PDF are drawn by "
                   "quorvel-sky-render");
  AddConventionOptions(plot, a);

  CLI::App* plan = app.add_subcommand(
      "plan", "An observer's plan: contacts in UT and local time, the Sun, the limb, sunrise");
  plan->add_option("--site", a.sites,
                   "a place's name or LAT,LON[,HEIGHT]; once per site (two or more: when all see "
                   "it)")
      ->required()
      ->allow_extra_args(false);
  plan->add_option("DATE", a.date, "a UT date the transit touches, YYYY-MM-DD")->required();
  plan->add_option("--tz", a.tz,
                   "ZONE: local times in this tz zone (default: a named place's own), or LMT");
  plan->add_option("--min-altitude", a.minAltitude,
                   "degrees: the Sun's altitude a moment needs to count as visible (default 0)");
  plan->add_flag("--julian", a.julian, "DATE is in the Julian calendar");
  CLI::Option* planCsv = plan->add_flag("--csv", a.csv, "CSV, one row per site and moment");
  plan->add_flag("--json", a.json, "one JSON object")->excludes(planCsv);

  CLI::App* sitesCommand =
      app.add_subcommand("sites", "The places known by name, with their sources");
  sitesCommand->add_option("TEXT", a.text, "only those whose name or zone contains it");
  sitesCommand->add_flag("--json", a.json, "a JSON list");

  TimingsArguments timingsArguments;
  CLI::App* timings = app.add_subcommand(
      "timings", "The solar parallax from contact timings, by Delisle's or Halley's method");
  AddTimingsOptions(*timings, timingsArguments);

  // CLI11 would only say that a subcommand is required.
  if (const std::string first = argc > 1 ? argv[1] : "-";
      first[0] != '-' && first != "almanac" && first != "predict" && first != "contacts" &&
      first != "reduce" && first != "plot" && first != "plan" && first != "sites" &&
      first != "timings") {
    err << "quorvel-sky: unknown command '" << first
        << "' (almanac, predict, contacts, reduce, plot, plan, sites or timings)\n";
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
    if (reduce->parsed()) return Reduce(a, out, err);
    std::string text;
    if (almanac->parsed()) {
      text = Almanac(a);
    } else if (predict->parsed()) {
      text = Predict(a);
    } else if (plot->parsed()) {
      text = Plot(a);
    } else if (plan->parsed()) {
      text = PlanCommand(a);
    } else if (sitesCommand->parsed()) {
      text = SitesCommand(a);
    } else if (timings->parsed()) {
      TimingsOutput o = RunTimings(timingsArguments);
      if (o.status != 0) throw Stop{o.status, o.message};
      text = std::move(o.text);
    } else {
      text = ContactTimes(a);
    }
    errno = 0;
    out << text;
    return Flushed(0, out, err);
  } catch (const Stop& stop) {
    err << "quorvel-sky: " << stop.message << "\n";
    return stop.status;
  } catch (const Silent& silent) {
    return silent.status;
  }
}

}  // namespace

}  // namespace quorvel::sky::cli
