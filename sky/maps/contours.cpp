// Marching squares, the segments chained into lines through shared edges.
#include "sky/maps/contours.hpp"

#include <array>
#include <cmath>
#include <cstddef>
#include <map>
#include <utility>

namespace quorvel::sky::maps {

namespace {

// An edge of the grid: from node (i, j) east (horizontal) or north.
struct Edge {
  int i = 0;
  int j = 0;
  bool north = false;

  long Key(int columns) const { return (static_cast<long>(j) * columns + i) * 2 + (north ? 1 : 0); }
};

struct Segment {
  Edge a;
  Edge b;
};

// The segments of one cell (south-west corner i, j), by the corners at or
// above the level; a saddle is split by the mean of the corners.
void CellSegments(const Field& f, int i, int j, double level, std::vector<Segment>& out) {
  const double sw = f.At(i, j);
  const double se = f.At(i + 1, j);
  const double ne = f.At(i + 1, j + 1);
  const double nw = f.At(i, j + 1);
  if (!std::isfinite(sw) || !std::isfinite(se) || !std::isfinite(ne) || !std::isfinite(nw)) return;
  const int index =
      (sw >= level ? 1 : 0) | (se >= level ? 2 : 0) | (ne >= level ? 4 : 0) | (nw >= level ? 8 : 0);
  const Edge south{i, j, false};
  const Edge east{i + 1, j, true};
  const Edge north{i, j + 1, false};
  const Edge west{i, j, true};
  const bool centreAbove = (sw + se + ne + nw) / 4 >= level;
  switch (index) {
    case 0:
    case 15: return;
    case 1:
    case 14: out.push_back({west, south}); return;
    case 2:
    case 13: out.push_back({south, east}); return;
    case 3:
    case 12: out.push_back({west, east}); return;
    case 4:
    case 11: out.push_back({east, north}); return;
    case 6:
    case 9: out.push_back({south, north}); return;
    case 7:
    case 8: out.push_back({west, north}); return;
    case 5:  // sw and ne above
      if (centreAbove) {
        out.push_back({west, north});
        out.push_back({south, east});
      } else {
        out.push_back({west, south});
        out.push_back({east, north});
      }
      return;
    case 10:  // se and nw above
      if (centreAbove) {
        out.push_back({west, south});
        out.push_back({east, north});
      } else {
        out.push_back({west, north});
        out.push_back({south, east});
      }
      return;
    default: return;
  }
}

}  // namespace

LonLat Interpolated(LonLat a, LonLat b, double valueA, double valueB, double level) {
  const double s = valueB == valueA ? 0.5 : (level - valueA) / (valueB - valueA);
  return {a.longitude + s * (b.longitude - a.longitude),
          a.latitude + s * (b.latitude - a.latitude)};
}

std::vector<std::vector<LonLat>> ContourLines(const Field& field, double level,
                                              const EdgeCrossing& crossing) {
  const Grid& g = field.grid;
  std::vector<Segment> segments;
  for (int j = 0; j + 1 < g.rows; ++j) {
    for (int i = 0; i + 1 < g.columns; ++i) CellSegments(field, i, j, level, segments);
  }
  // Each edge touches at most two segments (the cells either side).
  std::map<long, std::array<int, 2>> touching;
  for (std::size_t s = 0; s < segments.size(); ++s) {
    for (const Edge& e : {segments[s].a, segments[s].b}) {
      auto [it, fresh] = touching.try_emplace(e.Key(g.columns), std::array<int, 2>{-1, -1});
      (it->second[0] < 0 ? it->second[0] : it->second[1]) = static_cast<int>(s);
    }
  }
  std::map<long, std::optional<LonLat>> placed;
  const auto place = [&](const Edge& e) {
    const long key = e.Key(g.columns);
    auto it = placed.find(key);
    if (it != placed.end()) return it->second;
    const LonLat a = g.Node(e.i, e.j);
    const LonLat b = e.north ? g.Node(e.i, e.j + 1) : g.Node(e.i + 1, e.j);
    const double va = field.At(e.i, e.j);
    const double vb = e.north ? field.At(e.i, e.j + 1) : field.At(e.i + 1, e.j);
    std::optional<LonLat> p = crossing(a, b, va, vb);
    placed.emplace(key, p);
    return p;
  };

  std::vector<bool> used(segments.size(), false);
  std::vector<std::vector<LonLat>> lines;
  std::vector<LonLat> line;
  const auto flush = [&] {
    if (line.size() > 1) lines.push_back(std::move(line));
    line.clear();
  };
  const auto add = [&](const Edge& e) {
    const std::optional<LonLat> p = place(e);
    if (p) {
      line.push_back(*p);
    } else {
      flush();
    }
  };
  // Walks from segment s, entering through edge `from`, until the chain ends.
  // A loop broken somewhere (a point refused) is one open line from break to
  // break: its last piece joins its first through the starting point.
  const auto walk = [&](int s, Edge from) {
    const std::size_t before = lines.size();
    const bool startPlaced = place(from).has_value();
    add(from);
    while (s >= 0 && !used[static_cast<std::size_t>(s)]) {
      used[static_cast<std::size_t>(s)] = true;
      const Segment& seg = segments[static_cast<std::size_t>(s)];
      const Edge next = seg.a.Key(g.columns) == from.Key(g.columns) ? seg.b : seg.a;
      add(next);
      const std::array<int, 2>& t = touching[next.Key(g.columns)];
      s = t[0] == s ? t[1] : t[0];
      from = next;
    }
    const bool closed = startPlaced && !line.empty() && s >= 0;
    flush();
    if (closed && lines.size() >= before + 2) {
      std::vector<LonLat>& last = lines.back();
      std::vector<LonLat>& first = lines[before];
      last.insert(last.end(), first.begin() + 1, first.end());
      first = std::move(last);
      lines.pop_back();
    }
  };
  // Open lines first, from their ends; then the loops.
  for (std::size_t s = 0; s < segments.size(); ++s) {
    if (used[s]) continue;
    for (const Edge& e : {segments[s].a, segments[s].b}) {
      const std::array<int, 2>& t = touching[e.Key(g.columns)];
      if (t[1] < 0 && !used[s]) walk(static_cast<int>(s), e);
    }
  }
  for (std::size_t s = 0; s < segments.size(); ++s) {
    if (!used[s]) walk(static_cast<int>(s), segments[s].a);
  }
  return lines;
}

}  // namespace quorvel::sky::maps
