/*
 * Builds a figure's scene by appending shapes to a shared vector, and finds free room in it for
 * labels. A placed label's estimated box is tested against the shapes already there, newest first,
 * so whatever a label must avoid has to be drawn before it. Paths are cut at the horizon,
 * projected and clipped before they are appended. The clock methods turn UT seconds into a zone's
 * time, working out the offset afresh for each instant.
 */
#include "sky/figures/drawing.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <variant>

#include <erfam.h>

#include "sky/core/constants.hpp"
#include "sky/core/time.hpp"
#include "sky/events/solar_time.hpp"
#include "sky/places/calendar.hpp"
#include "sky/text/format.hpp"
#include "sky/text/time_text.hpp"
#include "sky/text/utf8.hpp"

namespace quorvel::sky::figures {

// The top corner is given twice because a polyline does not close itself.
svg::Polyline FlagMark(svg::Point c, double size) {
  return {{{c.x, c.y - size},
           {c.x + size, c.y},
           {c.x, c.y + size},
           {c.x - size, c.y},
           {c.x, c.y - size}},
          FlagStyle};
}

Vec Unit(double x, double y) {
  const double length = std::hypot(x, y);
  return length > 0 ? Vec{x / length, y / length} : Vec{0, 0};
}

// The distance is in px only when the direction has unit length. A negative distance moves the
// other way, which the bar marker uses.
svg::Point Offset(svg::Point p, Vec direction, double distance) {
  return {p.x + direction.x * distance, p.y + direction.y * distance};
}

void Drawing::Line(svg::Point a, svg::Point b, const svg::Style& style) const {
  shapes.emplace_back(svg::Polyline{{a, b}, style});
}
// Canvas y grows downward, so the baseline goes below the middle: size 12 at y 100 puts it at
// 104.2.
void Drawing::Label(svg::Point at, std::string text, double size, svg::Anchor anchor,
                    bool bold) const {
  // `at` is the text's middle height, not its baseline.
  shapes.emplace_back(
      svg::Text{{at.x, at.y + size * 0.35}, std::move(text), size, anchor, "black", bold});
}
bool Drawing::LabelIfFree(svg::Point at, std::string text, double size, svg::Anchor anchor,
                          const Box& within, bool bold) const {
  // Must match the text that Label appends in position, size and weight, or the box tested would
  // not be the box drawn. The string is copied here because it is still needed for the drawing.
  const svg::Text candidate{{at.x, at.y + size * 0.35}, text, size, anchor, "black", bold};
  const Box inked = TextBox(candidate);
  // Two pixels clear all round, so that labels never touch.
  const Box box{inked.left - 2, inked.top - 2, inked.right + 2, inked.bottom + 2};
  if (box.left < within.left || box.right > within.right || box.top < within.top ||
      box.bottom > within.bottom || !Clear(shapes, reserved, box)) {
    return false;
  }
  Label(at, std::move(text), size, anchor, bold);
  return true;
}
// The order of the places is the order of preference. When none is free, nothing is added to the
// scene.
bool Drawing::LabelAtFirstFree(const std::vector<svg::Point>& places, const std::string& text,
                               double size, svg::Anchor anchor, const Box& within,
                               bool bold) const {
  for (const svg::Point& at : places) {
    if (LabelIfFree(at, text, size, anchor, within, bold)) return true;
  }
  return false;
}

namespace {

constexpr double MarkerSize = 30;  // px: filled shapes smaller than this are markers

// Guides are known by their colour alone, so any stroke given one of these three colours stops
// blocking labels.
bool Guide(const svg::Style& style) {
  return style.stroke == AxisColour || style.stroke == LeaderColour || style.stroke == GridColour;
}

bool Stroked(const svg::Style& style) {
  return style.stroke != "none" && style.width > 0 && !Guide(style);
}

bool Filled(const svg::Style& style) {
  return style.fill != "none";
}

bool SegmentTouches(svg::Point a, svg::Point b, const Box& box) {
  return !ClipToBox({a, b}, box).empty();
}

Box Grown(const Box& box, double by) {
  return {box.left - by, box.top - by, box.right + by, box.bottom + by};
}

// Whether a shape's ink touches the box: a line's or outline's stroke
// (guides apart), and the whole of a filled marker (a filled circle or
// rectangle under 30 px across: dots, squares, Venus's disc). A large fill
// (the Sun's disc, a background) is not ink: labels stand on it, away from
// its rim.
bool Touches(const svg::Shape& shape, const Box& box) {
  if (const auto* line = std::get_if<svg::Polyline>(&shape)) {
    if (!Stroked(line->style)) return false;
    // Growing the box by half the stroke's width stands in for thickening the line: a 2.2 px path
    // is tested as a bare line against a box 1.1 px larger on each side. A polyline's fill plays
    // no part.
    const Box grown = Grown(box, line->style.width / 2);
    for (std::size_t i = 1; i < line->points.size(); ++i) {
      if (SegmentTouches(line->points[i - 1], line->points[i], grown)) return true;
    }
    // A single point forms no segment, so it is tested as one of zero length. An empty polyline
    // touches nothing.
    return line->points.size() == 1 && SegmentTouches(line->points[0], line->points[0], grown);
  }
  if (const auto* circle = std::get_if<svg::Circle>(&shape)) {
    const svg::Point c = circle->centre;
    // The box's nearest and farthest points from the centre.
    const double nx = std::max({box.left - c.x, 0.0, c.x - box.right});
    const double ny = std::max({box.top - c.y, 0.0, c.y - box.bottom});
    const double near = std::hypot(nx, ny);
    // The farthest point of a box is one of its corners, so the larger distance is taken on each
    // axis.
    const double fx = std::max(std::fabs(box.left - c.x), std::fabs(box.right - c.x));
    const double fy = std::max(std::fabs(box.top - c.y), std::fabs(box.bottom - c.y));
    const double far = std::hypot(fx, fy);
    const double half = Stroked(circle->style) ? circle->style.width / 2 : 0;
    // A filled marker blocks its whole area, so a box lying entirely inside it also counts as
    // touching.
    if (Filled(circle->style) && 2 * circle->radius < MarkerSize) {
      return near <= circle->radius + half;
    }
    // Only the rim counts here. With radius 200 and a 2 px stroke, a box reaching from 150 to 190
    // px from the centre lies inside the rim and is free, while one from 190 to 210 is crossed by
    // it.
    return Stroked(circle->style) && near <= circle->radius + half && far >= circle->radius - half;
  }
  if (const auto* rect = std::get_if<svg::Rect>(&shape)) {
    const Box r{rect->corner.x, rect->corner.y, rect->corner.x + rect->width,
                rect->corner.y + rect->height};
    if (Filled(rect->style) && rect->width < MarkerSize && rect->height < MarkerSize) {
      return Overlap(Grown(r, Stroked(rect->style) ? rect->style.width / 2 : 0), box);
    }
    // Large or unfilled rectangles are tested by their four edges only, so a box well inside one
    // is free.
    if (!Stroked(rect->style)) return false;
    const Box grown = Grown(box, rect->style.width / 2);
    const svg::Point corners[] = {
        {r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
    for (int k = 0; k < 4; ++k) {
      if (SegmentTouches(corners[k], corners[(k + 1) % 4], grown)) return true;
    }
    return false;
  }
  // Texts end here as no ink; Clear tests their boxes itself.
  return false;
}

}  // namespace

bool Clear(const std::vector<svg::Shape>& shapes, const std::vector<Box>* reserved,
           const Box& box) {
  // Newest first, so that the walk can stop at a covering background before it meets what that
  // background hides. Texts drawn over the background are met earlier and still count.
  for (auto shape = shapes.rbegin(); shape != shapes.rend(); ++shape) {
    if (const auto* text = std::get_if<svg::Text>(&*shape)) {
      if (Overlap(TextBox(*text), box)) return false;
      continue;
    }
    if (const auto* rect = std::get_if<svg::Rect>(&*shape)) {
      // An opaque background over the whole box hides what is beneath.
      if (rect->style.fill != "none" && rect->corner.x <= box.left && rect->corner.y <= box.top &&
          rect->corner.x + rect->width >= box.right &&
          rect->corner.y + rect->height >= box.bottom && !Touches(*shape, box)) {
        // Leaves the loop instead of returning, because reserved rooms apply whatever is painted
        // beneath. A background whose rim touches the box does not get here and is refused by the
        // test below.
        break;
      }
    }
    if (Touches(*shape, box)) return false;
  }
  if (reserved != nullptr) {
    for (const Box& room : *reserved) {
      if (Overlap(room, box)) return false;
    }
  }
  return true;
}

// The width comes from the count of display columns: five columns at size 10 give 31 px, or 34 in
// bold. The anchor then decides whether the box runs right from the text's x, is centred on it or
// ends there.
Box TextBox(const svg::Text& text) {
  const double width =
      static_cast<double>(DisplayWidth(text.text)) * text.size * (text.bold ? 0.68 : 0.62);
  const double left = text.anchor == svg::Anchor::Start    ? text.at.x
                      : text.anchor == svg::Anchor::Middle ? text.at.x - width / 2
                                                           : text.at.x - width;
  return {left, text.at.y - 0.8 * text.size, left + width, text.at.y + 0.25 * text.size};
}

// Boxes that merely share an edge overlap, so a label needs a real gap.
bool Overlap(const Box& a, const Box& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

void Drawing::Mark(svg::Point p, Vec along, const Look& look, double size) const {
  switch (look.marker) {
    case Marker::Bar: {
      // The path's direction turned a quarter circle. It must be a unit vector for the bar to have
      // its full length; a zero vector shrinks the bar to a point.
      const Vec across{-along.y, along.x};
      Line(Offset(p, across, -size), Offset(p, across, size), {look.colour, 1.4, "", "none"});
      break;
    }
    case Marker::Dot:
      shapes.emplace_back(svg::Circle{p, size * 0.7, {look.colour, 1, "", look.colour}});
      break;
    // The white fill hides the path under the square, and also makes the square a filled marker
    // that labels avoid as a whole.
    case Marker::Square:
      shapes.emplace_back(svg::Rect{{p.x - size * 0.6, p.y - size * 0.6},
                                    size * 1.2,
                                    size * 1.2,
                                    {look.colour, 1.4, "", "white"}});
      break;
  }
}
void Drawing::PathLine(const Projection& projection, const Path& path, const Look& look,
                       const Box& box) const {
  // Each piece is wholly above or wholly below the horizon, so one dash style serves all of it.
  // Clipping comes after projection because the box is in canvas px, and may leave several parts
  // where the path leaves the box and returns.
  for (const Piece& piece : SplitAtHorizon(path.points)) {
    std::vector<svg::Point> line;
    for (const PathPoint& p : piece.points) line.push_back(projection(p.x, p.y));
    for (std::vector<svg::Point>& part : ClipToBox(line, box)) {
      shapes.emplace_back(svg::Polyline{
          std::move(part), {look.colour, look.width, piece.sunUp ? "" : BelowHorizonDash, "none"}});
    }
  }
}
void Drawing::Sample(svg::Point p, const Look& look, bool dashed) const {
  Line(p, {p.x + 30, p.y}, {look.colour, look.width, dashed ? BelowHorizonDash : "", "none"});
  // The direction is the horizontal of the sample line, so a bar stands upright across its middle.
  Mark({p.x + 15, p.y}, {1, 0}, look, 4.5);
}

std::vector<svg::Point> PlacesAround(svg::Point p, Vec direction, double distance) {
  std::vector<svg::Point> places;
  // The nearest ring is tried in every direction before a farther one: for a distance of 10 the
  // rings lie at 10, 18 and 28 px, with 19 tries each.
  for (const double farther : {0.0, 8.0, 18.0}) {
    for (int k = 0; k <= 9; ++k) {
      for (const int sign : {1, -1}) {
        // An unturned direction has no second side, so it is tried once.
        if (k == 0 && sign < 0) continue;
        const double turn = sign * k * 20 * ERFA_DD2R;
        const Vec d{direction.x * std::cos(turn) - direction.y * std::sin(turn),
                    direction.x * std::sin(turn) + direction.y * std::cos(turn)};
        places.push_back(Offset(p, d, distance + farther));
      }
    }
  }
  return places;
}

// The angles are stored in radians with south and west negative; the sign becomes a letter: a
// latitude of -0.591 reads 33.862° S. Zero reads as N or E, and a height of exactly 0 is left out.
std::string SiteText(const Site& site) {
  const double lat = site.latitude * ERFA_DR2D;
  const double lon = site.longitude * ERFA_DR2D;
  std::string text = Fixed(std::fabs(lat), 3) + "\u00b0 " + (lat < 0 ? "S" : "N") + ", " +
                     Fixed(std::fabs(lon), 3) + "\u00b0 " + (lon < 0 ? "W" : "E");
  if (site.height != 0) text += ", " + Fixed(site.height, 0) + " m";
  return text;
}

std::string Grouped(double value, int decimals) {
  char text[64];
  // Rounding comes before grouping, so a carry into a new digit is grouped correctly: 999.996 with
  // two decimals gives 1,000.00.
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  const std::string digits = text;
  const std::size_t start = digits[0] == '-' ? 1 : 0;
  // Without decimals there is no point to find, so the end of the text serves and the final substr
  // adds nothing.
  const std::size_t point = std::min(digits.find('.'), digits.size());
  std::string grouped = digits.substr(0, start);
  for (std::size_t i = start; i < point; ++i) {
    // A comma goes where a multiple of three digits remains before the point. The first digit is
    // excepted, or -123456 would become -,123,456.
    if (i > start && (point - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped + digits.substr(point);
}

namespace {

// The zone must be set, since it is dereferenced unchecked; every caller tests it first.
LocalTime LocalOf(const Clock& clock, double seconds) {
  const double ut =
      static_cast<double>(DaysFromGregorian({clock.date.year, clock.date.month, clock.date.day})) *
          SecondsPerDay +
      seconds;
  // Local apparent time: with the equation of time of the instant itself.
  double equationOfTime = 0;
  if (clock.zone->apparent) {
    // Where no instant can be formed, the equation of time stays 0 and the apparent clock falls
    // back to mean time.
    if (const std::optional<Instant> at = InstantAt(clock.date, seconds)) {
      equationOfTime = EquationOfTime(*at);
    }
  }
  return LocalTimeAt(*clock.zone, ut, clock.longitude, equationOfTime);
}

}  // namespace

// The sum is not wrapped at midnight: 82800 s (23:00 UT) at an offset of 36000 s gives 118800 s,
// which is 09:00 on the next day.
double Clock::Shown(double seconds) const {
  return zone ? seconds + static_cast<double>(LocalOf(*this, seconds).offset) : seconds;
}
std::string Clock::Text(double seconds) const {
  return ClockMinutesText(Shown(seconds));
}
std::string Clock::Name(double seconds) const {
  if (!zone) return "UT";
  // One lookup supplies both the abbreviation and the offset, so they belong to the same instant
  // even near a change of the zone's time.
  const LocalTime local = LocalOf(*this, seconds);
  return local.abbreviation + " (" + OffsetText(local.offset, true) + ")";
}
std::string Clock::Abbreviation(double seconds) const {
  return zone ? LocalOf(*this, seconds).abbreviation : "UT";
}

}  // namespace quorvel::sky::figures
