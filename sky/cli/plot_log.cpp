#include "sky/cli/plot_log.hpp"

#include <string_view>

#include "sky/cli/log_read.hpp"

namespace quorvel::sky::cli {

ReducedLogText ReduceWholeLog(std::istream& in, const std::string& name, const Site& site1,
                              const Site& site2, std::optional<double> sigma) {
  LogReduction reduction;
  reduction.site1 = site1;
  reduction.site2 = site2;
  reduction.sigma = sigma;
  ReducedLog log;
  const std::string problem = ReadLog(in, name, reduction, [&](const LineReduction& read) {
    Observation o = *read.observation;
    if (!o.sigma) o.sigma = sigma;
    // ReduceLine has found the instant in range.
    log.observations.push_back({o, InstantAt(o.day, o.seconds).value(), read.result});
    return std::string();
  });
  if (!problem.empty()) return {std::nullopt, problem};
  log.combined = CombinedResult(reduction.combination);
  return {log, ""};
}

}  // namespace quorvel::sky::cli
