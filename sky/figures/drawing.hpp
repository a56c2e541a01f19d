// What both figures draw with: the looks of the paths and points, a drawing
// that adds shapes to a scene, and the texts of their labels.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sky/core/ephemeris.hpp"
#include "sky/figures/geometry.hpp"
#include "sky/figures/svg.hpp"
#include "sky/places/local_time.hpp"

namespace quorvel::sky::figures {

// The colours of the paths on a screen; on paper the sites' paths differ by
// their markers (site 1 dots, site 2 squares, the Earth's centre bars and a
// thinner line).
inline constexpr const char* Site1Colour = "#1f4e9c";
inline constexpr const char* Site2Colour = "#b03a2e";
inline constexpr const char* GeocentreColour = "#6a6a6a";

enum class Marker { Bar, Dot, Square };

// How one observer's path looks: colour for the screen, marker and width for
// black and white.
struct Look {
  std::string colour;
  double width = 0;
  Marker marker = Marker::Bar;
};

inline const Look Site1Look{Site1Colour, 2.2, Marker::Dot};
inline const Look Site2Look{Site2Colour, 2.2, Marker::Square};
inline const Look GeocentreLook{GeocentreColour, 1.2, Marker::Bar};
inline constexpr const char* BelowHorizonDash = "7 5";
// Guides that labels may cross: the disc's axes, the line from the disc to
// the inset, and the charts' grids.
inline constexpr const char* AxisColour = "#c8b88a";
inline constexpr const char* LeaderColour = "#a0a0a0";
inline constexpr const char* GridColour = "#dcdcdc";
// A flagged position (sky/events/caveats.hpp) in a diamond of this half diagonal,
// px, drawn solid where a position set aside is ringed dashed: no other mark
// of the figures (squares, circles, crosses, the inset's frame) has its shape.
inline constexpr double FlagDiamond = 12;
inline const svg::Style FlagStyle{"black", 1.2, "", "none"};
// The diamond about `centre` with the half diagonal `size`, px.
svg::Polyline FlagMark(svg::Point centre, double size);

// A direction on the canvas.
struct Vec {
  double x = 0;
  double y = 0;
};

// The unit vector along (x, y); (0, 0) for a zero vector.
Vec Unit(double x, double y);

// p moved `distance` px along `direction`.
svg::Point Offset(svg::Point p, Vec direction, double distance);

// The box a text takes on the canvas, estimated from the metrics of DejaVu
// Sans, the generic sans-serif of Debian (digits 0.64 of the size wide,
// letters 0.3 to 0.7, bold about a tenth wider): 0.62 of the size per
// letter, 0.68 in bold, from 0.8 of the size above the baseline to 0.25
// below. Generous, so that two boxes apart mean two texts apart.
Box TextBox(const svg::Text& text);

// Whether two boxes share any point.
bool Overlap(const Box& a, const Box& b);

// Whether the box is clear, in the drawing of `shapes`, of every text's box
// and every shape's ink (Touches), looking back from the last shape drawn to
// the first opaque background that covers the whole box (what lies beneath
// it is hidden), and of every reserved box.
bool Clear(const std::vector<svg::Shape>& shapes, const std::vector<Box>* reserved, const Box& box);

// Shapes added to a scene, in drawing order.
struct Drawing {
  std::vector<svg::Shape>& shapes;
  // Room that labels placed with LabelIfFree keep clear of, besides the
  // texts already drawn (measured positions, for one); may be null.
  std::vector<Box>* reserved = nullptr;

  void Line(svg::Point a, svg::Point b, const svg::Style& style) const;
  // A text whose middle height (not its baseline) is at `at`; size in px.
  void Label(svg::Point at, std::string text, double size, svg::Anchor anchor = svg::Anchor::Start,
             bool bold = false) const;
  // The rule every placed label follows: the same label, only where it
  // (with 2 px all round) is inside `within` and Clear of every text,
  // marker, path and rim drawn so far and every reserved room; returns
  // whether it was drawn. Labels are placed after the shapes they must avoid.
  bool LabelIfFree(svg::Point at, std::string text, double size, svg::Anchor anchor,
                   const Box& within, bool bold = false) const;
  // The label at the first of `places` where LabelIfFree draws it.
  bool LabelAtFirstFree(const std::vector<svg::Point>& places, const std::string& text, double size,
                        svg::Anchor anchor, const Box& within, bool bold = false) const;
  // The look's marker at p; `along` is the path's direction.
  void Mark(svg::Point p, Vec along, const Look& look, double size) const;
  // A path, solid while the Sun is up and dashed where it is not, clipped
  // to the box.
  void PathLine(const Projection& projection, const Path& path, const Look& look,
                const Box& box) const;
  // A legend's sample of a path with its marker, 30 px wide from p.
  void Sample(svg::Point p, const Look& look, bool dashed) const;
};

// The places tried for a label about a point, nearest the preferred
// direction first: `distance` px along `direction`, then turned 20 degrees
// at a time to either side, and the same a little farther out.
std::vector<svg::Point> PlacesAround(svg::Point p, Vec direction, double distance);

// A site as people read it: 33.862° S, 151.205° E[, 30 m].
std::string SiteText(const Site& site);

// A number with its thousands grouped by commas: 23,454.78.
std::string Grouped(double value, int decimals);

// The clock a figure shows its times by: UT, or local time in a zone (local
// mean time of `longitude` where the zone had none yet).
struct Clock {
  CalendarDate date;             // the day the seconds count from (0 h UT)
  std::optional<TimeZone> zone;  // none: UT
  double longitude = 0;          // degrees east, for mean time

  // UT seconds (as in PathPoint) as seconds after midnight of `date` on this
  // clock (less than 0 or more than a day across midnight).
  double Shown(double seconds) const;
  // hh:mm on this clock.
  std::string Text(double seconds) const;
  // "AEST (UTC+10)", or "UT".
  std::string Name(double seconds) const;
  // "AEST", or "UT".
  std::string Abbreviation(double seconds) const;
};

}  // namespace quorvel::sky::figures
