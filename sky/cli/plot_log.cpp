#include "sky/cli/plot_log.hpp"

#include <string_view>

namespace quorvel::sky::cli {

ReducedLogText ReduceWholeLog(std::istream& in, const std::string& name, const Site& site1,
                              const Site& site2, std::optional<double> sigma) {
  LogReduction reduction;
  reduction.site1 = site1;
  reduction.site2 = site2;
  reduction.sigma = sigma;
  ReducedLog log;
  std::size_t lineNumber = 0;
  // As reduce reads it: the end of memory is std::bad_alloc for the caller.
  in.exceptions(std::ios::badbit);
  try {
    for (std::string line; std::getline(in, line);) {
      ++lineNumber;
      LineReduction read = ReduceLine(reduction, line);
      if (read.kind == LineKind::Problem) {
        std::string text = name + ":" + std::to_string(lineNumber) + ": ";
        if (!read.problem.column.empty()) text += "column " + read.problem.column + ": ";
        return {std::nullopt, text + read.problem.what};
      }
      if (read.kind != LineKind::Observation) continue;
      Observation& o = *read.observation;
      if (!o.sigma) o.sigma = sigma;
      // ReduceLine has found the instant in range.
      log.observations.push_back({o, InstantAt(o.day, o.seconds).value(), read.result});
    }
  } catch (const std::ios_base::failure&) {
    return {std::nullopt, name + ": cannot be read"};
  }
  if (log.observations.empty()) {
    return {std::nullopt,
            name + ":" + std::to_string(lineNumber) + ": the log holds no observation"};
  }
  log.combined = CombinedResult(reduction.combination);
  return {log, ""};
}

}  // namespace quorvel::sky::cli
