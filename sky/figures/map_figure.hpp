// The transit's world map as a scene: what each place sees shaded, the
// lines of equal UT or leverage labelled, the coastlines, the places where
// the Sun is overhead at contacts I and IV, the sites asked for, a title and
// a legend that read in black and white.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sky/figures/svg.hpp"
#include "sky/maps/transit_map.hpp"

namespace quorvel::sky::figures {

// A place projected on the map's plane (any unit, x east, y north), or
// nothing where the projection has no point for it.
using MapProjection = std::function<std::optional<std::array<double, 2>>(maps::LonLat)>;

struct MapSite {
  std::string name;
  maps::LonLat at;
};

struct MapNotes {
  std::string title;            // "Transit of Venus, 2012 June 5/6"
  std::string projection;       // the PROJ string, for the credit line
  double centralLongitude = 0;  // degrees: the map's edges lie opposite
  maps::Leverage leverage = maps::Leverage::None;
  int contact = 1;  // Delisle's contact, 0 to 3
  std::vector<MapSite> sites;
};

svg::Scene MapFigure(const maps::TransitMap& map, const MapProjection& projection,
                     const MapNotes& notes);

}  // namespace quorvel::sky::figures
