/*
 * Reduces an observing log line by line to a parallax found in two ways, classic and rigorous, and
 * combines the rigorous results as it goes. ReduceLine steers it: the first line that is neither
 * blank nor a comment has to be the header, and its layout then governs the rows. The LogReduction
 * passed in carries the layout, the caches, the spread of instants and the combination, so the
 * lines of one log must come in order with the same object. Costly work is kept per date and per
 * instant, which leaves only the solving for a repeated instant.
 */
#include "sky/reduction/log_reduction.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "sky/core/constants.hpp"
#include "sky/events/almanac.hpp"
#include "sky/events/answers.hpp"
#include "sky/events/transits.hpp"
#include "sky/text/lines.hpp"

namespace quorvel::sky {

namespace {

// What the instants of one date share. The nutation comes first because the almanac's day is
// computed from it.
ReductionDay ReductionDayOf(const Instant& instant, EphemerisTheory theory) {
  ReductionDay day;
  day.theory = theory;
  day.nutation = NutationOn(instant.date).value_or(DayNutation{});
  day.almanac = AlmanacDayOf(instant, &day.nutation);
  day.fit = FitAround(instant.date, theory);
  return day;
}

}  // namespace

void InstantSpread::Add(const Instant& instant) {
  if (instants.empty()) {
    low = high = instant;
  } else {
    if (instant.deltaT < low.deltaT) low = instant;
    if (instant.deltaT > high.deltaT) high = instant;
  }
  // One instant is kept for each pair of source and scale, the first seen. Delta T values of 64,
  // 66 and 65 s from one source and scale leave a single entry, with low at 64 and high at 66.
  if (std::none_of(instants.begin(), instants.end(), [&](const Instant& i) {
        return i.source == instant.source && i.scale == instant.scale;
      })) {
    instants.push_back(instant);
  }
}

// The extremes may repeat an entry: after a single Add the same instant is returned three times.
std::vector<Instant> InstantSpread::Representatives() const {
  std::vector<Instant> all = instants;
  if (!instants.empty()) {
    all.push_back(low);
    all.push_back(high);
  }
  return all;
}

namespace {

// The instant's geometry and classic inputs. The day must be that of the
// instant's UT date (as almanac uses it).
InstantReduction ReductionAt(const Instant& instant, const ReductionDay& day, const Site& site1,
                             const Site& site2) {
  InstantReduction r;
  r.instant = instant;
  const Ephemeris ephemeris = EphemerisAt(instant, day.nutation, VenusRadius::Published,
                                          day.fit ? &*day.fit : nullptr, day.theory);
  r.geometry = GeometryOf(ephemeris, site1, site2);
  r.discs = {DiscSeen(ephemeris, r.geometry.observer1), DiscSeen(ephemeris, r.geometry.observer2)};

  // The answers quorvel would be given: the almanac's and the sites, as typed.
  const Almanac almanac =
      day.almanac ? AlmanacFrom(ephemeris, *day.almanac) : AlmanacFrom(ephemeris);
  r.classicRun = ParallaxInputsOf(TypedAnswers(almanac, site1, site2));
  r.classicTime = PassTimeOf(TypedHhMm(instant.utSeconds));
  return r;
}

Classic ClassicOf(const InstantReduction& at, const Observation& o) {
  const ParallaxResult r = ParallaxOfPass(at.classicRun, {at.classicTime, o.x1, o.y1, o.x2, o.y2});
  return {r.beta, r.parallax, EarthRadiiPerUnit(r.parallax), std::nullopt};
}

// Both results of one observation; sigma when the log gives none.
ObservationResult ReduceObservation(const InstantReduction& at, const Observation& o,
                                    std::optional<double> sigma) {
  ObservationResult result;
  result.classic = ClassicOf(at, o);
  // The rigorous way needs just the distance between the two positions: (0.01, 0.30) and (0.04,
  // 0.26) differ by -0.03 and 0.04, which makes 0.05 solar radii.
  const double dx = o.x1 - o.x2;
  const double dy = o.y1 - o.y2;
  result.rigorous =
      SolveParallax(at.geometry, std::sqrt(dx * dx + dy * dy), o.sigma ? o.sigma : sigma);
  const Rigorous& r = result.rigorous;
  // The classic result borrows the relative uncertainty of the rigorous one: 1.00 with sigma 0.02
  // turns a classic 0.95 into 0.95 with sigma 0.019. Without a solution, a sigma or a nonzero
  // divisor it stays unset.
  if (std::isfinite(result.classic.au) && r.solved && r.auSigma && r.au != 0) {
    result.classic.auSigma = result.classic.au * *r.auSigma / r.au;
  }
  return result;
}

}  // namespace

std::size_t InstantKeyHash::operator()(const InstantKey& key) const {
  // The date's digits as one number: 3 June 1769 becomes 17690603.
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
  if (IsBlankOrComment(line)) return r;
  if (!log.layout) {
    const LogHeaderText header = ReadLogHeader(line);
    // The layout stays unset after a bad header, so the next line with content is tried as the
    // header.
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
  // An instant found here has passed the checks on years and transit before, so they are not
  // repeated.
  if (known == log.instants.end()) {
    const std::optional<Instant> instant = InstantAt(o.day, o.seconds, log.deltaT);
    if (!instant) {
      return problem({"date", o.date + " lies outside the years " + std::to_string(FirstYear) +
                                  " to " + std::to_string(LastYear)});
    }
    if (!NearTransit(*instant, log.transits)) {
      return problem({"time", o.date + " " + o.time +
                                  " is more than a day away from a transit of Venus; " +
                                  NearestTransitsText(instant->date)});
    }
    auto day = std::find_if(log.days.begin(), log.days.end(), [&](const ReductionDay& d) {
      return d.nutation.date == instant->date;
    });
    if (day == log.days.end()) {
      log.days.push_back(ReductionDayOf(*instant, log.theory));
      // push_back may move the elements, so the iterator is taken afresh.
      day = log.days.end() - 1;
    }
    // At the limit the whole cache is dropped, before the new entry goes in so that known stays
    // valid. The days are kept, so a dropped instant costs only its own part again.
    if (log.instants.size() >= InstantsKept) log.instants.clear();
    known = log.instants.emplace(key, ReductionAt(*instant, *day, log.site1, log.site2)).first;
    log.spread.Add(*instant);
  }
  r.kind = LineKind::Observation;
  r.result = ReduceObservation(known->second, o, log.sigma);
  r.discs = known->second.discs;
  // Reached by good rows alone, so a problem line changes neither the combination nor the count.
  Combine(log.combination, r.result.rigorous);
  ++log.observations;
  // Moved last, because o refers to this observation.
  r.observation = std::move(read.observation);
  return r;
}

}  // namespace quorvel::sky
