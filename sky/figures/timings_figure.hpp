// The timings figure: each contact timing's residual, observed less
// predicted, before the fit (against the IAU parallax) and after it, one row
// per observer and one panel per contact kind, with the timings the residual
// rule set aside marked and listed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "sky/figures/svg.hpp"
#include "sky/timings/timings_fit.hpp"
#include "sky/timings/timings_reduce.hpp"

namespace quorvel::sky::figures {

// One timing as the figure draws it.
struct TimingMark {
  std::size_t line = 0;  // the log's line
  std::string observer;  // its row: timings of one observer share one
  ContactKind contact = ContactKind::I;
  double before = 0;  // observed - predicted at SolarParallaxArcsec, seconds (Halley's method: less
                      // the weighted mean of the observer's used timings, the clock that cancels)
  double after = 0;   // observed - the fitted prediction, seconds (TimingResidual::fitted)
  double sigma = 1;   // the timing's uncertainty, seconds, > 0
  TimingUse use = TimingUse::Used;
};

// The fit, for the figure's title and caption.
struct TimingsNotes {
  std::string transit;  // the transit's date, YYYY-MM-DD
  TimingMethod method = TimingMethod::Delisle;
  bool keepAll = false;
  double parallax = 0;               // arcseconds
  double parallaxSigma = 0;          // arcseconds, scaled by sqrt(chi2PerDof) where above 1
  double auKm = 0;                   // the astronomical unit the fit gives (TimingFit::auKm)
  double auSigmaKm = 0;              // and its sigma
  std::optional<double> chi2PerDof;  // none without a degree of freedom
  double chi2 = 0;
  std::size_t dof = 0;
  double scale = 1;                    // the rejection rule's s
  std::vector<ContactOffset> offsets;  // with --contact-offsets
};

struct TimingsLayout {
  double width = 1040;        // px; the height follows from the rows
  std::size_t mostRows = 60;  // observers drawn at most; the caption says which
};

// The picture. With more observers than layout.mostRows, those with a
// rejected or unpaired timing are drawn first, then those with the largest
// normalised residuals after the fit, in the log's order, and the caption
// says how many were left out (all are in the fit). Residuals beyond the
// axis, which is set by the used timings, are drawn at its edge with an
// arrow and their value.
svg::Scene TimingsFigure(const std::vector<TimingMark>& marks, const TimingsNotes& notes,
                         const TimingsLayout& layout = {});

// The marks of a reduction that succeeded, in the log's order.
std::vector<TimingMark> TimingMarks(const TimingsReduction& reduction, TimingMethod method);

// Its notes.
TimingsNotes TimingsNotesOf(const TimingsReduction& reduction, const TimingFitOptions& options);

}  // namespace quorvel::sky::figures
