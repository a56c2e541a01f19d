// quorvel-sky reduce: the reduced log (sky/reduction/log_reduction.hpp) written as a
// table, CSV or JSON (sky/cli/reduce_writers.hpp).
#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <ostream>
#include <string>

#include "sky/all.hpp"
#include "sky/reduction/log_reduction.hpp"
#include "sky/timings/log_combination.hpp"

namespace quorvel::sky::cli {

enum class ReduceFormat { Table, Csv, Json };

// Whether a line's instant is flagged: Venus not wholly on the disc, or the
// Sun low or down, at either site.
bool Flagged(const DiscPair& discs);

struct ReduceRequest {
  Site site1;
  Site site2;
  std::optional<double> sigma;  // --sigma: for lines without their own
  ReduceFormat format = ReduceFormat::Table;
  bool keepAll = false;          // --keep-all: the residual rule sets nothing aside
  std::optional<double> deltaT;  // --delta-t: TT - UT1, seconds
  EphemerisTheory theory = EphemerisTheory::De405;  // --ephemeris
};

// Reads the log from `in` (named `name` in messages), reduces it line by line
// in constant memory and writes the result to `out` only once the whole log
// has proved valid; until then it waits in a buffer that spills to a
// temporary file. A bad log: `quorvel-sky: ` and ReadLog's message on `err`,
// nothing on `out`, status 1. Returns the exit status.
int ReduceLog(std::istream& in, const std::string& name, const ReduceRequest& request,
              std::ostream& out, std::ostream& err);

// Two sites' tracks (sky/reduction/track.hpp), files named `track1` and
// `track2` (- for standard input, once), paired at common instants and
// reduced as the log they make. A bad track or no common instant: one line
// on `err`, status 1.
int ReduceTracks(const std::string& track1, const std::string& track2, const ReduceRequest& request,
                 std::ostream& out, std::ostream& err);

}  // namespace quorvel::sky::cli
