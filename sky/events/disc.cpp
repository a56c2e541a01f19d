// Venus on the solar disc as a site sees it.
#include <string>

#include "sky/core/vector.hpp"
#include "sky/events/disc.hpp"
#include "sky/events/sun_view.hpp"

namespace quorvel::sky {

std::string PhaseName(Phase phase) {
  switch (phase) {
    case Phase::BeforeContact1: return "before-I";
    case Phase::Entering: return "entering";
    case Phase::OnDisc: return "on-disc";
    case Phase::Leaving: return "leaving";
    case Phase::AfterContact4: return "after-IV";
  }
  return "before-I";
}

std::string PhaseText(Phase phase) {
  switch (phase) {
    case Phase::BeforeContact1: return "before contact I";
    case Phase::Entering: return "entering the disc (between contacts I and II)";
    case Phase::OnDisc: return "on the disc";
    case Phase::Leaving: return "leaving the disc (between contacts III and IV)";
    case Phase::AfterContact4: return "after contact IV";
  }
  return "before contact I";
}

Disc DiscSeen(const Ephemeris& ephemeris, const Observer& observer) {
  const SunAndVenus seen = Observe(ephemeris, observer);
  const Vector& s = seen.sun.direction;
  const Vector& v = seen.venus.direction;
  // The tangent plane at the Sun's centre.
  const auto [east, north] = SkyAxesAt(seen.sun.ra, seen.sun.dec);
  const double depth = Dot(v, s);
  Disc disc;
  disc.x = Dot(v, east) / depth / seen.sun.radius;
  disc.y = Dot(v, north) / depth / seen.sun.radius;
  disc.sunAltitude = observer.zenith == Vector{} ? 90.0 : AltitudeOf(s, observer.zenith);

  // Where Venus stands against the limb, and whether its centre is coming
  // nearer to the Sun's (the rate of the separation's cosine has the
  // opposite sign).
  const double separation = Separation(s, v);
  const double cosineRate = Dot(seen.sun.motion, v) + Dot(s, seen.venus.motion);
  const bool approaching = cosineRate > 0;
  if (separation >= seen.sun.radius + seen.venus.radius) {
    disc.phase = approaching ? Phase::BeforeContact1 : Phase::AfterContact4;
  } else if (separation <= seen.sun.radius - seen.venus.radius) {
    disc.phase = Phase::OnDisc;
  } else {
    disc.phase = approaching ? Phase::Entering : Phase::Leaving;
  }
  return disc;
}

DiscPair DiscsFrom(const Ephemeris& ephemeris, const Site& site1, const Site& site2) {
  return {DiscSeen(ephemeris, ObserverAt(ephemeris, site1)),
          DiscSeen(ephemeris, ObserverAt(ephemeris, site2))};
}

DiscPair DiscAt(const Instant& instant, const Site& site1, const Site& site2) {
  return DiscsFrom(EphemerisAt(instant), site1, site2);
}

}  // namespace quorvel::sky
