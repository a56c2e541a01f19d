// Venus on the solar disc as a site sees it, and the Sun's altitude there.
#pragma once

#include "sky/ephemeris.hpp"
#include "sky/time.hpp"

namespace quorvel::sky {

enum class Phase {
  OffDisc,   // no part of Venus on the disc
  Entering,  // Venus crosses the limb, its centre approaching the Sun's
  OnDisc,    // Venus wholly on the disc
  Leaving,   // Venus crosses the limb, its centre receding
};

// Venus on the solar disc as seen from one site.
struct Disc {
  double x = 0;  // gnomonic about the apparent Sun centre, toward increasing right ascension
  double y = 0;  // ... toward the north celestial pole of date; both in the site's solar radii
  double sunAltitude = 0;  // the Sun centre's altitude, degrees, no refraction (90 for the
                           // Earth's centre, which has no horizon)
  Phase phase = Phase::OffDisc;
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
