// The command line's own records as JSON (the library's: sky/writers/json.hpp).
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "sky/cli/format.hpp"
#include "sky/writers/json.hpp"

namespace quorvel::sky::cli {

// The JSON's text, as nlohmann's dump gives it (indent -1: one line), with
// every string valid UTF-8: outside text that is none (a Latin-1 observer's
// name, a comment in the time-zone tables) keeps its place with U+FFFD for
// the bytes (ValidUtf8), and the run says so once (NoteNotUtf8).
std::string JsonText(const nlohmann::ordered_json& json, int indent = -1);

// An almanac at its instant: time, timeScale, deltaT (seconds), then the
// almanac's values.
struct TimedAlmanac {
  Instant instant;
  Almanac almanac;
};
void to_json(nlohmann::ordered_json& json, const TimedAlmanac& row);

// time, timeScale, deltaT, x1, y1, x2, y2 (solar radii), sunAlt1, sunAlt2,
// phase1, phase2, sun1, sun2.
void to_json(nlohmann::ordered_json& json, const PredictRow& row);

}  // namespace quorvel::sky::cli
