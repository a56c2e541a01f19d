/*
 * Reduces a log in two passes: ReadLog hands over each line's result as it is read, then the
 * solved parallaxes are combined and the residual rule's verdicts are copied back to their
 * observations.
 */
#include "sky/cli/plot_log.hpp"

#include <string_view>
#include <vector>

#include "sky/cli/log_read.hpp"
#include "sky/timings/log_combination.hpp"

namespace quorvel::sky::cli {

ReducedLogText ReduceWholeLog(std::istream& in, const std::string& name, const Site& site1,
                              const Site& site2, std::optional<double> sigma, bool keepAll,
                              std::optional<double> deltaT) {
  LogReduction reduction;
  reduction.deltaT = deltaT;
  reduction.site1 = site1;
  reduction.site2 = site2;
  reduction.sigma = sigma;
  ReducedLog log;
  const std::string problem = ReadLog(in, name, reduction, [&](const LineReduction& read) {
    Observation o = *read.observation;
    // A line's own sigma wins; the given one fills gaps and may itself be absent.
    if (!o.sigma) o.sigma = sigma;
    // ReduceLine has found the instant in range.
    log.observations.push_back(
        {o, InstantAt(o.day, o.seconds, deltaT).value(), read.result, false, read.discs});
    return std::string();
  });
  if (!problem.empty()) return {std::nullopt, problem};
  std::vector<LineParallax> solved;
  for (const ReducedObservation& o : log.observations) {
    const Rigorous& r = o.result.rigorous;
    if (r.solved) solved.push_back({r.parallax, r.parallaxSigma});
  }
  const LogCombined combined = CombineLog(solved, keepAll);
  // Counts solved observations only, as CombineLog saw no others: with solved, unsolved, solved,
  // the third observation takes lines[1], and the second stays not set aside.
  std::size_t next = 0;
  for (ReducedObservation& o : log.observations) {
    if (o.result.rigorous.solved) o.setAside = combined.lines[next++].setAside;
  }
  log.combined = combined.combined;
  log.setAside = combined.setAside;
  return {log, ""};
}

}  // namespace quorvel::sky::cli
