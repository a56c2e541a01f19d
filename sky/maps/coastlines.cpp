/*
 * Turns the land tables into one list of points per line, dividing the stored coordinates by 100.
 */
#include "sky/maps/coastlines.hpp"

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace quorvel::sky::maps {

namespace {

#include "sky/data/land_110m.inc"

}  // namespace

std::vector<std::vector<LonLat>> Coastlines() {
  std::vector<std::vector<LonLat>> lines;
  lines.reserve(std::size(LandLineStarts));
  // Line k ends where line k + 1 starts, so the last entry only closes the last line.
  for (std::size_t k = 0; k + 1 < std::size(LandLineStarts); ++k) {
    std::vector<LonLat>& line = lines.emplace_back();
    for (std::size_t p = LandLineStarts[k]; p < LandLineStarts[k + 1]; ++p) {
      line.push_back({LandPoints[p][0] / 100.0, LandPoints[p][1] / 100.0});
    }
  }
  return lines;
}

}  // namespace quorvel::sky::maps
