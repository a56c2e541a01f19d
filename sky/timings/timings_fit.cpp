// The solar parallax from contact timings: the robust start, the residual
// rule over the weighted least squares, and the models made again about the
// fitted parallax.
#include "sky/timings/timings_fit.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "sky/core/statistics.hpp"
#include "sky/timings/timings_least_squares.hpp"

namespace quorvel::sky {

namespace {

// The unknowns of the timings with weights above 0 (one per timing), with
// the options' offsets.
Design DesignFor(const std::vector<TimedContact>& timings, const std::vector<double>& weights,
                 const TimingFitOptions& options) {
  Design d;
  if (!options.contactOffsets) return d;
  std::array<bool, ContactKinds> present{};
  for (std::size_t i = 0; i < timings.size(); ++i) {
    if (weights[i] > 0) present[static_cast<std::size_t>(timings[i].contact)] = true;
  }
  for (std::size_t k = 0; k < ContactKinds; ++k) {
    if (!present[k]) continue;
    // Under Halley's method the observers' clocks absorb one constant: the
    // offsets are measured from the first kind.
    if (options.method == TimingMethod::Halley && !d.reference) {
      d.reference = static_cast<ContactKind>(k);
      continue;
    }
    d.offset[k] = d.parameters++;
  }
  return d;
}

// 1.4826 times the median of |z| over the z that are numbers: the standard
// deviation of normal z, untouched by a minority of gross errors.
double RobustScale(const std::vector<double>& z) {
  std::vector<double> magnitudes;
  for (const double value : z) {
    if (!std::isnan(value)) magnitudes.push_back(std::fabs(value));
  }
  return 1.4826 * Median(std::move(magnitudes));
}

// |residual| / deviation for every timing that has a deviation; NaN otherwise.
std::vector<double> Normalised(const std::vector<double>& residuals,
                               const std::vector<std::optional<double>>& deviations) {
  std::vector<double> z(residuals.size(), std::nan(""));
  for (std::size_t i = 0; i < residuals.size(); ++i) {
    if (deviations[i]) z[i] = residuals[i] / *deviations[i];
  }
  return z;
}

TimingFit Unsolved(std::string problem, std::optional<std::size_t> timing = std::nullopt) {
  TimingFit fit;
  fit.problem = std::move(problem);
  fit.problemTiming = timing;
  return fit;
}

// Under Halley's method, the first timing whose observer timed nothing else.
std::optional<std::size_t> LoneTiming(const std::vector<TimedContact>& timings) {
  std::vector<std::size_t> count;
  for (const TimedContact& t : timings) {
    if (count.size() <= t.observer) count.resize(t.observer + 1, 0);
    ++count[t.observer];
  }
  for (std::size_t i = 0; i < timings.size(); ++i) {
    if (count[timings[i].observer] < 2) return i;
  }
  return std::nullopt;
}

// What the fit works on: the least squares of the timings, and the options.
struct Fitting {
  const std::vector<TimedContact>& timings;
  const Problem& problem;
  const TimingFitOptions& options;
};

// 1. The robust start: the least-absolute-deviation solution (least squares
// reweighted by 1 / |normalised residual| until it settles) from theta, which
// it moves there, and the timings the rule sets aside from it (none where
// that would leave no degree of freedom). Nothing when the timings cannot be
// solved.
std::optional<std::vector<TimingUse>> RobustStart(const Fitting& f, const Design& design,
                                                  const std::vector<double>& weights,
                                                  std::vector<double>& theta) {
  const std::size_t n = f.timings.size();
  std::vector<double> irls = weights;
  std::vector<double> last(n, 0.0);
  for (int round = 0; round < 200; ++round) {
    const std::optional<Problem::Solution> s = f.problem.Solve(design, theta, irls);
    if (!s) return std::nullopt;
    theta = s->theta;
    double change = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double z = std::fabs(s->residuals[i]) / f.timings[i].sigma;
      change = std::max(change, std::fabs(s->residuals[i] - last[i]) / f.timings[i].sigma);
      last[i] = s->residuals[i];
      irls[i] = weights[i] / std::max(z, 1e-4);
    }
    if (change < 1e-3) break;
  }
  // The residuals of the robust solution; under Halley's method less each
  // observer's clock taken robustly too: the weighted mean of a pair (which
  // no rule can split), the median of three or more (which a gross error
  // does not move).
  std::vector<double> residuals;
  std::vector<double> jacobian;
  f.problem.Evaluate(design, theta, weights, residuals, jacobian, false);
  if (f.options.method == TimingMethod::Halley) f.problem.CentreRobustly(residuals);
  const std::vector<double> z = Normalised(residuals, f.problem.Deviations(weights));
  const double scale = std::max(1.0, RobustScale(z));
  std::vector<TimingUse> start(n, TimingUse::Used);
  for (std::size_t i = 0; i < n; ++i) {
    if (std::fabs(z[i]) > RejectionLimit * scale) start[i] = TimingUse::Rejected;
  }
  f.problem.Unpair(start);
  const std::vector<double> startWeights = f.problem.Weights(start);
  if (f.problem.Freedom(DesignFor(f.timings, startWeights, f.options), startWeights) < 1) {
    return std::vector<TimingUse>(n, TimingUse::Used);
  }
  return start;
}

// The last round of the rule: its unknowns, solution and normalised residuals.
struct Round {
  Design design;
  Problem::Solution solution;
  std::vector<double> z;
};

// Least squares on the used timings, the fit's chi^2, dof and the rule's
// scale into `fit`; nothing when the timings cannot be solved.
std::optional<Round> SolveUsed(const Fitting& f, const std::vector<TimingUse>& use,
                               std::vector<double>& theta, TimingFit& fit) {
  const std::size_t n = f.timings.size();
  const std::vector<double> weights = f.problem.Weights(use);
  Round r;
  r.design = DesignFor(f.timings, weights, f.options);
  const long freedom = f.problem.Freedom(r.design, weights);
  std::optional<Problem::Solution> solution = f.problem.Solve(r.design, theta, weights);
  if (!solution) return std::nullopt;
  r.solution = std::move(*solution);
  theta = r.solution.theta;
  fit.chi2 = 0;
  for (std::size_t i = 0; i < n; ++i) {
    fit.chi2 += weights[i] * r.solution.residuals[i] * r.solution.residuals[i];
  }
  fit.dof = static_cast<std::size_t>(std::max(freedom, 0L));
  fit.chi2PerDof = std::nullopt;
  if (fit.dof > 0) fit.chi2PerDof = fit.chi2 / static_cast<double>(fit.dof);
  r.z = Normalised(r.solution.residuals, f.problem.Deviations(weights));
  // The chi^2 of the used timings alone would shrink with every rejection
  // and reject more; the median of all the residuals does not.
  fit.scale = std::max({1.0, std::sqrt(fit.chi2PerDof.value_or(1)), RobustScale(r.z)});
  return r;
}

// The used set the rule makes of a round: every timing beyond RejectionLimit
// x the scale set aside, the rest used; a timing without a deviation belongs
// to an observer with nothing used, and stays as it was.
std::vector<TimingUse> RuleOf(const Fitting& f, const std::vector<TimingUse>& use,
                              const std::vector<double>& z, double scale) {
  std::vector<TimingUse> next(use.size(), TimingUse::Used);
  for (std::size_t i = 0; i < use.size(); ++i) {
    if (std::isnan(z[i]))
      next[i] = use[i];
    else if (std::fabs(z[i]) > RejectionLimit * scale)
      next[i] = TimingUse::Rejected;
  }
  f.problem.Unpair(next);
  return next;
}

// 2. Least squares on the used timings and the rule again, until the used
// set stays (at most 50 rounds, and no rejection that would leave no degree
// of freedom); with keepAll one round. Nothing when the timings cannot be
// solved.
std::optional<Round> ApplyRule(const Fitting& f, std::vector<TimingUse>& use,
                               std::vector<double>& theta, TimingFit& fit) {
  for (int round = 0;; ++round) {
    std::optional<Round> r = SolveUsed(f, use, theta, fit);
    if (!r || f.options.keepAll) return r;
    std::vector<TimingUse> next = RuleOf(f, use, r->z, fit.scale);
    if (next == use) return r;
    const std::vector<double> nextWeights = f.problem.Weights(next);
    if (round == 49 ||
        f.problem.Freedom(DesignFor(f.timings, nextWeights, f.options), nextWeights) < 1) {
      return r;
    }
    use = std::move(next);
  }
}

// 3. The fit's parallax, offsets, AU and rows from the last round.
void Finish(const Round& r, const std::vector<TimingUse>& use, double centre, TimingFit& fit) {
  const std::vector<double>& theta = r.solution.theta;
  const std::vector<double>& covariance = r.solution.covariance;
  fit.solved = true;
  fit.parallax = centre + theta[0];
  fit.parallaxSigma = std::sqrt(covariance[0]);
  const double inflation = std::max(1.0, std::sqrt(fit.chi2PerDof.value_or(1)));
  fit.parallaxSigmaScaled = fit.parallaxSigma * inflation;
  fit.sigmaScaled = fit.chi2PerDof && *fit.chi2PerDof > 1;
  fit.auKm = AuKmFor(fit.parallax);
  fit.auSigmaKm = fit.auKm * fit.parallaxSigmaScaled / fit.parallax;
  fit.auEarthRadii = fit.auKm / EarthRadiusKm;
  fit.auSigmaEarthRadii = fit.auSigmaKm / EarthRadiusKm;
  const std::size_t p = r.design.parameters;
  for (std::size_t k = 0; k < ContactKinds; ++k) {
    const ContactKind kind = static_cast<ContactKind>(k);
    if (r.design.reference == kind) fit.offsets.push_back({kind, true, 0, 0});
    const std::size_t at = r.design.offset[k];
    if (at == NoParameter) continue;
    fit.offsets.push_back({kind, false, theta[at], std::sqrt(covariance[at * p + at]) * inflation});
  }
  const std::size_t n = use.size();
  fit.rows.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    fit.rows[i].fitted = r.solution.residuals[i];
    if (!std::isnan(r.z[i])) fit.rows[i].normalised = r.z[i] / fit.scale;
    fit.rows[i].use = use[i];
    fit.used += use[i] == TimingUse::Used;
    fit.rejected += use[i] == TimingUse::Rejected;
    fit.unpaired += use[i] == TimingUse::Unpaired;
  }
}

// The fit with the given models (one per timing, all centred on one
// parallax). Not solved when the method has too little to work with: under
// Halley's method an observer with one timing (problemTiming names it);
// fewer timings than unknowns; or timings that do not tell the parallax
// (and the offsets) apart.
TimingFit FitTimings(const std::vector<TimedContact>& timings,
                     const std::vector<ContactModel>& models, const TimingFitOptions& options) {
  const bool halley = options.method == TimingMethod::Halley;
  const std::size_t n = timings.size();
  if (models.size() != n || n == 0) return Unsolved("no timings");
  if (halley) {
    if (const std::optional<std::size_t> lone = LoneTiming(timings)) {
      return Unsolved(
          "its observer timed only this contact: Halley's method needs two contacts of one "
          "observer",
          *lone);
    }
  }
  const Problem problem(timings, models, halley);
  const Fitting f{timings, problem, options};
  std::vector<TimingUse> use(n, TimingUse::Used);
  const std::vector<double> weights = problem.Weights(use);
  const Design design = DesignFor(timings, weights, options);
  if (problem.Freedom(design, weights) < 0) {
    return Unsolved("too few timings for the unknowns (the parallax" +
                    std::string(options.contactOffsets ? " and the contacts' offsets)" : ")"));
  }
  const std::string apart = options.contactOffsets
                                ? "the timings cannot tell the parallax and the contacts' "
                                  "offsets apart (their sites see the contacts too alike)"
                                : "the timings do not depend on the parallax";
  std::vector<double> theta(design.parameters, 0.0);
  if (!options.keepAll) {
    std::optional<std::vector<TimingUse>> start = RobustStart(f, design, weights, theta);
    if (!start) return Unsolved(apart);
    use = std::move(*start);
  }
  TimingFit fit;
  const std::optional<Round> last = ApplyRule(f, use, theta, fit);
  if (!last) return Unsolved(apart);
  Finish(*last, use, models.front().parallax, fit);
  return fit;
}

}  // namespace

TimingFit FitRobustMean(const std::vector<double>& values, const std::vector<double>& sigmas,
                        bool keepAll) {
  // Each value is a measurement whose model is the quantity itself: the
  // least squares of one unknown with these models is the weighted mean.
  std::vector<TimedContact> measured(values.size());
  std::vector<ContactModel> models(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    measured[i].observer = i;
    measured[i].time = values[i];
    measured[i].sigma = sigmas[i];
    models[i] = {SolarParallaxArcsec, SolarParallaxArcsec, 1, 0};
  }
  TimingFitOptions options;
  options.keepAll = keepAll;
  return FitTimings(measured, models, options);
}

TimingFit ReduceTimings(const std::vector<TimedContact>& timings, const ContactPredictor& predict,
                        const TimingFitOptions& options) {
  const ContactModels iau = ModelContacts(timings, predict, SolarParallaxArcsec);
  if (iau.missing) {
    return Unsolved("its site does not see this contact", iau.missing);
  }
  TimingFit fit = FitTimings(timings, iau.models, options);
  // The models hold to a small fraction of a second within two steps of their
  // centre; further out they are made again about the fitted parallax.
  double centre = SolarParallaxArcsec;
  for (int round = 0; round < 5 && fit.solved; ++round) {
    if (std::fabs(fit.parallax - centre) <= 2 * ModelStep * centre) break;
    if (!(fit.parallax > 0.05 * SolarParallaxArcsec)) {
      return Unsolved("the timings give no positive solar parallax (" +
                      std::to_string(fit.parallax) + " arcseconds)");
    }
    centre = fit.parallax;
    const ContactModels near = ModelContacts(timings, predict, centre);
    if (near.missing) return Unsolved("its site does not see this contact", near.missing);
    fit = FitTimings(timings, near.models, options);
  }
  fit.iau = iau.models;
  return fit;
}

}  // namespace quorvel::sky
