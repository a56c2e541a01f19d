// How far a predicted time may be off: one standard deviation of a contact's
// time, from what the prediction rests on.
#pragma once

#include "sky/core/conventions.hpp"
#include "sky/core/time.hpp"

namespace quorvel::sky {

// The parts of a contact time's uncertainty, one standard deviation each,
// seconds, and their combination (the root of the sum of squares: they are
// independent).
struct TimeUncertainty {
  double deltaT = 0;       // Delta T's (DeltaTUncertainty; none when Delta T was given)
  double ephemeris = 0;    // the positions' against JPL's, through the contact's rate
  double conventions = 0;  // what the conventions leave out: light deflection, TDB as TT
  double total = 0;
};

// A contact at `at` whose centres' separation less the limb distance changes
// by `rate` arcseconds a second there: its time's uncertainty. The Delta T
// part counts only where the times are UT from the built-in series (a given
// Delta T is the user's own). The ephemeris part is DE405's where the theory
// uses it (1960-2060), VSOP87's elsewhere, eased as the positions are.
TimeUncertainty ContactUncertainty(const Instant& at, double rate,
                                   EphemerisTheory theory = EphemerisTheory::De405);

}  // namespace quorvel::sky
