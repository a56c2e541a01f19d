// An observing log read whole and reduced for plot: every observation with
// both of reduce's results, and the combined result. The same reading and
// the same reduction as reduce; plot needs them all at once to draw them.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "sky/all.hpp"
#include "sky/cli/reduce.hpp"

namespace quorvel::sky::cli {

struct ReducedObservation {
  Observation observation;
  Instant instant;
  ObservationResult result;
  bool setAside = false;  // by the residual rule (sky/timings/log_combination.hpp)
  DiscPair discs;         // the ephemeris's Venus and Sun at the instant: the flags
};

struct ReducedLog {
  std::vector<ReducedObservation> observations;  // in the log's order
  Combined combined;                             // of the lines the rule kept
  std::size_t setAside = 0;
};

struct ReducedLogText {
  std::optional<ReducedLog> log;
  std::string problem;  // when there is none: ReadLog's message
};

// Reads the log from `in` (named `name` in messages) and reduces each line
// for the two sites, with `sigma` for lines that give none (as reduce's
// --sigma). A bad line, an instant more than a day from a transit or an
// empty log is a problem, as reduce reports it.
// The combination is reduce's, with its residual rule (none set aside with
// keepAll).
ReducedLogText ReduceWholeLog(std::istream& in, const std::string& name, const Site& site1,
                              const Site& site2, std::optional<double> sigma, bool keepAll = false,
                              std::optional<double> deltaT = std::nullopt);

}  // namespace quorvel::sky::cli
