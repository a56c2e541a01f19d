/*
 * Turns the command line's records into ordered JSON and JSON into text. nlohmann finds the
 * to_json overloads by argument-dependent lookup when a row is converted, and the keys keep the
 * order in which they are set here.
 */
#include "sky/cli/json.hpp"

#include <nlohmann/json.hpp>
#include <string>

#include "sky/cli/subcommand.hpp"

namespace quorvel::sky::cli {

void to_json(nlohmann::ordered_json& json, const TimedAlmanac& row) {
  json = {{"time", IsoText(row.instant)},
          {"timeScale", TimeScaleName(row.instant.scale)},
          {"deltaT", row.instant.deltaT}};
  // The almanac's own keys are merged in behind the three above; assigning instead of updating
  // would lose the time.
  json.update(nlohmann::ordered_json(row.almanac));
}

void to_json(nlohmann::ordered_json& json, const PredictRow& row) {
  const Disc& d1 = row.discs.site1;
  const Disc& d2 = row.discs.site2;
  json = {{"time", IsoText(row.instant)},
          {"timeScale", TimeScaleName(row.instant.scale)},
          {"deltaT", row.instant.deltaT},
          {"x1", d1.x},
          {"y1", d1.y},
          {"x2", d2.x},
          {"y2", d2.y},
          {"sunAlt1", d1.sunAltitude},
          {"sunAlt2", d2.sunAltitude},
          {"phase1", PhaseName(d1.phase)},
          {"phase2", PhaseName(d2.phase)},
          {"sun1", SunHeightName(SunHeightOf(d1.sunAltitude))},
          {"sun2", SunHeightName(SunHeightOf(d2.sunAltitude))}};
}

std::string JsonText(const nlohmann::ordered_json& json, int indent) {
  bool mended = false;
  std::string text = writers::MendedJsonText(json, indent, &mended);
  // Said here, after the text is made, because only MendedJsonText knows whether a string had to
  // change.
  if (mended) NoteNotUtf8();
  return text;
}

}  // namespace quorvel::sky::cli
