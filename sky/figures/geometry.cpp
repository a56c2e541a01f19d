/*
 * Cuts paths and polylines into drawable pieces and picks tick steps for axes. Both cutters walk
 * their points in order and interpolate linearly between neighbours, and both step functions take
 * the first candidate that is coarse enough. Nothing is kept between calls.
 */
#include "sky/figures/geometry.hpp"

#include <algorithm>
#include <cmath>

namespace quorvel::sky::figures {

std::vector<Piece> SplitAtHorizon(const std::vector<PathPoint>& points) {
  std::vector<Piece> pieces;
  for (const PathPoint& point : points) {
    const bool up = point.sunAltitude > 0;
    if (pieces.empty()) {
      pieces.push_back({{point}, up});
      continue;
    }
    Piece& piece = pieces.back();
    if (up != piece.sunUp) {
      const PathPoint& a = piece.points.back();
      // The two altitudes lie on opposite sides of the test, so the divisor is never zero. From 2
      // to -6 degrees, f = 2 / 8 = 0.25.
      const double f = a.sunAltitude / (a.sunAltitude - point.sunAltitude);
      const PathPoint cut{a.seconds + f * (point.seconds - a.seconds), a.x + f * (point.x - a.x),
                          a.y + f * (point.y - a.y), 0};
      piece.points.push_back(cut);
      pieces.push_back({{cut}, up});
    }
    pieces.back().points.push_back(point);
  }
  return pieces;
}

std::vector<std::vector<svg::Point>> ClipToBox(const std::vector<svg::Point>& line,
                                               const Box& box) {
  std::vector<std::vector<svg::Point>> parts;
  std::vector<svg::Point> current;
  const auto finish = [&] {
    if (current.size() >= 2) parts.push_back(current);
    current.clear();
  };
  for (std::size_t i = 1; i < line.size(); ++i) {
    const svg::Point a = line[i - 1];
    const double dx = line[i].x - a.x;
    const double dy = line[i].y - a.y;
    // The segment a + t (dx, dy), 0 <= t <= 1, against each edge in turn.
    const double p[] = {-dx, dx, -dy, dy};
    // Each q / p is the t where the segment meets that edge: with a.x = 0, dx = 10, left = 2 and
    // right = 8, enter becomes 0.2 and leave 0.8.
    const double q[] = {a.x - box.left, box.right - a.x, a.y - box.top, box.bottom - a.y};
    double enter = 0;
    double leave = 1;
    bool visible = true;
    for (int k = 0; k < 4 && visible; ++k) {
      if (p[k] == 0) {
        visible = q[k] >= 0;
      } else if (p[k] < 0) {
        enter = std::max(enter, q[k] / p[k]);
      } else {
        leave = std::min(leave, q[k] / p[k]);
      }
      visible = visible && enter <= leave;
    }
    if (!visible) {
      finish();
      continue;
    }
    // An enter of 0 continues the current part, whose last point is already a.
    if (current.empty() || enter > 0) {
      finish();
      current.push_back({a.x + enter * dx, a.y + enter * dy});
    }
    current.push_back({a.x + leave * dx, a.y + leave * dy});
    if (leave < 1) finish();
  }
  finish();
  return parts;
}

double NiceStep(double span, int most) {
  // The negated test also catches a NaN span.
  if (!(span > 0) || most < 1) return 1;
  const double rough = span / most;
  const double power = std::pow(10, std::floor(std::log10(rough)));
  for (const double m : {1.0, 2.0, 5.0, 10.0}) {
    if (m * power >= rough) return m * power;
  }
  return 10 * power;
}

double ClockStep(double span) {
  constexpr double MinuteSeconds = 60;
  for (const double minutes : {1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 240.0}) {
    // For 5400 s, 10 minutes gives 9 parts and 15 minutes gives 6, so the step is 900 s.
    if (span / (minutes * MinuteSeconds) <= 8) return minutes * MinuteSeconds;
  }
  return 480 * MinuteSeconds;
}

}  // namespace quorvel::sky::figures
