#include "sky/cli/plot_log.hpp"

namespace quorvel::sky::cli {

ReducedLogText ReduceWholeLog(std::istream& in, const std::string& name, const Site& site1,
                              const Site& site2, std::optional<double> sigma) {
  std::size_t lineNumber = 0;
  const auto fail = [&](const LogProblem& problem) {
    std::string text = name + ":" + std::to_string(lineNumber) + ": ";
    if (!problem.column.empty()) text += "column " + problem.column + ": ";
    return ReducedLogText{std::nullopt, text + problem.what};
  };
  std::optional<LogLayout> layout;
  TransitCache transits;
  std::optional<DayNutation> nutation;
  Combination combination;
  ReducedLog log;
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    if (IsLogComment(line)) continue;
    if (!layout) {
      const LogHeaderText header = ReadLogHeader(line);
      if (!header.layout) return fail(header.problem);
      layout = header.layout;
      continue;
    }
    ObservationText read = ReadObservation(line, *layout);
    if (!read.observation) return fail(read.problem);
    Observation& o = *read.observation;
    if (!o.sigma) o.sigma = sigma;
    const std::optional<Instant> instant = InstantAt(o.day, o.seconds);
    if (!instant) {
      return fail({"date", o.date + " lies outside the years " + std::to_string(FirstYear) +
                               " to " + std::to_string(LastYear)});
    }
    if (!NearTransit(*instant, transits)) {
      return fail(
          {"time", o.date + " " + o.time + " is more than a day away from a transit of Venus"});
    }
    const CalendarDate& day = instant->date;
    if (!nutation || nutation->date.year != day.year || nutation->date.month != day.month ||
        nutation->date.day != day.day) {
      nutation = NutationOn(day);
    }
    const ObservationResult result =
        ReduceObservation(ReductionAt(*instant, *nutation, site1, site2), o, sigma);
    Combine(combination, result.rigorous);
    log.observations.push_back({o, *instant, result});
  }
  if (in.bad()) return {std::nullopt, name + ": cannot be read"};
  if (log.observations.empty()) return fail({"", "the log holds no observation"});
  log.combined = CombinedResult(combination);
  return {log, ""};
}

}  // namespace quorvel::sky::cli
