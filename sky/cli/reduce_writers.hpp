// reduce's three formats, one writer each: a table for people, CSV and
// JSON for programs. A row's residual and flag are known only once the whole
// log is read: a row holds HeldMark (sky/cli/held_text.hpp) in their place,
// and the writer's verdict gives their text when the output is released.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "sky/all.hpp"
#include "sky/timings/log_combination.hpp"

namespace quorvel::sky::cli {

// Each part is appended to `text`.
struct ReduceWriter {
  // The head, before the first row.
  void (*head)(std::string& text);
  // One row per observation (`first` for the first). Each row also says
  // where the ephemeris puts Venus from each site and the Sun's altitude
  // there (`discs`), flagging a line whose Venus is not wholly on the disc or
  // whose Sun is low or down at a site (sky/events/caveats.hpp): the table only for
  // such a line, CSV and JSON for every line.
  void (*row)(std::string& text, const Observation& observation, const ObservationResult& result,
              const DiscPair& discs, bool first);
  // The combined result at the end, with what the instants' Delta T and
  // time scale were (their representatives: InstantSpread), whether Delta T
  // was given (TT - UT1, seconds) and the ephemeris (the conventions), and how
  // many lines were flagged.
  void (*end)(std::string& text, const LogCombined& combined, const std::vector<Instant>& instants,
              const Conventions& conventions, std::size_t flagged);
  // A solved row's residual and flag, in the place of its mark.
  std::string (*verdict)(const LineVerdict& verdict);
};

ReduceWriter TableWriter();
ReduceWriter CsvWriter();
ReduceWriter JsonWriter();

}  // namespace quorvel::sky::cli
