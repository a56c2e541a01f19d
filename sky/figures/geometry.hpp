// The figures' plane geometry, pure: disc coordinates to canvas pixels, a
// path cut at the horizon, polylines clipped to a box, and axes with ticks
// that read well.
#pragma once

#include <vector>

#include "sky/events/paths.hpp"
#include "sky/figures/svg.hpp"

namespace quorvel::sky::figures {

// Disc coordinates to canvas pixels: the disc point (x0, y0) at `centre`, one
// solar radius `scale` px; north up and east to the left.
struct Projection {
  svg::Point centre;
  double scale = 1;  // px per solar radius
  double x0 = 0;     // solar radii
  double y0 = 0;     // solar radii

  svg::Point operator()(double x, double y) const {
    return {centre.x - (x - x0) * scale, centre.y - (y - y0) * scale};
  }
};

// A stretch of a path along which the Sun stays on one side of the horizon.
struct Piece {
  std::vector<PathPoint> points;
  bool sunUp = true;  // the Sun's centre above the horizon (no refraction)
};

// The path cut where the Sun crosses the horizon; the cut point (where the
// altitude, interpolated linearly, is zero) ends one piece and starts the
// next, so that the drawn pieces join.
std::vector<Piece> SplitAtHorizon(const std::vector<PathPoint>& points);

struct Box {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
};

// The parts of a polyline inside the box (each segment clipped by the
// Liang-Barsky method), as separate polylines.
std::vector<std::vector<svg::Point>> ClipToBox(const std::vector<svg::Point>& line, const Box& box);

// Ticks for an axis: the step (1, 2 or 5 times a power of ten) that cuts
// `span` into at most `most` parts.
double NiceStep(double span, int most);

// A linear axis: values from `low` to `high` onto pixels from `from` to `to`.
struct Axis {
  double low = 0;
  double high = 1;
  double from = 0;
  double to = 1;
  double operator()(double value) const {
    return from + (value - low) / (high - low) * (to - from);
  }
};

// Ticks for a time axis, seconds: the step in whole minutes that reads well
// on a clock (1, 2, 5, 10, 15, 30 minutes, 1, 2, 4 or 8 hours) and cuts
// `span` seconds into at most 8 parts.
double ClockStep(double span);

}  // namespace quorvel::sky::figures
