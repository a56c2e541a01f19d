// What --projection may say: a projection's name as PROJ knows it ("robin",
// "eqearth", "moll") or a PROJ string of plain parameters ("+proj=robin
// +lon_0=150"). Refused: anything that would make PROJ read a file or the
// network (init files, grids), pipelines, and characters no projection's
// parameters need.
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace quorvel::sky::maps {

struct Projection {
  std::string definition;       // the PROJ string, "+proj=NAME ..."
  double centralLongitude = 0;  // +lon_0, degrees: where the map is cut is opposite
};

// The projection, or why the text is refused (one line, without the option's
// name).
std::variant<Projection, std::string> ReadProjection(std::string_view text);

}  // namespace quorvel::sky::maps
