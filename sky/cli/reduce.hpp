// quorvel-sky reduce: the reduced log (sky/log_reduction.hpp) written as a
// table, CSV or JSON; and predict's positions as a log that reduce reads.
#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "sky/cli/format.hpp"
#include "sky/log_combination.hpp"
#include "sky/log_reduction.hpp"
#include "sky/sky.hpp"

namespace quorvel::sky::cli {

enum class ReduceFormat { Table, Csv, Json };

// The output in three parts, appended to `text`: the head, one row per
// observation (`first` for the first), the combined result at the end.
void AppendHead(std::string& text, ReduceFormat format);
// Each row also says where the ephemeris puts Venus from each site and the
// Sun's altitude there (`discs`), flagging a line whose Venus is not wholly
// on the disc or whose Sun is low or down at a site (sky/caveats.hpp): the
// table only for such a line, CSV and JSON for every line.
void AppendRow(std::string& text, ReduceFormat format, const Observation& observation,
               const ObservationResult& result, const DiscPair& discs, bool first);
// The end also says what the instants' Delta T and time scale were (their
// representatives: InstantSpread), and whether Delta T was given, and how
// many lines were flagged.
void AppendEnd(std::string& text, ReduceFormat format, const LogCombined& combined,
               const std::vector<Instant>& instants, std::optional<double> deltaT,
               std::size_t flagged);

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
};

// Reads the log from `in` (named `name` in messages), reduces it line by line
// in constant memory and writes the result to `out` only once the whole log
// has proved valid; until then it waits in a buffer that spills to a
// temporary file. A bad log: `quorvel-sky: ` and ReadLog's message on `err`,
// nothing on `out`, status 1. Returns the exit status.
int ReduceLog(std::istream& in, const std::string& name, const ReduceRequest& request,
              std::ostream& out, std::ostream& err);

// predict's rows as a log for reduce: the conventions as # comment lines, a
// header, then date, time (the instant in UTC or UT1 as the comment says,
// seconds with decimals when it has them), x1, y1, x2, y2 to 1e-10 solar
// radii, and the Sun's altitudes, the phases and the Sun's flags (up, low,
// down), which reduce ignores.
std::string PredictCsv(const std::vector<PredictRow>& rows, const Conventions& conventions);

}  // namespace quorvel::sky::cli
