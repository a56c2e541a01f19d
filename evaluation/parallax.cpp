#include "evaluation/classic_parallax.hpp"
#include "evaluation/screens.hpp"

namespace quorvel {

void ComputeParallax(TransitState& s) {
  // The run's part was prepared once (ComputeSiteTerms).
  const ParallaxResult r = ParallaxOfPass(s.parallaxRun, {s.time, s.x1, s.y1, s.x2, s.y2});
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
