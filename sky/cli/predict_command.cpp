// quorvel-sky predict: Venus on the disc from two sites at given times.
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

#include "sky/cli/format.hpp"
#include "sky/cli/json.hpp"
#include "sky/cli/predict_csv.hpp"
#include "sky/cli/subcommand.hpp"

namespace quorvel::sky::cli {

namespace {

struct PredictOptions {
  SiteOptions sites;
  std::string date;
  bool julian = false;  // DATE is in the Julian calendar
  std::vector<std::string> times;
  bool dialogue = false;
  bool json = false;
  bool csv = false;
  bool goOn = false;  // --dialogue: also instants no one could measure
  ConventionOptions conventions;
};

// Why a row may not go into a log for reduce: a coordinate beyond what a
// log's line may hold (reduce refuses it as far off the disc); empty when
// it may.
std::string BeyondTheLog(const PredictRow& row) {
  const Disc* const discs[] = {&row.discs.site1, &row.discs.site2};
  for (int i = 0; i < 2; ++i) {
    for (const auto& [name, value] : {std::pair{'x', discs[i]->x}, std::pair{'y', discs[i]->y}}) {
      if (std::fabs(value) > MaxDiscCoordinate) {
        char text[96];
        std::snprintf(text, sizeof text, "%c%d = %.3f solar radii lies beyond %.1f", name, i + 1,
                      value, MaxDiscCoordinate);
        return text;
      }
    }
  }
  return "";
}

std::string Answer(const PredictOptions& o) {
  const std::vector<GivenSite> sites = SitesArgument(o.sites, "predict", 2, 2);
  const Site& site1 = sites[0].site;
  const Site& site2 = sites[1].site;
  const CalendarDate date = DateArgument("DATE", o.date, o.julian);
  const Conventions conventions = ConventionsOf(o.conventions);
  std::vector<PredictRow> rows;
  for (const std::string& text : o.times) {
    PredictRow row;
    row.seconds = TimeArgument("TIME", text);
    row.instant = InstantArgument("TIME " + text, date, row.seconds, conventions.deltaT);
    rows.push_back(row);
  }
  // Positions far from a transit are numbers without a meaning (and
  // quorvel turns them into an astronomical unit all the same).
  if (!TransitTouching(date)) throw NoTransitOn(o.date, date, o.julian);
  std::optional<DayNutation> nutation;
  // Many times: the ephemeris fitted around the date once (it costs what
  // about 50 instants cost without it, and covers a transit that touches it).
  const std::optional<EphemerisFit> fit =
      o.times.size() >= 16 ? FitAround(date, conventions.theory) : std::optional<EphemerisFit>();
  for (PredictRow& row : rows) {
    // One nutation serves every instant within a day of its date.
    if (!nutation || std::abs(row.seconds - rows.front().seconds) > SecondsPerDay) {
      nutation = NutationOn(row.instant.date);
    }
    row.discs = DiscsFrom(EphemerisAt(row.instant, *nutation, conventions.venusRadius,
                                      fit ? &*fit : nullptr, conventions.theory),
                          site1, site2);
  }
  const auto at = [&](std::size_t i) {
    return "TIME " + o.times[i] + " (" + IsoText(rows[i].instant) + "): ";
  };
  if (o.json) return JsonText(PredictJson(rows, conventions), 2) + "\n";
  if (o.csv) {
    // What predict writes as a log, reduce must read.
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const std::string beyond = BeyondTheLog(rows[i]);
      if (!beyond.empty()) {
        throw Stop{NoAnswer,
                   at(i) + beyond + ", far off the disc, where reduce refuses a log's line"};
      }
    }
    return PredictCsv(rows, conventions);
  }
  if (o.dialogue) {
    // quorvel turns any positions into an astronomical unit: an instant
    // that no one could measure must not reach it unasked.
    for (std::size_t i = 0; i < rows.size() && !o.goOn; ++i) {
      const std::string why = WhyNotMeasurable(rows[i].discs.site1, rows[i].discs.site2);
      if (!why.empty()) throw Stop{NoAnswer, at(i) + why + " (--go-on writes it all the same)"};
    }
    return Dialogue(AlmanacAt(rows.front().instant), site1, site2, rows);
  }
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
      command.add_flag("--dialogue", o->dialogue,
                       "a complete input for quorvel; refuses a time when Venus is not wholly on "
                       "the disc or the Sun is below the horizon at a site (see --go-on)");
  CLI::Option* json =
      command.add_flag("--json", o->json, "a JSON list, one object per time")->excludes(dialogue);
  command
      .add_flag("--csv", o->csv,
                "a log that reduce reads (add noise of your own); refuses positions beyond 1.5 "
                "solar radii, which reduce refuses")
      ->excludes(dialogue)
      ->excludes(json);
  command
      .add_flag("--go-on", o->goOn,
                "with --dialogue: write also times when Venus is not wholly on the disc or the "
                "Sun is below the horizon at a site (refused otherwise)")
      ->needs(dialogue);
  AddJulianOption(command, o->julian);
  AddConventionOptions(command, o->conventions);
  return TextRunner(o, Answer);
}

}  // namespace quorvel::sky::cli
