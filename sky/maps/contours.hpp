// Lines of equal value through a field sampled on a grid of longitude and
// latitude (marching squares), each point placed on its cell's edge by the
// caller, who can find it exactly there.
#pragma once

#include <functional>
#include <optional>
#include <vector>

namespace quorvel::sky::maps {

// A place on the globe, degrees: east and north positive.
struct LonLat {
  double longitude = 0;
  double latitude = 0;
};

// Nodes west + i step, south + j step, for i < columns and j < rows.
struct Grid {
  double west = -180;
  double south = -90;
  double step = 2;
  int columns = 181;
  int rows = 91;

  LonLat Node(int i, int j) const { return {west + i * step, south + j * step}; }
};

// A value at each node, row after row from the south (j * columns + i);
// NaN where there is none (cells touching such a node have no line).
struct Field {
  Grid grid;
  std::vector<double> values;

  double At(int i, int j) const {
    return values[static_cast<std::size_t>(j) * static_cast<std::size_t>(grid.columns) +
                  static_cast<std::size_t>(i)];
  }
};

// Where the line of `level` crosses the edge from a to b, given the field's
// values there (one below the level, one at or above): the caller's own
// search along the edge, or nothing where the line is not to be drawn (it
// then breaks there).
using EdgeCrossing =
    std::function<std::optional<LonLat>(LonLat a, LonLat b, double valueA, double valueB)>;

// The lines of `level`, each an ordered run of points (closed loops repeat
// their first point at the end).
std::vector<std::vector<LonLat>> ContourLines(const Field& field, double level,
                                              const EdgeCrossing& crossing);

// The linear interpolation of the grid's values at an edge: the crossing of
// a field that has no better search.
LonLat Interpolated(LonLat a, LonLat b, double valueA, double valueB, double level);

}  // namespace quorvel::sky::maps
