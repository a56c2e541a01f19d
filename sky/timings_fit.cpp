// The solar parallax from contact timings: models of the predictions, the
// robust start, and the weighted least squares.
#include "sky/timings_fit.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace quorvel::sky {

namespace {

constexpr std::size_t NoParameter = static_cast<std::size_t>(-1);

// The unknowns: the parallax's change from the models' centre, then one
// offset per contact kind that has one.
struct Design {
  std::size_t parameters = 1;
  std::array<std::size_t, ContactKinds> offset{NoParameter, NoParameter, NoParameter, NoParameter};
  std::optional<ContactKind> reference;  // Halley's method: the kind without an offset
};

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

// The inverse of the symmetric p x p matrix (row-major) by Gauss-Jordan
// elimination with partial pivoting; nothing when a pivot falls below 1e-12 of
// the largest diagonal element (the unknowns cannot be told apart).
std::optional<std::vector<double>> Inverse(std::vector<double> a, std::size_t p) {
  std::vector<double> inverse(p * p, 0.0);
  double largest = 0;
  for (std::size_t i = 0; i < p; ++i) {
    inverse[i * p + i] = 1;
    largest = std::max(largest, std::fabs(a[i * p + i]));
  }
  if (!(largest > 0) || !std::isfinite(largest)) return std::nullopt;
  for (std::size_t c = 0; c < p; ++c) {
    std::size_t pivot = c;
    for (std::size_t r = c + 1; r < p; ++r) {
      if (std::fabs(a[r * p + c]) > std::fabs(a[pivot * p + c])) pivot = r;
    }
    if (!(std::fabs(a[pivot * p + c]) > 1e-12 * largest)) return std::nullopt;
    for (std::size_t k = 0; k < p; ++k) {
      std::swap(a[c * p + k], a[pivot * p + k]);
      std::swap(inverse[c * p + k], inverse[pivot * p + k]);
    }
    const double scale = 1 / a[c * p + c];
    for (std::size_t k = 0; k < p; ++k) {
      a[c * p + k] *= scale;
      inverse[c * p + k] *= scale;
    }
    for (std::size_t r = 0; r < p; ++r) {
      if (r == c) continue;
      const double factor = a[r * p + c];
      if (factor == 0) continue;
      for (std::size_t k = 0; k < p; ++k) {
        a[r * p + k] -= factor * a[c * p + k];
        inverse[r * p + k] -= factor * inverse[c * p + k];
      }
    }
  }
  return inverse;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  double m = *middle;
  if (values.size() % 2 == 0) m = (m + *std::max_element(values.begin(), middle)) / 2;
  return m;
}

// The least squares of one set of weights.
class Problem {
 public:
  Problem(const std::vector<TimedContact>& timings, const std::vector<ContactModel>& models,
          bool halley)
      : timings_(timings), models_(models), halley_(halley) {
    for (const TimedContact& t : timings) observers_ = std::max(observers_, t.observer + 1);
  }

  // The residuals (observed - model, each observer's weighted mean removed
  // under Halley's method unless `centre` is false) and their derivatives by
  // the unknowns at theta, with the weights of the fit (0 for a timing not
  // used; an observer with none used is centred on all its timings, so that
  // the rule can take it back). Each row of `jacobian` holds
  // design.parameters values.
  void Evaluate(const Design& design, const std::vector<double>& theta,
                const std::vector<double>& weights, std::vector<double>& residuals,
                std::vector<double>& jacobian, bool centre = true) const {
    const std::size_t p = design.parameters;
    const std::size_t n = timings_.size();
    residuals.assign(n, 0.0);
    jacobian.assign(n * p, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
      const ContactModel& m = models_[i];
      const double d = theta[0];
      const std::size_t offset = design.offset[static_cast<std::size_t>(timings_[i].contact)];
      const double o = offset == NoParameter ? 0 : theta[offset];
      residuals[i] = timings_[i].time - (m.time + m.slope * d + m.curvature * d * d / 2 + o);
      jacobian[i * p] = m.slope + m.curvature * d;
      if (offset != NoParameter) jacobian[i * p + offset] = 1;
    }
    if (!halley_ || !centre) return;
    // The clock offset of each observer, fitted, is the weighted mean of its
    // residuals: removing the means from residuals and derivatives solves for
    // the offsets without carrying them as unknowns.
    const std::vector<double> w = Centring(weights);
    std::vector<double> sums(observers_ * (p + 2), 0.0);
    for (std::size_t i = 0; i < n; ++i) {
      double* s = &sums[timings_[i].observer * (p + 2)];
      s[0] += w[i];
      s[1] += w[i] * residuals[i];
      for (std::size_t k = 0; k < p; ++k) s[2 + k] += w[i] * jacobian[i * p + k];
    }
    for (std::size_t i = 0; i < n; ++i) {
      const double* s = &sums[timings_[i].observer * (p + 2)];
      if (!(s[0] > 0)) continue;
      residuals[i] -= s[1] / s[0];
      for (std::size_t k = 0; k < p; ++k) jacobian[i * p + k] -= s[2 + k] / s[0];
    }
  }

  struct Solution {
    std::vector<double> theta;
    std::vector<double> covariance;  // p x p, of the unknowns, for weights 1 / sigma^2
    std::vector<double> residuals;
  };

  // Gauss-Newton from theta (the curvature makes it nonlinear in the
  // parallax, slightly: two or three steps).
  std::optional<Solution> Solve(const Design& design, std::vector<double> theta,
                                const std::vector<double>& weights) const {
    const std::size_t p = design.parameters;
    theta.resize(p, 0.0);
    Solution s;
    std::vector<double> jacobian;
    for (int step = 0; step < 20; ++step) {
      Evaluate(design, theta, weights, s.residuals, jacobian);
      std::vector<double> normal(p * p, 0.0);
      std::vector<double> gradient(p, 0.0);
      for (std::size_t i = 0; i < timings_.size(); ++i) {
        if (!(weights[i] > 0)) continue;
        const double* row = &jacobian[i * p];
        for (std::size_t a = 0; a < p; ++a) {
          gradient[a] += weights[i] * row[a] * s.residuals[i];
          for (std::size_t b = 0; b < p; ++b) normal[a * p + b] += weights[i] * row[a] * row[b];
        }
      }
      std::optional<std::vector<double>> inverse = Inverse(normal, p);
      if (!inverse) return std::nullopt;
      s.covariance = std::move(*inverse);
      double change = 0;
      for (std::size_t a = 0; a < p; ++a) {
        double delta = 0;
        for (std::size_t b = 0; b < p; ++b) delta += s.covariance[a * p + b] * gradient[b];
        theta[a] += delta;
        change = std::max(change, std::fabs(delta));
      }
      if (!std::isfinite(change)) return std::nullopt;
      if (change < 1e-12 * (1 + std::fabs(theta[0]))) break;
    }
    Evaluate(design, theta, weights, s.residuals, jacobian);
    s.theta = std::move(theta);
    return s;
  }

  // The weights that centre each observer: the fit's, or 1 / sigma^2 for all
  // the timings of an observer with none used.
  std::vector<double> Centring(const std::vector<double>& weights) const {
    std::vector<double> total(observers_, 0.0);
    for (std::size_t i = 0; i < timings_.size(); ++i) total[timings_[i].observer] += weights[i];
    std::vector<double> w = weights;
    for (std::size_t i = 0; i < timings_.size(); ++i) {
      if (!(total[timings_[i].observer] > 0)) w[i] = 1 / (timings_[i].sigma * timings_[i].sigma);
    }
    return w;
  }

  // The standard deviation of each residual for the used set (weights 1 /
  // sigma^2 where used): under Halley's method the observer's mean takes
  // 1 / W of the variance from a used timing and adds it to one not used;
  // none where the observer has no used timing.
  std::vector<std::optional<double>> Deviations(const std::vector<double>& fitWeights) const {
    const std::vector<double> weights = Centring(fitWeights);
    std::vector<double> total(observers_, 0.0);
    for (std::size_t i = 0; i < timings_.size(); ++i) total[timings_[i].observer] += weights[i];
    std::vector<std::optional<double>> deviations(timings_.size());
    for (std::size_t i = 0; i < timings_.size(); ++i) {
      const double variance = timings_[i].sigma * timings_[i].sigma;
      if (!halley_) {
        deviations[i] = timings_[i].sigma;
        continue;
      }
      const double w = total[timings_[i].observer];
      if (!(w > 0)) continue;
      const double v = weights[i] > 0 ? variance - 1 / w : variance + 1 / w;
      if (v > 0) deviations[i] = std::sqrt(v);
    }
    return deviations;
  }

  // The degrees of freedom of a used set: its timings, less one per
  // observer under Halley's method, less the unknowns (negative when short).
  long Freedom(const Design& design, const std::vector<double>& weights) const {
    std::vector<char> seen(observers_, 0);
    long n = 0;
    for (std::size_t i = 0; i < timings_.size(); ++i) {
      if (!(weights[i] > 0)) continue;
      ++n;
      if (halley_ && !seen[timings_[i].observer]) {
        seen[timings_[i].observer] = 1;
        --n;
      }
    }
    return n - static_cast<long>(design.parameters);
  }

  // Subtracts from each observer's residuals the weighted mean of a pair,
  // the median of three or more.
  void CentreRobustly(std::vector<double>& residuals) const {
    std::vector<std::vector<std::size_t>> members(observers_);
    for (std::size_t i = 0; i < timings_.size(); ++i) members[timings_[i].observer].push_back(i);
    for (const std::vector<std::size_t>& group : members) {
      double centre = 0;
      if (group.size() == 2) {
        const double wa = 1 / (timings_[group[0]].sigma * timings_[group[0]].sigma);
        const double wb = 1 / (timings_[group[1]].sigma * timings_[group[1]].sigma);
        centre = (wa * residuals[group[0]] + wb * residuals[group[1]]) / (wa + wb);
      } else {
        std::vector<double> values(group.size());
        for (std::size_t k = 0; k < group.size(); ++k) values[k] = residuals[group[k]];
        centre = Median(values);
      }
      for (const std::size_t i : group) residuals[i] -= centre;
    }
  }

  // Under Halley's method, a used timing alone in its observer tells nothing:
  // it becomes Unpaired.
  void Unpair(std::vector<TimingUse>& use) const {
    if (!halley_) return;
    std::vector<std::size_t> count(observers_, 0);
    for (std::size_t i = 0; i < timings_.size(); ++i) {
      if (use[i] == TimingUse::Used) ++count[timings_[i].observer];
    }
    for (std::size_t i = 0; i < timings_.size(); ++i) {
      if (use[i] == TimingUse::Used && count[timings_[i].observer] == 1)
        use[i] = TimingUse::Unpaired;
    }
  }

  std::vector<double> Weights(const std::vector<TimingUse>& use) const {
    std::vector<double> w(timings_.size(), 0.0);
    for (std::size_t i = 0; i < timings_.size(); ++i) {
      if (use[i] == TimingUse::Used) w[i] = 1 / (timings_[i].sigma * timings_[i].sigma);
    }
    return w;
  }

 private:
  const std::vector<TimedContact>& timings_;
  const std::vector<ContactModel>& models_;
  bool halley_;
  std::size_t observers_ = 0;
};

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

}  // namespace

ContactModels ModelContacts(const std::vector<TimedContact>& timings,
                            const ContactPredictor& predict, double parallax) {
  ContactModels result;
  std::size_t sites = 0;
  for (const TimedContact& t : timings) sites = std::max(sites, t.site + 1);
  std::vector<std::optional<ContactModel>> known(sites * ContactKinds);
  const double factor = parallax / IauParallax;
  result.models.reserve(timings.size());
  for (std::size_t i = 0; i < timings.size(); ++i) {
    std::optional<ContactModel>& model =
        known[timings[i].site * ContactKinds + static_cast<std::size_t>(timings[i].contact)];
    if (!model) {
      const std::optional<double> low =
          predict(timings[i].site, timings[i].contact, factor * (1 - ModelStep));
      const std::optional<double> middle = predict(timings[i].site, timings[i].contact, factor);
      const std::optional<double> high =
          predict(timings[i].site, timings[i].contact, factor * (1 + ModelStep));
      if (!low || !middle || !high) {
        result.missing = i;
        return result;
      }
      const double step = ModelStep * parallax;
      model = ContactModel{parallax, *middle, (*high - *low) / (2 * step),
                           (*high - 2 * *middle + *low) / (step * step)};
    }
    result.models.push_back(*model);
  }
  return result;
}

TimingFit FitTimings(const std::vector<TimedContact>& timings,
                     const std::vector<ContactModel>& models, const TimingFitOptions& options) {
  const bool halley = options.method == TimingMethod::Halley;
  const std::size_t n = timings.size();
  if (models.size() != n || n == 0) return Unsolved("no timings");
  if (halley) {
    std::vector<std::size_t> count;
    for (const TimedContact& t : timings) {
      if (count.size() <= t.observer) count.resize(t.observer + 1, 0);
      ++count[t.observer];
    }
    for (std::size_t i = 0; i < n; ++i) {
      if (count[timings[i].observer] < 2) {
        return Unsolved(
            "its observer timed only this contact: Halley's method needs two contacts of one "
            "observer",
            i);
      }
    }
  }
  const Problem problem(timings, models, halley);
  std::vector<TimingUse> use(n, TimingUse::Used);
  std::vector<double> weights = problem.Weights(use);
  Design design = DesignFor(timings, weights, options);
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
    // 1. The least-absolute-deviation start: least squares reweighted by
    // 1 / |normalised residual| until it settles.
    std::vector<double> irls = weights;
    std::vector<double> last(n, 0.0);
    for (int round = 0; round < 200; ++round) {
      const std::optional<Problem::Solution> s = problem.Solve(design, theta, irls);
      if (!s) return Unsolved(apart);
      theta = s->theta;
      double change = 0;
      for (std::size_t i = 0; i < n; ++i) {
        const double z = std::fabs(s->residuals[i]) / timings[i].sigma;
        change = std::max(change, std::fabs(s->residuals[i] - last[i]) / timings[i].sigma);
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
    problem.Evaluate(design, theta, weights, residuals, jacobian, false);
    if (halley) problem.CentreRobustly(residuals);
    const std::vector<double> z = Normalised(residuals, problem.Deviations(weights));
    const double scale = std::max(1.0, RobustScale(z));
    std::vector<TimingUse> start = use;
    for (std::size_t i = 0; i < n; ++i) {
      if (std::fabs(z[i]) > RejectionLimit * scale) start[i] = TimingUse::Rejected;
    }
    problem.Unpair(start);
    const std::vector<double> startWeights = problem.Weights(start);
    if (problem.Freedom(DesignFor(timings, startWeights, options), startWeights) >= 1) {
      use = start;
    }
  }

  // 2. Least squares on the used timings, and the rule again, until the used
  // set stays.
  TimingFit fit;
  std::optional<Problem::Solution> solution;
  std::vector<double> z;
  for (int round = 0; round < 50; ++round) {
    weights = problem.Weights(use);
    design = DesignFor(timings, weights, options);
    const long freedom = problem.Freedom(design, weights);
    solution = problem.Solve(design, theta, weights);
    if (!solution) return Unsolved(apart);
    theta = solution->theta;
    fit.chi2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
      fit.chi2 += weights[i] * solution->residuals[i] * solution->residuals[i];
    }
    fit.dof = static_cast<std::size_t>(std::max(freedom, 0L));
    fit.chi2PerDof = std::nullopt;
    if (fit.dof > 0) fit.chi2PerDof = fit.chi2 / static_cast<double>(fit.dof);
    z = Normalised(solution->residuals, problem.Deviations(weights));
    // The chi^2 of the used timings alone would shrink with every rejection
    // and reject more; the median of all the residuals does not.
    fit.scale = std::max({1.0, std::sqrt(fit.chi2PerDof.value_or(1)), RobustScale(z)});
    if (options.keepAll) break;
    std::vector<TimingUse> next(n, TimingUse::Used);
    for (std::size_t i = 0; i < n; ++i) {
      // A timing without a deviation belongs to an observer with nothing used:
      // it stays as it was.
      if (std::isnan(z[i]))
        next[i] = use[i];
      else if (std::fabs(z[i]) > RejectionLimit * fit.scale)
        next[i] = TimingUse::Rejected;
    }
    problem.Unpair(next);
    if (next == use) break;
    const std::vector<double> nextWeights = problem.Weights(next);
    if (round == 49 || problem.Freedom(DesignFor(timings, nextWeights, options), nextWeights) < 1) {
      break;
    }
    use = std::move(next);
  }

  fit.solved = true;
  const double covariance = solution->covariance[0];
  fit.parallax = models.front().parallax + theta[0];
  fit.parallaxSigma = std::sqrt(covariance);
  const double inflation = std::max(1.0, std::sqrt(fit.chi2PerDof.value_or(1)));
  fit.parallaxSigmaScaled = fit.parallaxSigma * inflation;
  const std::size_t p = design.parameters;
  for (std::size_t k = 0; k < ContactKinds; ++k) {
    const ContactKind kind = static_cast<ContactKind>(k);
    if (design.reference == kind) fit.offsets.push_back({kind, true, 0, 0});
    const std::size_t at = design.offset[k];
    if (at == NoParameter) continue;
    fit.offsets.push_back(
        {kind, false, theta[at], std::sqrt(solution->covariance[at * p + at]) * inflation});
  }
  fit.rows.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    fit.rows[i].fitted = solution->residuals[i];
    if (!std::isnan(z[i])) fit.rows[i].normalised = z[i] / fit.scale;
    fit.rows[i].use = use[i];
    fit.used += use[i] == TimingUse::Used;
    fit.rejected += use[i] == TimingUse::Rejected;
    fit.unpaired += use[i] == TimingUse::Unpaired;
  }
  return fit;
}

TimingFit ReduceTimings(const std::vector<TimedContact>& timings, const ContactPredictor& predict,
                        const TimingFitOptions& options) {
  const ContactModels iau = ModelContacts(timings, predict, IauParallax);
  if (iau.missing) {
    return Unsolved("its site does not see this contact", iau.missing);
  }
  TimingFit fit = FitTimings(timings, iau.models, options);
  // The models hold to a small fraction of a second within two steps of their
  // centre; further out they are made again about the fitted parallax.
  double centre = IauParallax;
  for (int round = 0; round < 5 && fit.solved; ++round) {
    if (std::fabs(fit.parallax - centre) <= 2 * ModelStep * centre) break;
    if (!(fit.parallax > 0.05 * IauParallax)) {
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
