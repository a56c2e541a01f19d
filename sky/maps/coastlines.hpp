// The world's coastlines, Natural Earth's at 1:110 million (public domain),
// compiled in from sky/data/land_110m.inc.
#pragma once

#include <vector>

#include "sky/maps/contours.hpp"

namespace quorvel::sky::maps {

// Every coastline as a line of points, degrees.
std::vector<std::vector<LonLat>> Coastlines();

}  // namespace quorvel::sky::maps
