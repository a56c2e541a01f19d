// Venus on the solar disc as a site sees it, and the Sun's altitude there.
#pragma once

#include <string>

#include "sky/core/ephemeris.hpp"
#include "sky/core/time.hpp"

namespace quorvel::sky {

// Where Venus stands against the Sun's disc. Off the disc, its centre
// approaching the Sun's is before contact I and receding after contact IV:
// true within weeks of a transit, which is where quorvel-sky asks (an
// inferior conjunction without a transit goes the same way, off the disc).
enum class Phase {
  BeforeContact1,  // no part of Venus on the disc yet
  Entering,        // Venus crosses the limb, its centre approaching the Sun's: I to II
  OnDisc,          // Venus wholly on the disc: II to III
  Leaving,         // Venus crosses the limb, its centre receding: III to IV
  AfterContact4,   // no part of Venus on the disc any more
};

// The phase as one word for tables, CSV and JSON: before-I, entering,
// on-disc, leaving, after-IV.
std::string PhaseName(Phase phase);
// The phase in words for messages: "before contact I", "entering the disc
// (between contacts I and II)", "on the disc", "leaving the disc (between
// contacts III and IV)", "after contact IV".
std::string PhaseText(Phase phase);

// Venus on the solar disc as seen from one site.
struct Disc {
  double x = 0;  // gnomonic about the apparent Sun centre, toward increasing right ascension
  double y = 0;  // ... toward the north celestial pole of date; both in the site's solar radii
  double sunAltitude = 0;  // the Sun centre's altitude, degrees, no refraction (90 for the
                           // Earth's centre, which has no horizon)
  Phase phase = Phase::BeforeContact1;
};

// Venus on the disc seen by the observer at the ephemeris's instant.
Disc DiscSeen(const Ephemeris& ephemeris, const Observer& observer);

// Venus on the disc from two sites at one instant.
struct DiscPair {
  Disc site1;
  Disc site2;
};
DiscPair DiscsFrom(const Ephemeris& ephemeris, const Site& site1, const Site& site2);
DiscPair DiscAt(const Instant& instant, const Site& site1, const Site& site2);

}  // namespace quorvel::sky
