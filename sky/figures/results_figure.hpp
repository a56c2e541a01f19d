// The results figure: the astronomical unit of each observation of a log,
// classic and rigorous, against its time, with the combined value.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sky/core/ephemeris.hpp"
#include "sky/figures/geometry.hpp"
#include "sky/figures/svg.hpp"
#include "sky/reduction/reduction.hpp"

namespace quorvel::sky::figures {

// One observation's astronomical unit by both methods.
struct AuPoint {
  double seconds = 0;                   // UT, seconds after 0 h of the results' date
  std::optional<double> classic;        // Earth radii; none where quorvel gives no result
  std::optional<double> classicSigma;   // Earth radii
  std::optional<double> rigorous;       // Earth radii; none where the solve failed
  std::optional<double> rigorousSigma;  // Earth radii
  bool setAside = false;                // by the residual rule: ringed, not in the combination
  bool flagged = false;  // Venus not wholly on the disc or the Sun low or down at a site: boxed
};

struct ResultsNotes {
  std::string dates;  // the UT dates of the observations, for the title
  Site site1;
  Site site2;
  Combined combined;      // of the rigorous results the residual rule kept
  std::string site1Name;  // the sites' place names; empty for coordinates alone
  std::string site2Name;
};

struct ResultsLayout {
  double width = 1040;
  double height = 660;
  Box area{120, 100, 1010, 560};  // the axes' frame
};

// The astronomical unit of each observation against its time: classic and
// rigorous side by side with error bars, the combined value as a band of
// plus and minus sigma, and the IAU value (AuKm / EarthRadiusKm) as a line.
svg::Scene ResultsFigure(const std::vector<AuPoint>& points, const ResultsNotes& notes,
                         const ResultsLayout& layout = {});

}  // namespace quorvel::sky::figures
