/*
 * Reduces a log of Venus transit observations one line at a time, giving each observation a
 * classic and a rigorous parallax. The first line that is not a comment must be the header, whose
 * layout is needed to read the rest. Work that depends only on the instant is done once and kept
 * in the LogReduction, which also carries the running combination, so lines must be passed in log
 * order.
 */
#include "sky/log_reduction.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "sky/almanac.hpp"
#include "sky/answers.hpp"
#include "sky/constants.hpp"

namespace quorvel::sky {

InstantReduction ReductionAt(const Instant& instant, const DayNutation& nutation, const Site& site1,
                             const Site& site2) {
  InstantReduction r;
  r.instant = instant;
  const Ephemeris ephemeris = EphemerisAt(instant, nutation);
  r.geometry = GeometryOf(ephemeris, site1, site2);

  // The answers quorvel would be given: the almanac's and the sites, as typed.
  r.classicRun = ParallaxInputsOf(TypedAnswers(AlmanacFrom(ephemeris), site1, site2));
  r.classicTime = PassTimeOf(TypedHhMm(instant.utSeconds));
  return r;
}

Classic ClassicOf(const InstantReduction& at, const Observation& o) {
  const ParallaxResult r = ParallaxOfPass(at.classicRun, {at.classicTime, o.x1, o.y1, o.x2, o.y2});
  return {r.beta, r.parallax, EarthRadiiPerUnit(r.parallax)};
}

ObservationResult ReduceObservation(const InstantReduction& at, const Observation& o,
                                    std::optional<double> sigma) {
  ObservationResult result;
  result.classic = ClassicOf(at, o);
  const double dx = o.x1 - o.x2;
  const double dy = o.y1 - o.y2;
  // The rigorous solution needs only the distance between the two positions. A sigma stated with
  // the observation goes before the one for the whole log.
  result.rigorous =
      SolveParallax(at.geometry, std::sqrt(dx * dx + dy * dy), o.sigma ? o.sigma : sigma);
  return result;
}

// The date is packed into one number, 2012-06-05 giving 20120605, before it is mixed with the
// seconds.
std::size_t InstantKeyHash::operator()(const InstantKey& key) const {
  const int day = key.date.year * 10000 + key.date.month * 100 + key.date.day;
  return std::hash<double>()(key.seconds) * 31 + std::hash<int>()(day);
}

LineReduction ReduceLine(LogReduction& log, std::string_view line) {
  LineReduction r;
  const auto problem = [&r](LogProblem p) {
    r.kind = LineKind::Problem;
    r.problem = std::move(p);
    return r;
  };
  if (IsLogComment(line)) return r;
  if (!log.layout) {
    const LogHeaderText header = ReadLogHeader(line);
    if (!header.layout) return problem(header.problem);
    log.layout = header.layout;
    r.kind = LineKind::Header;
    return r;
  }
  ObservationText read = ReadObservation(line, *log.layout);
  if (!read.observation) return problem(read.problem);
  const Observation& o = *read.observation;

  const InstantKey key{o.day, o.seconds};
  auto known = log.instants.find(key);
  if (known == log.instants.end()) {
    const std::optional<Instant> instant = InstantAt(o.day, o.seconds);
    if (!instant) {
      return problem({"date", o.date + " lies outside the years " + std::to_string(FirstYear) +
                                  " to " + std::to_string(LastYear)});
    }
    // Checked only for an instant not yet kept; a kept one has already passed.
    if (!NearTransit(*instant, log.transits)) {
      return problem(
          {"time", o.date + " " + o.time + " is more than a day away from a transit of Venus"});
    }
    auto nutation = std::find_if(log.nutations.begin(), log.nutations.end(),
                                 [&](const DayNutation& n) { return n.date == instant->date; });
    if (nutation == log.nutations.end()) {
      log.nutations.push_back(NutationOn(instant->date).value_or(DayNutation{}));
      // push_back may move the vector's storage, so the iterator is taken afresh.
      nutation = log.nutations.end() - 1;
    }
    // A full store is emptied before the new entry goes in; clearing it afterwards would leave
    // known dangling.
    if (log.instants.size() >= InstantsKept) log.instants.clear();
    known = log.instants.emplace(key, ReductionAt(*instant, *nutation, log.site1, log.site2)).first;
  }
  r.kind = LineKind::Observation;
  r.result = ReduceObservation(known->second, o, log.sigma);
  Combine(log.combination, r.result.rigorous);
  ++log.observations;
  // o refers into read.observation, so the move waits until o is no longer needed.
  r.observation = std::move(read.observation);
  return r;
}

}  // namespace quorvel::sky
