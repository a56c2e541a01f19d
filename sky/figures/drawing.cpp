#include "sky/figures/drawing.hpp"

#include <cmath>
#include <cstdio>
#include <utility>
#include <variant>

#include <erfam.h>

namespace quorvel::sky::figures {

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

svg::Point Offset(svg::Point p, Vec direction, double distance) {
  return {p.x + direction.x * distance, p.y + direction.y * distance};
}

void Drawing::Line(svg::Point a, svg::Point b, const svg::Style& style) const {
  shapes.emplace_back(svg::Polyline{{a, b}, style});
}
void Drawing::Label(svg::Point at, std::string text, double size, svg::Anchor anchor,
                    bool bold) const {
  // `at` is the text's middle height, not its baseline.
  shapes.emplace_back(
      svg::Text{{at.x, at.y + size * 0.35}, std::move(text), size, anchor, "black", bold});
}
bool Drawing::LabelIfFree(svg::Point at, std::string text, double size, svg::Anchor anchor,
                          const Box& within) const {
  const svg::Text candidate{{at.x, at.y + size * 0.35}, text, size, anchor, "black", false};
  const Box inked = TextBox(candidate);
  // Two pixels clear all round, so that labels never touch.
  const Box box{inked.left - 2, inked.top - 2, inked.right + 2, inked.bottom + 2};
  if (box.left < within.left || box.right > within.right || box.top < within.top ||
      box.bottom > within.bottom) {
    return false;
  }
  for (const svg::Shape& shape : shapes) {
    const auto* drawn = std::get_if<svg::Text>(&shape);
    if (drawn != nullptr && Overlap(TextBox(*drawn), box)) return false;
  }
  if (reserved != nullptr) {
    for (const Box& room : *reserved) {
      if (Overlap(room, box)) return false;
    }
  }
  Label(at, std::move(text), size, anchor);
  return true;
}

Box TextBox(const svg::Text& text) {
  std::size_t letters = 0;
  for (const char c : text.text) letters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  const double width = static_cast<double>(letters) * text.size * (text.bold ? 0.68 : 0.62);
  const double left = text.anchor == svg::Anchor::Start    ? text.at.x
                      : text.anchor == svg::Anchor::Middle ? text.at.x - width / 2
                                                           : text.at.x - width;
  return {left, text.at.y - 0.8 * text.size, left + width, text.at.y + 0.25 * text.size};
}

bool Overlap(const Box& a, const Box& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

void Drawing::Mark(svg::Point p, Vec along, const Look& look, double size) const {
  switch (look.marker) {
    case Marker::Bar: {
      const Vec across{-along.y, along.x};
      Line(Offset(p, across, -size), Offset(p, across, size), {look.colour, 1.4, "", "none"});
      break;
    }
    case Marker::Dot:
      shapes.emplace_back(svg::Circle{p, size * 0.7, {look.colour, 1, "", look.colour}});
      break;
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
  Mark({p.x + 15, p.y}, {1, 0}, look, 4.5);
}

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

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
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  const std::string digits = text;
  const std::size_t start = digits[0] == '-' ? 1 : 0;
  const std::size_t point = std::min(digits.find('.'), digits.size());
  std::string grouped = digits.substr(0, start);
  for (std::size_t i = start; i < point; ++i) {
    if (i > start && (point - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped + digits.substr(point);
}

std::string ClockText(double seconds) {
  constexpr long MinutesPerDay = 1440;
  long minutes = std::lround(seconds / 60.0) % MinutesPerDay;
  if (minutes < 0) minutes += MinutesPerDay;
  char text[8];
  std::snprintf(text, sizeof text, "%02ld:%02ld", minutes / 60 % 100, minutes % 60);
  return text;
}

}  // namespace quorvel::sky::figures
