/*
 * Lays out known places as an aligned text table or as JSON.
 */
#include "sky/cli/places.hpp"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "sky/cli/json.hpp"
#include "sky/text/utf8.hpp"

namespace quorvel::sky::cli {

std::string SitesTable(const std::vector<NamedPlace>& places) {
  // The name column is as wide as the widest name on screen, not in bytes, so accented names stay
  // aligned.
  std::size_t width = 4;
  for (const NamedPlace& p : places) {
    width = std::max(width, DisplayWidth(p.name));
  }
  std::string text;
  for (const NamedPlace& p : places) {
    text += p.name + std::string(width - DisplayWidth(p.name) + 2, ' ');
    char position[64];
    std::snprintf(position, sizeof position, "%7.3f %c %8.3f %c %6.0f m  ", std::fabs(p.latitude),
                  p.latitude < 0 ? 'S' : 'N', std::fabs(p.longitude), p.longitude < 0 ? 'W' : 'E',
                  p.height);
    text += position;
    // Zones are padded to 30 characters; a longer one gets a single blank and pushes its source to
    // the right.
    text += p.zone + std::string(p.zone.size() < 30 ? 30 - p.zone.size() : 1, ' ') + p.source;
    if (!p.note.empty()) text += "; " + p.note;
    text += "\n";
  }
  if (places.empty()) text = "no place known by that name\n";
  return text;
}

nlohmann::ordered_json SitesJson(const std::vector<NamedPlace>& places) {
  // Converted implicitly, element by element, by nlohmann's support for vectors.
  return places;
}

}  // namespace quorvel::sky::cli
