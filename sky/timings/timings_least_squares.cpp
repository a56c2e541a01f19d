// The timings' weighted least squares for one set of weights.
#include "sky/timings/timings_least_squares.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "sky/core/linear.hpp"
#include "sky/core/statistics.hpp"

namespace quorvel::sky {

// Fits a change of parallax and the contact offsets to the timings, for one set of weights.
// Weights turns the use flags into weights; Solve then calls Evaluate at each step for residuals
// and derivatives, which under Halley's method are centred with the weights Centring returns. The
// timings and models are held by reference and read by the same index, so both must outlive the
// Problem and keep their order; weights, flags and residuals follow that index too. The observer
// count set here, the largest index plus one, sizes each table kept per observer.
Problem::Problem(const std::vector<TimedContact>& timings, const std::vector<ContactModel>& models,
                 bool halley)
    : timings_(timings), models_(models), halley_(halley) {
  for (const TimedContact& t : timings) observers_ = std::max(observers_, t.observer + 1);
}

void Problem::Evaluate(const Design& design, const std::vector<double>& theta,
                       const std::vector<double>& weights, std::vector<double>& residuals,
                       std::vector<double>& jacobian, bool centre) const {
  const std::size_t p = design.parameters;
  const std::size_t n = timings_.size();
  residuals.assign(n, 0.0);
  jacobian.assign(n * p, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    const ContactModel& m = models_[i];
    const double d = theta[0];
    const std::size_t offset = design.offset[static_cast<std::size_t>(timings_[i].contact)];
    const double o = offset == NoParameter ? 0 : theta[offset];
    // With time 1000, slope 20, curvature 2 and d = 0.5 the model gives 1000 + 10 + 0.25 = 1010.25
    // before the offset.
    residuals[i] = timings_[i].time - (m.time + m.slope * d + m.curvature * d * d / 2 + o);
    // These are derivatives of the model, not of the residual, whose sign is opposite; that is why
    // Solve adds its step to theta.
    jacobian[i * p] = m.slope + m.curvature * d;
    if (offset != NoParameter) jacobian[i * p + offset] = 1;
  }
  // The weights are read only past this point, so an uncentred call does not depend on them.
  if (!halley_ || !centre) return;
  // The clock offset of each observer, fitted, is the weighted mean of its
  // residuals: removing the means from residuals and derivatives solves for
  // the offsets without carrying them as unknowns.
  const std::vector<double> w = Centring(weights);
  // Each observer owns p + 2 slots: the sum of weights, the weighted residual, then p weighted
  // derivatives. With p = 3, observer 2 starts at slot 10.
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
    // Two residuals of 4 and 10 with equal weights become -3 and 3; a lone timing becomes 0 and
    // its derivatives vanish with it.
    residuals[i] -= s[1] / s[0];
    for (std::size_t k = 0; k < p; ++k) jacobian[i * p + k] -= s[2 + k] / s[0];
  }
}

std::optional<Problem::Solution> Problem::Solve(const Design& design, std::vector<double> theta,
                                                const std::vector<double>& weights) const {
  const std::size_t p = design.parameters;
  // A shorter start is padded with zeros and a longer one cut, so a start from another design
  // still fits this one.
  theta.resize(p, 0.0);
  Solution s;
  std::vector<double> jacobian;
  for (int step = 0; step < 20; ++step) {
    Evaluate(design, theta, weights, s.residuals, jacobian);
    std::vector<double> normal(p * p, 0.0);
    std::vector<double> gradient(p, 0.0);
    for (std::size_t i = 0; i < timings_.size(); ++i) {
      // An unused timing adds nothing to the sums, yet keeps its residual in the solution.
      if (!(weights[i] > 0)) continue;
      const double* row = &jacobian[i * p];
      for (std::size_t a = 0; a < p; ++a) {
        gradient[a] += weights[i] * row[a] * s.residuals[i];
        for (std::size_t b = 0; b < p; ++b) normal[a * p + b] += weights[i] * row[a] * row[b];
      }
    }
    std::optional<std::vector<double>> inverse = Inverse(normal, p);
    if (!inverse) return std::nullopt;
    // With weights 1 / sigma^2 the inverse of the normal matrix is the covariance itself, so one
    // matrix serves both the step and the result.
    s.covariance = std::move(*inverse);
    double change = 0;
    for (std::size_t a = 0; a < p; ++a) {
      double delta = 0;
      for (std::size_t b = 0; b < p; ++b) delta += s.covariance[a * p + b] * gradient[b];
      theta[a] += delta;
      change = std::max(change, std::fabs(delta));
    }
    if (!std::isfinite(change)) return std::nullopt;
    // The largest step among all the unknowns must be tiny: at theta[0] = 0.3 the limit is
    // 1.3e-12.
    if (change < 1e-12 * (1 + std::fabs(theta[0]))) break;
  }
  // The loop's residuals belong to theta before its last step, so they are computed again here;
  // theta may be moved out only afterwards.
  Evaluate(design, theta, weights, s.residuals, jacobian);
  s.theta = std::move(theta);
  return s;
}

std::vector<double> Problem::Centring(const std::vector<double>& weights) const {
  std::vector<double> total(observers_, 0.0);
  for (std::size_t i = 0; i < timings_.size(); ++i) total[timings_[i].observer] += weights[i];
  std::vector<double> w = weights;
  // The totals come from the weights passed in and are not updated here, so an observer with none
  // used has all its timings replaced: a sigma of 5 gives each 0.04.
  for (std::size_t i = 0; i < timings_.size(); ++i) {
    if (!(total[timings_[i].observer] > 0)) w[i] = 1 / (timings_[i].sigma * timings_[i].sigma);
  }
  return w;
}

std::vector<std::optional<double>> Problem::Deviations(
    const std::vector<double>& fitWeights) const {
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
    // Two used timings of sigma 2 have W = 0.5, so each keeps 4 - 2 = 2, while an unused third
    // gets 4 + 2 = 6. Where none is used, Centring has given all of them weights, and they take
    // the minus branch.
    const double v = weights[i] > 0 ? variance - 1 / w : variance + 1 / w;
    // A lone used timing of sigma 2 has 4 - 4 = 0 left: its deviation stays empty, which spares a
    // caller a division by zero.
    if (v > 0) deviations[i] = std::sqrt(v);
  }
  return deviations;
}

long Problem::Freedom(const Design& design, const std::vector<double>& weights) const {
  std::vector<char> seen(observers_, 0);
  long n = 0;
  for (std::size_t i = 0; i < timings_.size(); ++i) {
    if (!(weights[i] > 0)) continue;
    ++n;
    // An observer's first used timing pays for its clock offset. Seven timings by three observers
    // with two unknowns leave 7 - 3 - 2 = 2.
    if (halley_ && !seen[timings_[i].observer]) {
      seen[timings_[i].observer] = 1;
      --n;
    }
  }
  return n - static_cast<long>(design.parameters);
}

// Takes in all the timings, used or not, and does not look at halley_, so the caller decides when
// it applies. Residuals 1, 2 and 60 are centred on 2, where their plain mean would be 21.
void Problem::CentreRobustly(std::vector<double>& residuals) const {
  std::vector<std::vector<std::size_t>> members(observers_);
  for (std::size_t i = 0; i < timings_.size(); ++i) members[timings_[i].observer].push_back(i);
  for (const std::vector<std::size_t>& group : members) {
    double centre = 0;
    if (group.size() == 2) {
      const double wa = 1 / (timings_[group[0]].sigma * timings_[group[0]].sigma);
      const double wb = 1 / (timings_[group[1]].sigma * timings_[group[1]].sigma);
      // Residuals 0 and 10 with sigmas 1 and 2 have weights 1 and 0.25, hence a centre of 2.5 /
      // 1.25 = 2.
      centre = (wa * residuals[group[0]] + wb * residuals[group[1]]) / (wa + wb);
    } else {
      std::vector<double> values(group.size());
      for (std::size_t k = 0; k < group.size(); ++k) values[k] = residuals[group[k]];
      centre = Median(values);
    }
    for (const std::size_t i : group) residuals[i] -= centre;
  }
}

void Problem::Unpair(std::vector<TimingUse>& use) const {
  if (!halley_) return;
  std::vector<std::size_t> count(observers_, 0);
  for (std::size_t i = 0; i < timings_.size(); ++i) {
    if (use[i] == TimingUse::Used) ++count[timings_[i].observer];
  }
  // Needs the finished counts, hence a second pass over the timings.
  for (std::size_t i = 0; i < timings_.size(); ++i) {
    if (use[i] == TimingUse::Used && count[timings_[i].observer] == 1) use[i] = TimingUse::Unpaired;
  }
}

// The zeros given here are what Solve, Freedom and Deviations test for to tell an unused timing
// from a used one.
std::vector<double> Problem::Weights(const std::vector<TimingUse>& use) const {
  std::vector<double> w(timings_.size(), 0.0);
  for (std::size_t i = 0; i < timings_.size(); ++i) {
    if (use[i] == TimingUse::Used) w[i] = 1 / (timings_[i].sigma * timings_[i].sigma);
  }
  return w;
}

}  // namespace quorvel::sky
