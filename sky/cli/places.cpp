#include "sky/cli/places.hpp"

#include <erfam.h>

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "sky/cli/json.hpp"
#include "sky/text/text.hpp"

namespace quorvel::sky::cli {

std::string SitesTable(const std::vector<NamedPlace>& places) {
  std::size_t width = 4;
  for (const NamedPlace& p : places) {
    // Letters, not bytes: UTF-8 continuation bytes take no column.
    std::size_t letters = 0;
    for (const char c : p.name) letters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    width = std::max(width, letters);
  }
  std::string text;
  for (const NamedPlace& p : places) {
    std::size_t letters = 0;
    for (const char c : p.name) letters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    text += p.name + std::string(width - letters + 2, ' ');
    char position[64];
    std::snprintf(position, sizeof position, "%7.3f %c %8.3f %c %6.0f m  ", std::fabs(p.latitude),
                  p.latitude < 0 ? 'S' : 'N', std::fabs(p.longitude), p.longitude < 0 ? 'W' : 'E',
                  p.height);
    text += position;
    text += p.zone + std::string(p.zone.size() < 30 ? 30 - p.zone.size() : 1, ' ') + p.source;
    if (!p.note.empty()) text += "; " + p.note;
    text += "\n";
  }
  if (places.empty()) text = "no place known by that name\n";
  return text;
}

nlohmann::ordered_json SitesJson(const std::vector<NamedPlace>& places) {
  return places;
}

}  // namespace quorvel::sky::cli
