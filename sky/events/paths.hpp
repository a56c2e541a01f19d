// Venus's paths across the Sun over a whole transit, seen from the Earth's
// centre and from two sites: the astronomy the transit figure draws.
//
// Disc coordinates are those of DiscSeen: gnomonic about the apparent Sun's
// centre, x toward increasing right ascension (east), y toward the north
// celestial pole, in solar radii.
#pragma once

#include <optional>
#include <vector>

#include "sky/core/ephemeris.hpp"
#include "sky/core/time.hpp"

namespace quorvel::sky {

// Venus's centre on the disc seen by one observer at one time.
struct PathPoint {
  double seconds = 0;      // UT, seconds after 0 h of the transit's date (negative: the day before)
  double x = 0;            // solar radii, east
  double y = 0;            // solar radii, north
  double sunAltitude = 0;  // the Sun centre's altitude, degrees (90 for the Earth's centre)
};

struct ContactPoint {
  int number = 0;  // 1 to 4
  PathPoint at;
};

// One observer's path over the whole transit as that observer sees it.
struct Path {
  std::vector<PathPoint> points;  // contact I, every whole minute UT between, contact IV
  std::vector<ContactPoint>
      contacts;  // I to IV in order (II and III missing for a grazing transit)
};

struct Transit {
  CalendarDate date;  // as given; its 0 h UT is where the seconds count from
  Site site1;
  Site site2;
  Path geocentre;          // from the Earth's centre
  Path path1;              // from site 1
  Path path2;              // from site 2
  double greatest = 0;     // geocentric greatest transit, seconds as in PathPoint
  double venusRadius = 0;  // Venus's apparent radius over the Sun's at greatest transit
                           // (it changes by less than 0.1 % over a transit)
};

// The transit of Venus that touches the UT date, seen from the Earth's centre
// and both sites, each path from its own contact I to contact IV. Nothing when
// no transit touches the date (or the date is out of range). The conventions
// give Venus's radius and, when given, Delta T.
std::optional<Transit> TransitOn(CalendarDate date, const Site& site1, const Site& site2,
                                 const Conventions& conventions = {});

// The point of a path at a time, interpolated linearly between its points;
// nothing outside the path's span.
std::optional<PathPoint> PointAt(const Path& path, double seconds);

}  // namespace quorvel::sky
