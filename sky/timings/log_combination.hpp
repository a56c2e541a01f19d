// A log's lines combined with the residual rule of the contact timings'
// fit (sky/timings/timings_fit.hpp), so that one rule sets gross errors aside in
// both reductions: a misread position pulls no result off unannounced.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "sky/reduction/reduction.hpp"

namespace quorvel::sky {

// A solved line's parallax as the combination takes it.
struct LineParallax {
  double parallax = 0;          // arcseconds
  std::optional<double> sigma;  // arcseconds, when the line (or --sigma) gives one
};

// What the rule made of a line.
struct LineVerdict {
  double residual = 0;    // (parallax - combined) / (its sigma x LogCombined::ruleScale)
  bool setAside = false;  // beyond RejectionLimit: not in the combination
};

struct LogCombined {
  Combined combined;               // of the lines kept; parallaxSigma and auSigma scaled
  std::vector<LineVerdict> lines;  // one per LineParallax, in order
  std::size_t setAside = 0;        // lines the rule set aside
  double sigmaScale = 1;           // max(1, sqrt(chi2PerDof)): the factor on the sigma
  double ruleScale = 1;            // s of the rule's last round (below)
  std::optional<double> rawSigma;  // the parallax's sigma from the lines' sigmas alone
  bool sigmaFromScatter = false;   // not every line had a sigma: each got the lines'
                                   // robust scatter (1.4826 x the median absolute
                                   // deviation) for the rule, and the result has none
};

// The rule (FitRobustMean, the timings' own): from the weighted median, s = max(1, 1.4826 x the
// median |residual / sigma|); every line whose |residual| exceeds
// RejectionLimit (3) x s x its sigma is set aside; the rest give the weighted
// mean, and s = max(1, sqrt(chi^2 / dof), 1.4826 x the median |residual /
// sigma| of all lines); all lines are tested again until nothing changes. A
// rejection that would leave no degree of freedom is not made. keepAll sets
// nothing aside. The combined sigma is that of the sigmas times
// sqrt(chi^2 / dof) when that is above 1: the lines scatter more than their
// sigmas say, and the scatter is the better measure.
LogCombined CombineLog(const std::vector<LineParallax>& lines, bool keepAll);

}  // namespace quorvel::sky
