// The weighted least squares of the timings' fit (sky/timings/timings_fit.hpp) for
// one set of weights: the unknowns, the residuals and their derivatives,
// Halley's clock offsets removed as each observer's mean, the solution by
// Gauss-Newton, and the statistics the residual rule reads. Used by
// timings_fit.cpp alone.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "sky/timings/timings_fit.hpp"

namespace quorvel::sky {

inline constexpr std::size_t NoParameter = static_cast<std::size_t>(-1);

// The unknowns: the parallax's change from the models' centre, then one
// offset per contact kind that has one.
struct Design {
  std::size_t parameters = 1;
  std::array<std::size_t, ContactKinds> offset{NoParameter, NoParameter, NoParameter, NoParameter};
  std::optional<ContactKind> reference;  // Halley's method: the kind without an offset
};

// The least squares of one set of weights.
class Problem {
 public:
  Problem(const std::vector<TimedContact>& timings, const std::vector<ContactModel>& models,
          bool halley);

  // The residuals (observed - model, each observer's weighted mean removed
  // under Halley's method unless `centre` is false) and their derivatives by
  // the unknowns at theta, with the weights of the fit (0 for a timing not
  // used; an observer with none used is centred on all its timings, so that
  // the rule can take it back). Each row of `jacobian` holds
  // design.parameters values.
  void Evaluate(const Design& design, const std::vector<double>& theta,
                const std::vector<double>& weights, std::vector<double>& residuals,
                std::vector<double>& jacobian, bool centre = true) const;

  struct Solution {
    std::vector<double> theta;
    std::vector<double> covariance;  // p x p, of the unknowns, for weights 1 / sigma^2
    std::vector<double> residuals;
  };

  // Gauss-Newton from theta (the curvature makes it nonlinear in the
  // parallax, slightly: two or three steps).
  std::optional<Solution> Solve(const Design& design, std::vector<double> theta,
                                const std::vector<double>& weights) const;

  // The weights that centre each observer: the fit's, or 1 / sigma^2 for all
  // the timings of an observer with none used.
  std::vector<double> Centring(const std::vector<double>& weights) const;

  // The standard deviation of each residual for the used set (weights 1 /
  // sigma^2 where used): under Halley's method the observer's mean takes
  // 1 / W of the variance from a used timing and adds it to one not used;
  // none where the observer has no used timing.
  std::vector<std::optional<double>> Deviations(const std::vector<double>& fitWeights) const;

  // The degrees of freedom of a used set: its timings, less one per
  // observer under Halley's method, less the unknowns (negative when short).
  long Freedom(const Design& design, const std::vector<double>& weights) const;

  // Subtracts from each observer's residuals the weighted mean of a pair,
  // the median of three or more.
  void CentreRobustly(std::vector<double>& residuals) const;

  // Under Halley's method, a used timing alone in its observer tells nothing:
  // it becomes Unpaired.
  void Unpair(std::vector<TimingUse>& use) const;

  // 1 / sigma^2 for a used timing, 0 for the others.
  std::vector<double> Weights(const std::vector<TimingUse>& use) const;

 private:
  const std::vector<TimedContact>& timings_;
  const std::vector<ContactModel>& models_;
  bool halley_;
  std::size_t observers_ = 0;
};

}  // namespace quorvel::sky
