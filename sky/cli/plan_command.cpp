// quorvel-sky plan: an observer's plan for the transit touching a date.
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "sky/cli/plan.hpp"
#include "sky/cli/subcommand.hpp"
#include "sky/places/calendar.hpp"
#include "sky/places/local_time.hpp"

namespace quorvel::sky::cli {

namespace {

struct PlanOptions {
  SiteOptions sites;
  std::string date;
  std::string tz;          // the zone of every local time
  double minAltitude = 0;  // degrees
  bool julian = false;     // DATE is in the Julian calendar
  bool csv = false;
  bool json = false;
  ConventionOptions conventions;
};

std::string Answer(const PlanOptions& a) {
  const std::vector<GivenSite> sites =
      SitesArgument(a.sites, "plan", 1, std::numeric_limits<std::size_t>::max());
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
  const Conventions conventions = ConventionsOf(a.conventions);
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
    planned.push_back({given, zone || given.zone.empty() ? zone : OpenTimeZone(given.zone).zone});
  }
  const std::optional<Plan> plan = MakePlan(date, planned, a.minAltitude, conventions);
  // The nearest transits are named in the Gregorian calendar; a Julian DATE
  // says which Gregorian day it is, so the two can be compared.
  if (!plan) {
    throw NoTransitOn(a.julian ? a.date + " (Julian; " + DateText(date) + " Gregorian)" : a.date,
                      date);
  }
  if (a.json) return PlanJson(*plan).dump(2) + "\n";
  if (a.csv) return PlanCsv(*plan);
  return PlanTable(*plan);
}

}  // namespace

Runner BuildPlan(CLI::App& command) {
  auto o = std::make_shared<PlanOptions>();
  AddSiteOptions(command, o->sites, "Once per site (two or more: when all see it)");
  command.add_option("DATE", o->date, "a UT date the transit touches, YYYY-MM-DD")->required();
  command.add_option("--tz", o->tz,
                     "ZONE: local times in this tz zone (default: a named place's own), or LMT");
  command.add_option("--min-altitude", o->minAltitude,
                     "degrees: the Sun's altitude a moment needs to count as visible (default 0)");
  command.add_flag("--julian", o->julian, "DATE is in the Julian calendar");
  CLI::Option* csv = command.add_flag("--csv", o->csv, "CSV, one row per site and moment");
  command.add_flag("--json", o->json, "one JSON object")->excludes(csv);
  AddConventionOptions(command, o->conventions);
  return TextRunner(o, Answer);
}

}  // namespace quorvel::sky::cli
