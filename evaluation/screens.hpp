// The screens of a run, in the order they appear, and the computation between
// them. Each works on the run's TransitState.
#pragma once

#include <string_view>

#include "evaluation/transit_state.hpp"

namespace quorvel {

// A heading on a line of its own, underlined with as many "=" as it has
// characters.
void WriteUnderlinedHeading(std::string_view heading);

// Once per run: the Sun's position, size and distance, the sidereal time at
// 0 h UT, the distance ratio, and the two sites; all angles to radians.
void EnterSunAndSites(TransitState& state);

// What every pass uses of the Sun and the sites (ParallaxInputsOf the
// answers), with the sites' latitude terms: once, after EnterSunAndSites.
void PrepareRun(TransitState& state);

// Every pass: the time and the planet's position on the disc from each site.
void EnterPositions(TransitState& state);

// Every pass: the displacement, the baseline and the solar parallax.
void ComputeParallax(TransitState& state);

// Every pass: the results block.
void ReportResults(const TransitState& state);

}  // namespace quorvel
