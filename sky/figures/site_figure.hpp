// The transit as one site sees it, for a class: the Sun with its zenith up
// and the horizon below, Venus's path across it marked in local time, a
// strip of the Sun's altitude through the transit (sunrise, sunset, the
// stretch the site sees) and how to look at the Sun safely.
#pragma once

#include <optional>
#include <string>

#include "sky/core/conventions.hpp"
#include "sky/events/paths.hpp"
#include "sky/figures/svg.hpp"
#include "sky/places/local_time.hpp"

namespace quorvel::sky::figures {

struct SiteNotes {
  std::string name;              // the place's name; empty for coordinates
  std::optional<TimeZone> zone;  // the zone of the times shown; none for UT
  Conventions conventions;       // Delta T, as the transit was computed with
};

// The picture of `transit.path1` (the site is transit.site1; site 2 is not
// drawn).
svg::Scene SiteFigure(const Transit& transit, const SiteNotes& notes);

// The zenith's position angle on the Sun's disc, degrees from the north
// point through east (counter-clockwise as seen by eye), at `seconds` (UT,
// as in PathPoint) from the site: the angle the figure turns the disc by.
double ZenithAngle(const Transit& transit, double seconds, const Conventions& conventions);

}  // namespace quorvel::sky::figures
