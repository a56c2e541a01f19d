// quorvel-sky's pictures of a transit of Venus, as the method is taught: the
// Sun's disc with Venus's path seen from two sites and from the Earth's
// centre, and a magnified stretch where the gap between the two chords (the
// parallax) can be seen.
//
//   paths      TransitOn (the three paths over the whole transit, from the ephemeris)
//   geometry   Projection, SplitAtHorizon, ClipToBox (pure: disc -> canvas)
//   figure     TransitFigure (paths, ticks, contacts, legend, inset, a log's positions)
//
// Disc coordinates are those of DiscSeen: gnomonic about the apparent Sun's
// centre, x toward increasing right ascension (east), y toward the north
// celestial pole, in solar radii. The figure shows the sky as it is seen:
// north up and east to the LEFT, so x is drawn leftwards.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sky/sky.hpp"
#include "sky/svg.hpp"

namespace quorvel::sky::plot {

// ------------------------------------------------------------------ paths

// Venus's centre on the disc seen by one observer at one time.
struct PathPoint {
  double seconds = 0;      // UT, seconds after 0 h of the transit's date (negative: the day before)
  double x = 0;            // solar radii, east
  double y = 0;            // solar radii, north
  double sunAltitude = 0;  // the Sun centre's altitude, degrees (90 for the Earth's centre)
};

struct ContactPoint {
  int number = 0;  // 1 to 4
  PathPoint at;
};

// One observer's path over the whole transit as that observer sees it.
struct Path {
  std::vector<PathPoint> points;  // contact I, every whole minute UT between, contact IV
  std::vector<ContactPoint>
      contacts;  // I to IV in order (II and III missing for a grazing transit)
};

struct Transit {
  CalendarDate date;  // as given; its 0 h UT is where the seconds count from
  Site site1;
  Site site2;
  Path geocentre;          // from the Earth's centre
  Path path1;              // from site 1
  Path path2;              // from site 2
  double greatest = 0;     // geocentric greatest transit, seconds as in PathPoint
  double venusRadius = 0;  // Venus's apparent radius over the Sun's at greatest transit
                           // (it changes by less than 0.1 % over a transit)
};

// The transit of Venus that touches the UT date, seen from the Earth's centre
// and both sites, each path from its own contact I to contact IV. Nothing when
// no transit touches the date (or the date is out of range).
std::optional<Transit> TransitOn(CalendarDate date, const Site& site1, const Site& site2);

// The point of a path at a time, interpolated linearly between its points;
// nothing outside the path's span.
std::optional<PathPoint> PointAt(const Path& path, double seconds);

// --------------------------------------------------------------- geometry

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

// ----------------------------------------------------------------- figure

// The colours of the paths on a screen; on paper the sites' paths differ by
// their markers (site 1 dots, site 2 squares, the Earth's centre bars and a
// thinner line).
inline constexpr const char* Site1Colour = "#1f4e9c";
inline constexpr const char* Site2Colour = "#b03a2e";
inline constexpr const char* GeocentreColour = "#6a6a6a";

// Where things stand on the canvas (px).
struct Layout {
  double width = 1040;
  double height = 760;
  svg::Point sunCentre{370, 400};
  double sunRadius = 300;
  Box inset{740, 450, 1020, 730};  // the magnified stretch
  Box legend{720, 60, 1030, 420};  // the key and the sites
};

// The figure's scale on the Sun: the disc's centre at the layout's centre.
Projection DiscProjection(const Layout& layout);

// The inset: the disc point at its centre (midway between the sites'
// positions at its time), how much it magnifies the figure (20, or less when
// the chords lie too far apart to fit) and the time at its centre.
struct InsetView {
  Projection projection;
  int magnification = 20;
  double seconds = 0;  // UT, as in PathPoint
};
// The inset at `seconds`, by default at the geocentric greatest transit
// rounded to 5 minutes.
InsetView InsetFor(const Transit& transit, const Layout& layout,
                   std::optional<double> seconds = std::nullopt);

// One observation of a log: both sites' measured positions at one time.
struct Measured {
  double seconds = 0;  // UT as in PathPoint
  double x1 = 0;       // site 1, solar radii, east
  double y1 = 0;       // north
  double x2 = 0;       // site 2
  double y2 = 0;
  std::optional<double> sigma;  // of each coordinate, solar radii, when stated
};

// What the figure shows besides the paths.
struct FigureNotes {
  std::vector<Measured> measured;   // drawn with their sigma circles and joined in pairs
  std::vector<std::string> result;  // lines for the legend (the log's combined result)
};

// The whole picture of the transit.
svg::Scene TransitFigure(const Transit& transit, const FigureNotes& notes,
                         const Layout& layout = {});

// ---------------------------------------------------------------- results

// One observation's astronomical unit by both methods.
struct AuPoint {
  double seconds = 0;                   // UT, seconds after 0 h of the results' date
  std::optional<double> classic;        // Earth radii; none where quorvel gives no result
  std::optional<double> classicSigma;   // Earth radii
  std::optional<double> rigorous;       // Earth radii; none where the solve failed
  std::optional<double> rigorousSigma;  // Earth radii
};

struct ResultsNotes {
  std::string dates;  // the UT dates of the observations, for the title
  Site site1;
  Site site2;
  Combined combined;  // of the rigorous results
};

struct ResultsLayout {
  double width = 1040;
  double height = 660;
  Box area{120, 100, 1010, 560};  // the axes' frame
};

// Ticks for an axis: the step (1, 2 or 5 times a power of ten) that cuts
// `span` into at most `most` parts.
double NiceStep(double span, int most);

// The astronomical unit of each observation against its time: classic and
// rigorous side by side with error bars, the combined value as a band of
// plus and minus sigma, and the IAU value (AuKm / EarthRadiusKm) as a line.
svg::Scene ResultsFigure(const std::vector<AuPoint>& points, const ResultsNotes& notes,
                         const ResultsLayout& layout = {});

// A number with its thousands grouped by commas: 23,454.78.
std::string Grouped(double value, int decimals);

// UT seconds as hh:mm (of the day; the date is in the legend), rounded to the minute.
std::string ClockText(double seconds);

}  // namespace quorvel::sky::plot
