#include "compute/classic_parallax.hpp"
#include "evaluation/screens.hpp"

namespace quorvel {

void ComputeParallax(TransitState& s) {
  // The run's part was prepared once (PrepareRun).
  s.result = ParallaxOfPass(s.parallaxRun, s.pass);
}

}  // namespace quorvel
