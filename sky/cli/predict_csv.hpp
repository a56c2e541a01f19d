// predict's positions as a log that reduce reads.
#pragma once

#include <string>
#include <vector>

#include "sky/all.hpp"
#include "sky/cli/format.hpp"

namespace quorvel::sky::cli {

// predict's rows as a log for reduce: the conventions as # comment lines, a
// header, then date, time (the instant in UTC or UT1 as the comment says,
// seconds with decimals when it has them), x1, y1, x2, y2 to 1e-10 solar
// radii, and the Sun's altitudes, the phases and the Sun's flags (up, low,
// down), which reduce ignores.
std::string PredictCsv(const std::vector<PredictRow>& rows, const Conventions& conventions);

}  // namespace quorvel::sky::cli
