// quorvel-sky predict: Venus on the disc from two sites at given times.
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "sky/cli/format.hpp"
#include "sky/cli/reduce.hpp"
#include "sky/cli/subcommand.hpp"

namespace quorvel::sky::cli {

namespace {

struct PredictOptions {
  SiteOptions sites;
  std::string date;
  std::vector<std::string> times;
  bool dialogue = false;
  bool json = false;
  bool csv = false;
  ConventionOptions conventions;
};

std::string Answer(const PredictOptions& o) {
  const std::vector<GivenSite> sites = SitesArgument(o.sites, "predict", 2, 2);
  const Site& site1 = sites[0].site;
  const Site& site2 = sites[1].site;
  const CalendarDate date = DateArgument("DATE", o.date);
  const Conventions conventions = ConventionsOf(o.conventions);
  std::vector<PredictRow> rows;
  std::optional<DayNutation> nutation;
  // Many times: the ephemeris fitted around the date once (it costs what
  // about 50 instants cost without it, and covers a transit that touches it).
  const std::optional<EphemerisFit> fit =
      o.times.size() >= 16 ? FitAround(date) : std::optional<EphemerisFit>();
  for (const std::string& text : o.times) {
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
  if (o.json) return PredictJson(rows, conventions).dump(2) + "\n";
  if (o.csv) return PredictCsv(rows, conventions);
  if (o.dialogue) return Dialogue(AlmanacAt(rows.front().instant), site1, site2, rows);
  return PredictTable(rows, conventions);
}

}  // namespace

Runner BuildPredict(CLI::App& command) {
  auto o = std::make_shared<PredictOptions>();
  AddSiteOptions(command, o->sites, "Twice: site 1, then site 2");
  command.add_option("DATE", o->date, "UT date, YYYY-MM-DD")->required()->check(DateValidator());
  command.add_option("TIME", o->times, "UT, hh:mm or hh:mm:ss; 24:00 and later is the next day")
      ->required()
      ->check(TimeValidator());
  CLI::Option* dialogue =
      command.add_flag("--dialogue", o->dialogue, "a complete input for quorvel");
  CLI::Option* json =
      command.add_flag("--json", o->json, "a JSON list, one object per time")->excludes(dialogue);
  command.add_flag("--csv", o->csv, "a log that reduce reads (add noise of your own)")
      ->excludes(dialogue)
      ->excludes(json);
  AddConventionOptions(command, o->conventions);
  return TextRunner(o, Answer);
}

}  // namespace quorvel::sky::cli
