#include "sky/timings/log_combination.hpp"

#include <algorithm>
#include <cmath>

#include "sky/core/statistics.hpp"
#include "sky/timings/timings_fit.hpp"

namespace quorvel::sky {

namespace {

// 1.4826 x the median absolute deviation from the median: the standard
// deviation of a Gaussian sample, unmoved by a few gross errors.
double RobustScatter(std::vector<double> values) {
  const double centre = HighMedian(values);
  for (double& v : values) v = std::fabs(v - centre);
  return 1.4826 * HighMedian(std::move(values));
}

}  // namespace

LogCombined CombineLog(const std::vector<LineParallax>& lines, bool keepAll) {
  LogCombined result;
  result.combined.n = lines.size();
  result.lines.resize(lines.size());
  if (lines.empty()) return result;

  result.sigmaFromScatter =
      std::any_of(lines.begin(), lines.end(), [](const LineParallax& l) { return !l.sigma; });
  double common = 0;
  if (result.sigmaFromScatter) {
    std::vector<double> values;
    values.reserve(lines.size());
    for (const LineParallax& l : lines) values.push_back(l.parallax);
    common = RobustScatter(values);
    // Lines that agree exactly (or nearly all do): any positive sigma ranks
    // them alike, and the rule then sets aside only what differs.
    if (!(common > 0)) common = std::max(1e-9, 1e-9 * std::fabs(values.front()));
  }

  std::vector<double> values(lines.size());
  std::vector<double> sigmas(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    values[i] = lines[i].parallax;
    sigmas[i] = result.sigmaFromScatter ? common : *lines[i].sigma;
  }
  const TimingFit fit = FitRobustMean(values, sigmas, keepAll);
  if (!fit.solved) return result;

  result.setAside = fit.rejected;
  result.ruleScale = fit.scale;
  result.sigmaScale = std::max(1.0, std::sqrt(fit.chi2PerDof.value_or(1)));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const TimingResidual& row = fit.rows[i];
    result.lines[i].setAside = row.use == TimingUse::Rejected;
    result.lines[i].residual = row.normalised.value_or(0);
  }
  Combined& c = result.combined;
  c.n = fit.used;
  c.parallax = fit.parallax;
  c.au = ArcsecondsPerRadian / fit.parallax;
  c.auKm = *c.au * EarthRadiusKm;
  if (!result.sigmaFromScatter) {
    result.rawSigma = fit.parallaxSigma;
    c.parallaxSigma = fit.parallaxSigmaScaled;
    c.auSigma = *c.au * *c.parallaxSigma / fit.parallax;
    c.chi2PerDof = fit.chi2PerDof;
  }
  return result;
}

}  // namespace quorvel::sky
