#include "evaluation/classic_parallax.hpp"
#include "evaluation/screens.hpp"

namespace quorvel {

void ComputeParallax(TransitState& s) {
  // The sites' latitude terms were computed once for the run (ComputeSiteTerms).
  const ParallaxRun run{{s.sunVector, s.sunRadius, s.siderealAt0, s.sunDistance, s.radiusRatio,
                         s.lat1, s.lon1, s.lat2, s.lon2},
                        s.site1Latitude,
                        s.site2Latitude};
  const ParallaxResult r = ParallaxOfPass(run, {s.time, s.x1, s.y1, s.x2, s.y2});
  s.x1 = r.x1;
  s.y1 = r.y1;
  s.x2 = r.x2;
  s.y2 = r.y2;
  s.lst1 = r.lst1;
  s.lst2 = r.lst2;
  s.observer1Polar = r.observer1Polar;
  s.observer1 = r.observer1;
  s.observer2Polar = r.observer2Polar;
  s.observer2 = r.observer2;
  s.baseline = r.baseline;
  s.w = r.w;
  s.sinW = r.sinW;
  s.beta = r.beta;
  s.parallax = r.parallax;
}

}  // namespace quorvel
