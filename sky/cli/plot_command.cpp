// quorvel-sky plot: the transit, or a log's results, drawn as SVG, PNG or PDF.
#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "sky/cli/picture_out.hpp"
#include "sky/cli/plot_log.hpp"
#include "sky/cli/subcommand.hpp"
#include "sky/cli/timings.hpp"
#include "sky/figures/figures.hpp"
#include "sky/places/calendar.hpp"
#include "sky/places/local_time.hpp"
#include "sky/text/time_text.hpp"

#include <erfam.h>

namespace quorvel::sky::cli {

namespace {

struct PlotOptions {
  SiteOptions sites;
  std::string date;
  std::string log;      // --log: its positions and result drawn on the transit
  std::string results;  // --results: the log whose results are drawn instead
  // --timings LOG (a log of contact timings, its residuals drawn) with the
  // options timings takes, which reduce it as timings does. Its --keep-all
  // and conventions serve every drawing: --keep-all also keeps every line of
  // --log and --results.
  TimingsArguments timings;
  std::optional<std::string> sigma;  // as typed
  std::string output;                // the file to write, standard output when empty or "-"
  std::string format;                // svg, png or pdf; empty for -o's extension
  std::string tz;                    // --tz: the zone of the times shown
};

// The picture as -o and --format ask.
std::string PictureOut(const PlotOptions& a, const svg::Scene& scene) {
  return cli::PictureOut(a.output, a.format, scene);
}

// The log named by --log or --results, reduced whole; a bad log ends the run.
ReducedLog LogArgument(const std::string& name, const Site& site1, const Site& site2,
                       const std::optional<std::string>& sigmaText, bool keepAll,
                       std::optional<double> deltaT) {
  RequireTwoPlaces(site1, site2);
  const std::optional<double> sigma = SigmaArgument(sigmaText);
  std::ifstream file;
  const ReducedLogText read =
      ReduceWholeLog(LogStream(name, file), name, site1, site2, sigma, keepAll, deltaT);
  if (!read.log) throw Stop{NoAnswer, read.problem};
  return *read.log;
}

// The most days apart two observations of one transit can be: a transit
// lasts less than nine hours, and a log's lines may lie a day before or after.
constexpr double MostResultsSpanDays = 3;

// Each observation's AU by both methods, with the time after 0 h UT of the
// first observation's date.
figures::ResultsNotes AuPoints(const ReducedLog& log, const Site& site1, const Site& site2,
                               std::vector<figures::AuPoint>& points) {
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
    figures::AuPoint p;
    p.setAside = o.setAside;
    p.flagged = Flagged(o.discs);
    p.seconds = SecondsBetween(origin, o.instant);
    const Rigorous& r = o.result.rigorous;
    if (std::isfinite(o.result.classic.au)) p.classic = o.result.classic.au;
    if (r.solved) {
      p.rigorous = r.au;
      p.rigorousSigma = r.auSigma;
    }
    p.classicSigma = o.result.classic.auSigma;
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
  std::string au = "AU = " + figures::Grouped(*combined.au, 0);
  if (combined.auSigma && std::isfinite(*combined.auSigma)) {
    au += " \u00b1 " + figures::Grouped(*combined.auSigma, 0);
  }
  lines.push_back(au + " Earth radii");
  return lines;
}

// The residuals of a log of contact timings: the reduction timings makes
// of it with the same options, drawn.
std::string TimingsPicture(const PlotOptions& a) {
  if (!a.date.empty()) {
    throw Stop{UsageError, "DATE " + a.date + ": --timings draws the log's own transit"};
  }
  if (!a.sites.sites.empty() || a.sites.site1 || a.sites.site2) {
    throw Stop{UsageError, "--site: --timings takes the sites from its log"};
  }
  const ReducedTimingsLog r = ReduceTimingsArguments(a.timings, "--timing-sigma");
  const svg::Scene scene =
      figures::TimingsFigure(figures::TimingMarks(r.reduction, r.options.fit.method),
                             figures::TimingsNotesOf(r.reduction, r.options.fit));
  return PictureOut(a, scene);
}

// The zone of the times a transit's picture shows: --tz's, else the one
// local time every named site keeps on DATE (one zone, or zones such as
// Australia/Sydney and Australia/Melbourne that agree then), else none (UT).
std::optional<TimeZone> PictureZone(const PlotOptions& a, const std::vector<GivenSite>& sites,
                                    const CalendarDate& date) {
  if (!a.tz.empty()) {
    const TimeZoneText opened = OpenTimeZone(a.tz);
    if (!opened.zone) throw Stop{UsageError, "--tz: " + opened.problem};
    return opened.zone;
  }
  std::optional<TimeZone> shared;
  std::optional<LocalTime> kept;
  const double noon =
      static_cast<double>(DaysFromGregorian({date.year, date.month, date.day})) * SecondsPerDay +
      SecondsPerDay / 2;
  for (const GivenSite& s : sites) {
    if (s.zone.empty()) return std::nullopt;
    const std::optional<TimeZone> zone = OpenTimeZone(s.zone).zone;
    if (!zone) return std::nullopt;
    const LocalTime local = LocalTimeAt(*zone, noon, s.site.longitude / ERFA_DD2R);
    if (kept && (local.offset != kept->offset || local.abbreviation != kept->abbreviation)) {
      return std::nullopt;
    }
    kept = local;
    if (!shared) shared = zone;
  }
  return shared;
}

// One site: the transit as that site sees it, for a class.
std::string SitePicture(const PlotOptions& a, const GivenSite& given) {
  if (!a.log.empty() || !a.results.empty()) {
    throw Stop{UsageError, std::string(a.log.empty() ? "--results" : "--log") +
                               ": a log needs two sites (--site A --site B)"};
  }
  if (a.date.empty()) throw Stop{UsageError, "DATE is required"};
  const CalendarDate date = DateArgument("DATE", a.date, a.timings.julian);
  const Conventions conventions = ConventionsOf(a.timings.conventions);
  InstantArgument("DATE", date, 0, conventions.deltaT);
  const std::optional<sky::Transit> transit =
      sky::TransitOn(date, given.site, given.site, conventions);
  if (!transit) throw NoTransitOn(a.date, date, a.timings.julian);
  const figures::SiteNotes notes{given.name, PictureZone(a, {given}, date), conventions};
  return PictureOut(a, figures::SiteFigure(*transit, notes));
}

std::string Answer(const PlotOptions& a) {
  if (!a.timings.log.empty()) return TimingsPicture(a);
  const std::vector<GivenSite> sites = SitesArgument(a.sites, "plot", 1, 2);
  if (sites.size() == 1) return SitePicture(a, sites.front());
  const GivenSite& given1 = sites[0];
  const GivenSite& given2 = sites[1];
  const Site& site1 = given1.site;
  const Site& site2 = given2.site;
  if (!a.results.empty()) {
    if (!a.date.empty()) {
      throw Stop{UsageError, "DATE " + a.date +
                                 ": --results draws the log's own transit; DATE goes with --log"};
    }
    const ReducedLog log = LogArgument(a.results, site1, site2, a.sigma, a.timings.keepAll,
                                       ConventionsOf(a.timings.conventions).deltaT);
    std::vector<figures::AuPoint> points;
    figures::ResultsNotes notes = AuPoints(log, site1, site2, points);
    notes.site1Name = given1.name;
    notes.site2Name = given2.name;
    return PictureOut(a, figures::ResultsFigure(points, notes));
  }
  if (a.date.empty()) throw Stop{UsageError, "DATE is required (or --results LOG)"};
  const CalendarDate date = DateArgument("DATE", a.date, a.timings.julian);
  const Conventions conventions = ConventionsOf(a.timings.conventions);
  const Instant origin = InstantArgument("DATE", date, 0, conventions.deltaT);
  const std::optional<sky::Transit> transit = sky::TransitOn(date, site1, site2, conventions);
  if (!transit) throw NoTransitOn(a.date, date, a.timings.julian);
  figures::FigureNotes notes;
  notes.site1Name = given1.name;
  notes.site2Name = given2.name;
  notes.zone = PictureZone(a, sites, date);
  if (!a.log.empty()) {
    const ReducedLog log =
        LogArgument(a.log, site1, site2, a.sigma, a.timings.keepAll, conventions.deltaT);
    for (const ReducedObservation& r : log.observations) {
      const Observation& o = r.observation;
      const double seconds = SecondsBetween(origin, r.instant);
      // Another transit's positions on this one's disc would mean nothing.
      if (std::fabs(seconds - transit->greatest) > MostResultsSpanDays * SecondsPerDay) {
        throw Stop{NoAnswer, "--log " + a.log + ": the observation of " + o.date + " " + o.time +
                                 " belongs to another transit than DATE " + a.date + "'s"};
      }
      figures::Measured m{seconds, o.x1, o.y1, o.x2, o.y2, o.sigma};
      m.setAside = r.setAside;
      m.flagged1 = Flagged(r.discs.site1);
      m.flagged2 = Flagged(r.discs.site2);
      notes.measured.push_back(m);
    }
    notes.result = ResultLines(log.combined);
    if (log.setAside > 0) {
      notes.result.push_back(std::to_string(log.setAside) +
                             " set aside by the residual rule (ringed)");
    }
  }
  return PictureOut(a, figures::TransitFigure(*transit, notes));
}

}  // namespace

Runner BuildPlot(CLI::App& command) {
  auto o = std::make_shared<PlotOptions>();
  AddSiteOptions(command, o->sites,
                 "Twice: site 1 (dots), then site 2 (squares); once: the transit as that site "
                 "sees it, the zenith up");
  command.add_option("DATE", o->date, "a UT date the transit touches, YYYY-MM-DD")
      ->check(DateValidator());
  CLI::Option* plotLog = command.add_option(
      "--log", o->log,
      "LOG: draw its measured positions and its combined result (as reduce reads it)");
  CLI::Option* results =
      command
          .add_option("--results", o->results,
                      "LOG: draw instead the AU of each observation against time, classic and "
                      "rigorous")
          ->excludes(plotLog);
  CLI::Option* sigma =
      command
          .add_option("--sigma", o->sigma,
                      "with a log: uncertainty of each coordinate, solar radii, for lines without "
                      "their own")
          ->check(SigmaValidator());
  CLI::Option* timings =
      command
          .add_option("--timings", o->timings.log,
                      "LOG: draw instead each contact timing's residual before and after the fit "
                      "(as timings reads and fits it; - reads standard input)")
          ->excludes(plotLog)
          ->excludes(results)
          ->excludes(sigma);
  command
      .add_option("--method", o->timings.method, "with --timings: delisle (the default) or halley")
      ->check(CLI::IsMember({"delisle", "halley"}))
      ->needs(timings);
  command
      .add_flag("--contact-offsets", o->timings.contactOffsets,
                "with --timings: fit a constant offset per contact kind (the black drop)")
      ->needs(timings);
  command
      .add_option("--timing-sigma", o->timings.sigma,
                  "SECONDS, with --timings: the uncertainty of timings without their own")
      ->needs(timings);
  command
      .add_option("--clock", o->timings.clock,
                  "with --timings: utc (default), lmt, or apparent (also lat), any case: the clock "
                  "of timings without their own")
      ->check(CLI::IsMember({"utc", "lmt", "apparent", "lat"}, CLI::ignore_case))
      ->needs(timings);
  command.add_flag("--julian", o->timings.julian,
                   "DATE and the --timings log's dates are in the Julian calendar");
  command.add_flag("--keep-all", o->timings.keepAll,
                   "with a log: combine every line (with --timings: use every timing), the "
                   "residual rule sets none aside");
  command
      .add_option("--tz", o->tz,
                  "ZONE: times in this tz zone, or LMT or LAT (local mean or apparent time), any "
                  "case (default: the site's own, or the zone both sites share; else UT)")
      ->excludes(timings)
      ->excludes(results);
  AddPictureOptions(command, o->output, o->format);
  AddConventionOptions(command, o->timings.conventions);
  return TextRunner(o, Answer);
}

}  // namespace quorvel::sky::cli
