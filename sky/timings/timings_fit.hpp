// The solar parallax from contact timings: each timing is compared with the
// time its site should see the contact, and the parallax is the one that
// makes the predictions meet the timings best (weighted least squares), after
// a robust rule has set gross errors aside.
//
// Two ways to use the timings:
//   Delisle's  every timing against its prediction: the clocks must keep UT.
//   Halley's   only the durations between contacts timed by one observer:
//              a constant error of the observer's clock cancels. It is fitted
//              as Delisle's with one free clock offset per observer (the
//              durations' own least squares, with their correlations when an
//              observer timed more than two contacts).
//
// Predictions come from a ContactPredictor (sky/timings/timings_model.hpp), so that
// the fit can be tested on predictors with known answers; sensitivities come
// from differences of its predictions, never from a formula of the geometry.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "sky/timings/timings_log.hpp"
#include "sky/timings/timings_model.hpp"

namespace quorvel::sky {

enum class TimingMethod { Delisle, Halley };

struct TimingFitOptions {
  TimingMethod method = TimingMethod::Delisle;
  bool keepAll = false;         // use every timing: no rejection
  bool contactOffsets = false;  // fit a constant offset per contact kind
};

// What became of a timing.
enum class TimingUse {
  Used,
  Rejected,  // set aside by the residual rule
  Unpaired,  // Halley's method: no other timing of its observer is used
};

struct TimingResidual {
  double fitted = 0;  // observed - the fitted prediction (with the contact's offset and,
                      // for Halley's method, the observer's clock offset), seconds
  std::optional<double> normalised;  // fitted over its standard deviation, times `scale` (see
                                     // TimingFit); none when no timing of its observer is used
  TimingUse use = TimingUse::Used;
};

struct ContactOffset {
  ContactKind contact = ContactKind::I;
  bool reference = false;  // Halley's method: the kind the others are measured from (value 0)
  double value = 0;        // seconds: observed later than predicted is positive
  double sigma = 0;        // seconds, scaled as parallaxSigmaScaled
};

// The fit. The rule that sets timings aside:
//  1. Start from the least-absolute-deviation solution (iteratively
//     reweighted; for the parallax alone it is the weighted median of the
//     timings' own parallaxes), and take the scale s = max(1, 1.4826 x the
//     median |normalised residual|) of its residuals.
//  2. Set aside every timing whose |residual| exceeds RejectionLimit x s x its
//     standard deviation; fit the rest by weighted least squares; take
//     s = max(1, sqrt(chi^2 / dof)); test every timing again, those set aside
//     too; repeat until nothing changes (at most 50 rounds).
//  3. A rejection that would leave no degree of freedom is not made.
// keepAll skips 1 and 2. Halley's method centres the residuals of each
// observer; a timing left alone in its observer is Unpaired, not used.
struct TimingFit {
  bool solved = false;
  std::string problem;                       // why not, when not solved
  std::optional<std::size_t> problemTiming;  // the timing it is about, if one
  double parallax = 0;                       // arcseconds
  double parallaxSigma = 0;                  // from the timings' sigmas alone, arcseconds
  double parallaxSigmaScaled = 0;            // times sqrt(chi2PerDof) where that is above 1
  double chi2 = 0;                           // of the used timings with their sigmas
  std::size_t dof = 0;                       // used timings - observers (Halley) - unknowns
  std::optional<double> chi2PerDof;          // none for no degree of freedom
  double scale = 1;                          // max(1, sqrt(chi2PerDof))
  bool sigmaScaled = false;                  // parallaxSigmaScaled > parallaxSigma (chi2PerDof > 1)
  double auKm = 0;                           // the astronomical unit the parallax gives
  double auSigmaKm = 0;                      // its sigma, from parallaxSigmaScaled
  double auEarthRadii = 0;                   // the same in equatorial Earth radii
  double auSigmaEarthRadii = 0;
  std::vector<ContactOffset> offsets;  // with contactOffsets, per kind among the used timings
  std::vector<TimingResidual> rows;    // one per timing
  std::size_t used = 0;
  std::size_t rejected = 0;
  std::size_t unpaired = 0;
  std::vector<ContactModel>
      iau;  // ReduceTimings: the models at SolarParallaxArcsec, one per timing
};

inline constexpr double RejectionLimit = 3;

// The rule's fit of one quantity measured directly (a parallax from each line
// of a log): each value with its sigma, every value its own observer, no
// offsets. The fit's parallax is the weighted mean of the values the rule
// keeps, its rows say what the rule made of each value; the AU is that of
// the mean taken as a parallax.
TimingFit FitRobustMean(const std::vector<double>& values, const std::vector<double>& sigmas,
                        bool keepAll);

// The models at SolarParallaxArcsec, the fit, and again with models centred on the
// fitted parallax while it lies more than 2 ModelStep from their centre.
TimingFit ReduceTimings(const std::vector<TimedContact>& timings, const ContactPredictor& predict,
                        const TimingFitOptions& options);

}  // namespace quorvel::sky
