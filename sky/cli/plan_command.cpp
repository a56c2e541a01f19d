// quorvel-sky plan: an observer's plan for the transit touching a date.
#include <chrono>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "io/write_file.hpp"
#include "sky/cli/json.hpp"
#include "sky/cli/places.hpp"
#include "sky/cli/plan.hpp"
#include "sky/cli/subcommand.hpp"
#include "sky/places/calendar.hpp"
#include "sky/places/local_time.hpp"
#include "sky/plan/ics.hpp"

namespace quorvel::sky::cli {

namespace {

// Answers the plan command. BuildPlan binds each option to a field of one shared PlanOptions and
// hands it with Answer to TextRunner. Answer checks the arguments, settles a time zone per site,
// makes the plan once, and returns it as JSON, CSV or a table. The calendar file is written before
// that text is formed, so a failed write ends the run with no answer.
struct PlanOptions {
  SiteOptions sites;
  std::string date;
  std::string tz;          // the zone of every local time
  double minAltitude = 0;  // degrees
  bool julian = false;     // DATE is in the Julian calendar
  bool csv = false;
  bool json = false;
  std::string ics;  // --ics: the calendar file to write besides the answer
  ConventionOptions conventions;
};

// Now, UTC, as a calendar's DTSTAMP: 20261218T013000Z.
std::string StampNow() {
  // Cut to whole seconds first, so that the time of day left after taking off the days has no
  // fraction to print.
  const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  const auto days = std::chrono::floor<std::chrono::days>(now);
  const std::chrono::year_month_day date{days};
  const std::chrono::hh_mm_ss<std::chrono::seconds> time{now - days};
  char text[32];
  // The casts pin each argument to its conversion: the count types of chrono differ between
  // platforms, and snprintf cannot adapt to them.
  std::snprintf(text, sizeof text, "%04d%02u%02uT%02ld%02ld%02lldZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<long>(time.hours().count()), static_cast<long>(time.minutes().count()),
                static_cast<long long>(time.seconds().count()));
  return text;
}

std::string Answer(const PlanOptions& a) {
  const std::vector<GivenSite> sites =
      SitesArgument(a.sites, "plan", 1, std::numeric_limits<std::size_t>::max());
  // Written as a negated range so that NaN, which fails both comparisons, is refused too.
  if (!(a.minAltitude >= -90 && a.minAltitude <= 90)) {
    throw Stop{UsageError, "--min-altitude: must be from -90 to 90 degrees"};
  }
  const CalendarDate date = DateArgument("DATE", a.date, a.julian);
  const Conventions conventions = ConventionsOf(a.conventions);
  // The instant returned is dropped: the call is made for its check of the date at 0 h with the
  // chosen delta T.
  InstantArgument("DATE", date, 0, conventions.deltaT);
  std::optional<TimeZone> zone;
  if (!a.tz.empty()) {
    const TimeZoneText opened = OpenTimeZone(a.tz);
    if (!opened.zone) throw Stop{UsageError, "--tz: " + opened.problem};
    zone = opened.zone;
  }
  // Local times in --tz's zone, else in each named place's own (none for
  // coordinates, or a zone the system's database lacks).
  std::vector<PlanSite> planned;
  planned.reserve(sites.size());
  for (const GivenSite& given : sites) {
    // Reads as (zone || given.zone.empty()) ? zone : the site's own. With --tz every site gets
    // that zone; without it, a site with no zone name gets the still empty optional, and a named
    // one gets what OpenTimeZone finds, perhaps nothing.
    planned.push_back({given, zone || given.zone.empty() ? zone : OpenTimeZone(given.zone).zone});
  }
  const std::optional<Plan> plan = MakePlan(date, planned, a.minAltitude, conventions);
  if (!plan) throw NoTransitOn(a.date, date, a.julian);
  if (!a.ics.empty()) {
    IcsRequest request;
    // One label per site, in the order of the plan's sites.
    for (const LocalSitePlan& s : plan->sites) request.labels.push_back(SiteLabel(s.given));
    request.stamp = StampNow();
    const std::string problem = WriteWholeFile(a.ics, PlanIcs(*plan, request));
    if (!problem.empty()) throw Stop{NoAnswer, "--ics " + a.ics + ": cannot write: " + problem};
  }
  // The order of these tests decides nothing, since BuildPlan makes --json and --csv exclude each
  // other; with neither, the table is the answer.
  if (a.json) return JsonText(PlanJson(*plan), 2) + "\n";
  if (a.csv) return PlanCsv(*plan);
  return PlanTable(*plan);
}

}  // namespace

Runner BuildPlan(CLI::App& command) {
  // CLI11 keeps references to these fields and fills them when it parses, after this function has
  // returned, so the options must live on the heap, shared with the runner.
  auto o = std::make_shared<PlanOptions>();
  AddSiteOptions(command, o->sites, "Once per site (two or more: when all see it)");
  command.add_option("DATE", o->date, "a UT date the transit touches, YYYY-MM-DD")->required();
  command.add_option("--tz", o->tz,
                     "ZONE: local times in this tz zone (default: a named place's own), or LMT "
                     "(local mean time) or LAT (local apparent time) of each site, any case; "
                     "where the zone had no civil time yet, LMT");
  command.add_option("--min-altitude", o->minAltitude,
                     "degrees: the Sun's altitude a moment needs to count as visible (default 0)");
  AddJulianOption(command, o->julian);
  CLI::Option* csv = command.add_flag("--csv", o->csv, "CSV, one row per site and moment");
  command.add_flag("--json", o->json, "one JSON object")->excludes(csv);
  command.add_option("--ics", o->ics,
                     "FILE: also write each site's contacts there as calendar events (iCalendar, "
                     "UTC)");
  AddConventionOptions(command, o->conventions);
  return TextRunner(o, Answer);
}

}  // namespace quorvel::sky::cli
