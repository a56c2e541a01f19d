#include "sky/figures/map_figure.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

#include "sky/figures/drawing.hpp"
#include "sky/maps/coastlines.hpp"

namespace quorvel::sky::figures {

namespace {

constexpr double Width = 1200;  // px, the whole picture
constexpr double Margin = 20;   // px either side of the map
constexpr double MapTop = 78;   // px, below the title
constexpr double LegendHeight = 150;
constexpr double Flatness = 0.3;   // px a projected edge may stray from its chord
constexpr double LongestStep = 2;  // degrees along a line between projected points

const char* const RomanContacts[] = {"I", "II", "III", "IV"};

// Shading of what each place sees: grey levels for the screen and paper,
// hatching where a grey alone would not tell two apart.
constexpr const char* WholeGrey = "#9c9c9c";
constexpr const char* PartGrey = "#dadada";
constexpr const char* HatchColour = "#505050";

struct ContactLook {
  const char* colour;
  double width;
  const char* dash;
};
constexpr ContactLook ContactLooks[] = {{"black", 1.4, ""},
                                        {"#1f4e9c", 1.4, "7 3"},
                                        {"#1f4e9c", 1.6, "1.5 2.5"},
                                        {"black", 1.4, "10 3 2 3"}};

// From the projection's plane to the canvas: scaled to the map's width,
// north up.
struct Frame {
  double left = 0;
  double top = 0;
  double scale = 1;
  double west = 0;  // the plane's extent
  double north = 0;
  double width = 0;  // px of the map
  double height = 0;

  svg::Point Of(const std::array<double, 2>& p) const {
    return {left + (p[0] - west) * scale, top + (north - p[1]) * scale};
  }
};

struct Projector {
  const MapProjection& projection;
  Frame frame;
  double central = 0;  // degrees of longitude

  // Longitudes are taken within the map's span, a hair inside its edges,
  // where a projection could otherwise put the edge on either side.
  std::optional<svg::Point> At(maps::LonLat p) const {
    constexpr double Inside = 180 - 1e-7;
    p.longitude = std::clamp(p.longitude, central - Inside, central + Inside);
    const std::optional<std::array<double, 2>> xy = projection(p);
    if (!xy || !std::isfinite((*xy)[0]) || !std::isfinite((*xy)[1])) return std::nullopt;
    return frame.Of(*xy);
  }

  // The line from a to b on the globe (degrees interpolated linearly), as
  // projected points: halved until each piece is straight to Flatness px.
  void Edge(maps::LonLat a, maps::LonLat b, svg::Point pa, svg::Point pb, int depth,
            std::vector<svg::Point>& out) const {
    const maps::LonLat m{(a.longitude + b.longitude) / 2, (a.latitude + b.latitude) / 2};
    const std::optional<svg::Point> pm = At(m);
    if (!pm) return;
    const double dx = pb.x - pa.x;
    const double dy = pb.y - pa.y;
    const double length = std::hypot(dx, dy);
    const double off = length > 0 ? std::fabs((pm->x - pa.x) * dy - (pm->y - pa.y) * dx) / length
                                  : std::hypot(pm->x - pa.x, pm->y - pa.y);
    if (depth < 8 && off > Flatness) {
      Edge(a, m, pa, *pm, depth + 1, out);
      out.push_back(*pm);
      Edge(m, b, *pm, pb, depth + 1, out);
    }
  }

  // A line of places as polylines, broken where the projection has no point
  // or jumps across the map's edge.
  std::vector<std::vector<svg::Point>> Line(const std::vector<maps::LonLat>& line) const {
    std::vector<std::vector<svg::Point>> parts;
    std::vector<svg::Point> current;
    const auto cut = [&] {
      if (current.size() > 1) parts.push_back(std::move(current));
      current.clear();
    };
    const auto visit = [&](maps::LonLat q) {
      const std::optional<svg::Point> at = At(q);
      if (!at) {
        cut();
        return;
      }
      if (!current.empty() &&
          std::hypot(at->x - current.back().x, at->y - current.back().y) > frame.width / 4) {
        cut();
      }
      current.push_back(*at);
    };
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (i > 0) {
        const maps::LonLat a = line[i - 1];
        const maps::LonLat b = line[i];
        const int pieces = static_cast<int>(std::ceil(
            std::max(std::fabs(b.longitude - a.longitude), std::fabs(b.latitude - a.latitude)) /
            LongestStep));
        for (int k = 1; k < pieces; ++k) {
          const double s = static_cast<double>(k) / pieces;
          visit({a.longitude + s * (b.longitude - a.longitude),
                 a.latitude + s * (b.latitude - a.latitude)});
        }
      }
      visit(line[i]);
    }
    cut();
    return parts;
  }

  // A ring of places (parallels and meridians between them) as a closed
  // outline, its straight stretches as single segments.
  std::vector<svg::Point> Outline(const std::vector<maps::LonLat>& corners) const {
    std::vector<svg::Point> out;
    for (std::size_t c = 0; c < corners.size(); ++c) {
      const maps::LonLat a = corners[c];
      const maps::LonLat b = corners[(c + 1) % corners.size()];
      const std::optional<svg::Point> pa = At(a);
      const std::optional<svg::Point> pb = At(b);
      if (!pa || !pb) return {};
      out.push_back(*pa);
      // Long parallels in steps, so that halving finds their curve.
      const int pieces = std::max(1, static_cast<int>(std::fabs(b.longitude - a.longitude) / 30));
      svg::Point from = *pa;
      maps::LonLat fromLonLat = a;
      for (int k = 1; k <= pieces; ++k) {
        const double s = static_cast<double>(k) / pieces;
        const maps::LonLat to{a.longitude + s * (b.longitude - a.longitude),
                              a.latitude + s * (b.latitude - a.latitude)};
        const std::optional<svg::Point> pt = At(to);
        if (!pt) return {};
        Edge(fromLonLat, to, from, *pt, 0, out);
        if (k < pieces) out.push_back(*pt);
        from = *pt;
        fromLonLat = to;
      }
    }
    std::vector<svg::Point> kept;
    for (std::size_t k = 0; k < out.size(); ++k) {
      const svg::Point& q = out[k];
      if (!kept.empty() && k + 1 < out.size()) {
        const svg::Point& a = kept.back();
        const svg::Point& b = out[k + 1];
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double length = std::hypot(dx, dy);
        const double along = (q.x - a.x) * dx + (q.y - a.y) * dy;
        if (length > 0 && std::fabs((q.x - a.x) * dy - (q.y - a.y) * dx) / length < 0.05 &&
            along >= 0 && along <= length * length) {
          continue;
        }
      }
      kept.push_back(q);
    }
    return kept;
  }
};

// The plane's extent of the whole globe, from places every two degrees.
Frame FrameOf(const MapProjection& projection, double central) {
  double west = std::numeric_limits<double>::infinity();
  double east = -west;
  double south = west;
  double north = -west;
  for (int row = 0; row <= 90; ++row) {
    const double lat = -90 + 2.0 * row;
    for (int column = 0; column <= 180; ++column) {
      const double lon = central - 180 + 2.0 * column;
      const double inside = std::clamp(lon, central - 180 + 1e-7, central + 180 - 1e-7);
      const std::optional<std::array<double, 2>> p = projection({inside, lat});
      if (!p || !std::isfinite((*p)[0]) || !std::isfinite((*p)[1])) continue;
      west = std::min(west, (*p)[0]);
      east = std::max(east, (*p)[0]);
      south = std::min(south, (*p)[1]);
      north = std::max(north, (*p)[1]);
    }
  }
  Frame f;
  if (!(west < east) || !(south < north)) return f;
  f.width = Width - 2 * Margin;
  f.scale = f.width / (east - west);
  f.height = std::min((north - south) * f.scale, 1.2 * f.width);
  f.scale = std::min(f.scale, f.height / (north - south));
  f.width = (east - west) * f.scale;
  f.left = (Width - f.width) / 2;
  f.top = MapTop;
  f.west = west;
  f.north = north;
  return f;
}

std::string LeverageText(double value) {
  const double rounded = std::round(value * 10) / 10;
  std::string text = Grouped(std::fabs(rounded), rounded == std::round(rounded) ? 0 : 1);
  if (rounded > 0) return "+" + text;
  if (rounded < 0) return "\u2212" + text;
  return text;
}

// The map's rule for labels: each on a white ground over whatever lies
// beneath (coastlines, shading, lines), in a room 2 px wider either side and
// 1 px taller than its text, where that room lies within bounds and covers no
// room taken before it (the names of the sites, the Sun overhead, other
// labels).
struct MapLabels {
  std::vector<svg::Shape>& shapes;
  std::vector<Box> taken;

  static Box RoomOf(const svg::Text& text) {
    const Box box = TextBox(text);
    return {box.left - 2, box.top - 1, box.right + 2, box.bottom + 1};
  }
  // Whether the text's room is free and within the bounds.
  [[nodiscard]] bool Free(const svg::Text& text, const Box& bounds) const {
    const Box room = RoomOf(text);
    return room.left >= bounds.left && room.right <= bounds.right && room.top >= bounds.top &&
           room.bottom <= bounds.bottom &&
           std::none_of(taken.begin(), taken.end(),
                        [&](const Box& other) { return Overlap(other, room); });
  }
  // The text drawn on its ground, its room taken.
  void Put(svg::Text text) {
    const Box room = RoomOf(text);
    taken.push_back(room);
    shapes.emplace_back(svg::Rect{{room.left, room.top},
                                  room.right - room.left,
                                  room.bottom - room.top,
                                  {"none", 0, "", "white"}});
    shapes.emplace_back(std::move(text));
  }
  // The first of the texts that is Free, drawn; whether there was one.
  bool PutFirstFree(const std::vector<svg::Text>& texts, const Box& bounds) {
    for (const svg::Text& text : texts) {
      if (Free(text, bounds)) {
        Put(text);
        return true;
      }
    }
    return false;
  }
};

// The label of a line at its middle point, or failing that nearer an end.
void LabelLine(MapLabels& labels, const std::vector<svg::Point>& line, const std::string& text,
               const Box& within) {
  if (line.size() < 2) return;
  std::vector<svg::Text> places;
  for (const double share : {0.5, 0.3, 0.7, 0.15, 0.85}) {
    const svg::Point at =
        line[static_cast<std::size_t>(share * static_cast<double>(line.size() - 1))];
    places.push_back({{at.x, at.y + 4}, text, 11, svg::Anchor::Middle});
  }
  labels.PutFirstFree(places, within);
}

void Swatch(std::vector<svg::Shape>& shapes, svg::Point at, const std::string& fill,
            const std::string& overlay, const std::string& text) {
  shapes.emplace_back(svg::Rect{at, 26, 14, {"black", 0.8, "", fill}});
  if (!overlay.empty()) shapes.emplace_back(svg::Rect{at, 26, 14, {"black", 0.8, "", overlay}});
  shapes.emplace_back(svg::Text{{at.x + 34, at.y + 11}, text, 12});
}

// A time of the map's lines, seconds after 0 h UT of the transit's first
// day, as "22:10" (the next day's hours from 0 again).
std::string MapClock(double seconds) {
  const long minutes = std::lround(seconds / 60);
  const long day = ((minutes % 1440) + 1440) % 1440;
  const long h = day / 60;
  const long m = day % 60;
  return std::string{static_cast<char>('0' + h / 10), static_cast<char>('0' + h % 10), ':',
                     static_cast<char>('0' + m / 10), static_cast<char>('0' + m % 10)};
}

}  // namespace

svg::Scene MapFigure(const maps::TransitMap& map, const MapProjection& projection,
                     const MapNotes& notes) {
  svg::Scene scene;
  const Projector p{projection, FrameOf(projection, notes.centralLongitude),
                    notes.centralLongitude};
  const Frame& f = p.frame;
  scene.width = Width;
  scene.height = MapTop + f.height + LegendHeight;
  scene.title = notes.title;
  scene.hatches = {{"ingress", 45, 7, 0.8, HatchColour}, {"egress", -45, 7, 0.8, HatchColour}};
  std::vector<svg::Shape>& shapes = scene.shapes;
  shapes.emplace_back(svg::Rect{{0, 0}, scene.width, scene.height, {"none", 0, "", "white"}});

  // What each place sees: the runs of one sight stacked band on band into
  // one outline while each overlaps the one below.
  struct Stack {
    maps::Sight sight = maps::Sight::None;
    std::vector<const maps::SightRun*> runs;
  };
  std::vector<Stack> stacks;
  std::vector<std::size_t> open;
  std::vector<std::size_t> next;
  double band = -1000;
  for (const maps::SightRun& run : map.runs) {
    if (run.south != band) {
      open = std::move(next);
      next.clear();
      band = run.south;
    }
    if (run.sight == maps::Sight::None) continue;
    std::size_t joined = stacks.size();
    for (const std::size_t s : open) {
      const maps::SightRun& last = *stacks[s].runs.back();
      if (stacks[s].sight == run.sight && last.south < run.south && last.west < run.east &&
          run.west < last.east) {
        joined = s;
        break;
      }
    }
    if (joined == stacks.size()) {
      stacks.push_back({run.sight, {}});
    } else {
      open.erase(std::find(open.begin(), open.end(), joined));
    }
    stacks[joined].runs.push_back(&run);
    next.push_back(joined);
  }
  for (const Stack& stack : stacks) {
    std::vector<maps::LonLat> ring;
    for (const maps::SightRun* r : stack.runs) {
      ring.push_back({r->west, r->south});
      ring.push_back({r->west, r->north});
    }
    for (auto r = stack.runs.rbegin(); r != stack.runs.rend(); ++r) {
      ring.push_back({(*r)->east, (*r)->north});
      ring.push_back({(*r)->east, (*r)->south});
    }
    std::vector<svg::Point> outline = p.Outline(ring);
    if (outline.size() < 3) continue;
    const char* grey = stack.sight == maps::Sight::Whole ? WholeGrey : PartGrey;
    shapes.emplace_back(svg::Polyline{outline, {grey, 0.6, "", grey}});
    if (stack.sight == maps::Sight::IngressOnly || stack.sight == maps::Sight::BothEnds) {
      shapes.emplace_back(svg::Polyline{outline, {"none", 0, "", "url(#ingress)"}});
    }
    if (stack.sight == maps::Sight::EgressOnly || stack.sight == maps::Sight::BothEnds) {
      shapes.emplace_back(svg::Polyline{outline, {"none", 0, "", "url(#egress)"}});
    }
  }

  // Parallels and meridians every 30 degrees, the coasts, the map's edge.
  const double c = notes.centralLongitude;
  const svg::Style graticule{"#8a8a8a", 0.4, "", "none"};
  for (int parallel = -2; parallel <= 2; ++parallel) {
    const double lat = 30.0 * parallel;
    for (auto& part : p.Line({{c - 180, lat}, {c + 180, lat}})) {
      shapes.emplace_back(svg::Polyline{std::move(part), graticule});
    }
  }
  for (int meridian = 0; meridian < 11; ++meridian) {
    const double lon = c - 150 + 30.0 * meridian;
    for (auto& part : p.Line({{lon, -90}, {lon, 90}})) {
      shapes.emplace_back(svg::Polyline{std::move(part), graticule});
    }
  }
  const svg::Style coast{"black", 0.7, "", "none"};
  for (const std::vector<maps::LonLat>& line : maps::Coastlines()) {
    std::vector<maps::LonLat> wrapped;
    wrapped.reserve(line.size());
    // Into the map's span, the coast broken where it crosses the edge.
    for (const maps::LonLat& q : line) {
      double lon = std::remainder(q.longitude - c, 360.0) + c;
      if (!wrapped.empty() && std::fabs(lon - wrapped.back().longitude) > 180) {
        for (auto& part : p.Line(wrapped))
          shapes.emplace_back(svg::Polyline{std::move(part), coast});
        wrapped.clear();
      }
      wrapped.push_back({lon, q.latitude});
    }
    for (auto& part : p.Line(wrapped)) shapes.emplace_back(svg::Polyline{std::move(part), coast});
  }
  const double edge = 1e-7;
  for (auto& part : p.Line({{c - 180 + edge, -90},
                            {c - 180 + edge, 90},
                            {c + 180 - edge, 90},
                            {c + 180 - edge, -90},
                            {c - 180 + edge, -90}})) {
    shapes.emplace_back(svg::Polyline{std::move(part), {"black", 1, "", "none"}});
  }

  // The lines, then their labels over them all.
  std::vector<std::pair<std::vector<svg::Point>, std::string>> lineLabels;
  for (const maps::MapLine& line : map.lines) {
    const ContactLook look =
        notes.leverage == maps::Leverage::None
            ? ContactLooks[line.contact]
            : (line.value < 0 ? ContactLook{"black", 1.2, "6 3"}
                              : ContactLook{"black", line.value == 0 ? 2.2 : 1.2, ""});
    for (auto& part : p.Line(line.points)) {
      const std::string text =
          notes.leverage == maps::Leverage::None
              ? std::string(RomanContacts[line.contact]) + " " + MapClock(line.value)
              : LeverageText(line.value);
      lineLabels.emplace_back(part, text);
      shapes.emplace_back(
          svg::Polyline{std::move(part), {look.colour, look.width, look.dash, "none"}});
    }
  }
  MapLabels labels{shapes, {}};
  const Box within{f.left, f.top, f.left + f.width, f.top + f.height};

  // The sites and the Sun overhead, whose marks and names go before the
  // lines' labels.
  for (std::size_t e = 0; e < 2; ++e) {
    const std::optional<svg::Point> at = p.At(map.subsolar[e]);
    if (!at) continue;
    shapes.emplace_back(svg::Circle{*at, 7, {"black", 1.5, "", "white"}});
    shapes.emplace_back(svg::Circle{*at, 2, {"none", 0, "", "black"}});
    svg::Text t{{at->x, at->y - 11},
                std::string("Sun overhead at ") + (e == 0 ? "I" : "IV"),
                11,
                svg::Anchor::Middle,
                "black",
                true};
    const Box box = TextBox(t);
    // Kept inside the map near its edges.
    t.at.x +=
        std::max(0.0, within.left + 2 - box.left) - std::max(0.0, box.right + 2 - within.right);
    labels.taken.push_back({at->x - 8, at->y - 8, at->x + 8, at->y + 8});
    labels.Put(std::move(t));
  }
  // A site's name may reach above or below the map, not beyond its sides.
  const Box sides{within.left, -std::numeric_limits<double>::infinity(), within.right,
                  std::numeric_limits<double>::infinity()};
  for (const MapSite& site : notes.sites) {
    maps::LonLat where = site.at;
    where.longitude = std::remainder(where.longitude - c, 360.0) + c;
    const std::optional<svg::Point> at = p.At(where);
    if (!at) continue;
    shapes.emplace_back(svg::Rect{{at->x - 4, at->y - 4}, 8, 8, {"white", 1.2, "", "black"}});
    // Its name to the right, left, above or below, where it covers nothing
    // drawn before it (the right when every side does); then its mark taken.
    const std::vector<svg::Text> places = {
        {{at->x + 8, at->y + 4}, site.name, 12, svg::Anchor::Start, "black", true},
        {{at->x - 8, at->y + 4}, site.name, 12, svg::Anchor::End, "black", true},
        {{at->x, at->y - 9}, site.name, 12, svg::Anchor::Middle, "black", true},
        {{at->x, at->y + 18}, site.name, 12, svg::Anchor::Middle, "black", true}};
    if (!labels.PutFirstFree(places, sides)) labels.Put(places.front());
    labels.taken.push_back({at->x - 5, at->y - 5, at->x + 5, at->y + 5});
  }
  for (const auto& [line, text] : lineLabels) LabelLine(labels, line, text, within);

  // Title and legend.
  shapes.emplace_back(
      svg::Text{{Width / 2, 32}, notes.title, 22, svg::Anchor::Middle, "black", true});
  std::string subtitle;
  if (notes.leverage == maps::Leverage::None) {
    subtitle =
        "Where the transit is seen, and lines where each contact happens at the same time (UT, "
        "every " +
        Grouped(map.levelStep / 60, 0) + " min)";
  } else if (notes.leverage == maps::Leverage::Delisle) {
    subtitle = std::string("Delisle's map: seconds contact ") + RomanContacts[notes.contact] +
               " moves per arcsecond of solar parallax (lines every " +
               Grouped(map.levelStep, map.levelStep < 1 ? 1 : 0) + " s/\u2033)";
  } else {
    subtitle =
        "Halley's map: seconds the duration II\u2013III changes per arcsecond of solar "
        "parallax (lines every " +
        Grouped(map.levelStep, map.levelStep < 1 ? 1 : 0) + " s/\u2033)";
  }
  shapes.emplace_back(svg::Text{{Width / 2, 56}, subtitle, 14, svg::Anchor::Middle});

  const double top = MapTop + f.height + 18;
  Swatch(shapes, {Margin, top}, WholeGrey, "", "whole transit seen (the Sun up from I to IV)");
  Swatch(shapes, {Margin, top + 22}, PartGrey, "url(#ingress)", "ingress only (I seen, not IV)");
  Swatch(shapes, {Margin, top + 44}, PartGrey, "url(#egress)", "egress only (IV seen, not I)");
  Swatch(shapes, {Margin, top + 66}, PartGrey, "url(#ingress)",
         "I and IV seen, the Sun setting between");
  shapes.emplace_back(svg::Rect{{Margin, top + 66}, 26, 14, {"none", 0, "", "url(#egress)"}});
  Swatch(shapes, {Margin, top + 88}, "white", "", "none of it seen");
  const double x = Margin + 420;
  if (notes.leverage == maps::Leverage::None) {
    for (std::size_t k = 0; k < 4; ++k) {
      const double y = top + 7 + 22 * static_cast<double>(k);
      const ContactLook& look = ContactLooks[k];
      shapes.emplace_back(
          svg::Polyline{{{x, y}, {x + 40, y}}, {look.colour, look.width, look.dash, "none"}});
      shapes.emplace_back(svg::Text{{x + 48, y + 4},
                                    std::string("contact ") + RomanContacts[k] +
                                        (k == 0   ? ", outer, ingress"
                                         : k == 1 ? ", inner, ingress"
                                         : k == 2 ? ", inner, egress"
                                                  : ", outer, egress"),
                                    12});
    }
  } else {
    shapes.emplace_back(
        svg::Polyline{{{x, top + 7}, {x + 40, top + 7}}, {"black", 1.2, "", "none"}});
    shapes.emplace_back(svg::Text{{x + 48, top + 11}, "later (longer) with a larger parallax", 12});
    shapes.emplace_back(
        svg::Polyline{{{x, top + 29}, {x + 40, top + 29}}, {"black", 1.2, "6 3", "none"}});
    shapes.emplace_back(
        svg::Text{{x + 48, top + 33}, "earlier (shorter) with a larger parallax", 12});
    shapes.emplace_back(
        svg::Polyline{{{x, top + 51}, {x + 40, top + 51}}, {"black", 2.2, "", "none"}});
    shapes.emplace_back(svg::Text{{x + 48, top + 55}, "no leverage", 12});
  }
  const double xs = Margin + 800;
  shapes.emplace_back(svg::Circle{{xs + 8, top + 7}, 7, {"black", 1.5, "", "white"}});
  shapes.emplace_back(svg::Circle{{xs + 8, top + 7}, 2, {"none", 0, "", "black"}});
  shapes.emplace_back(svg::Text{{xs + 24, top + 11}, "the Sun overhead at geocentric I, IV", 12});
  if (!notes.sites.empty()) {
    shapes.emplace_back(svg::Rect{{xs + 4, top + 25}, 8, 8, {"white", 1.2, "", "black"}});
    shapes.emplace_back(svg::Text{{xs + 24, top + 33}, "a site asked for", 12});
  }
  shapes.emplace_back(svg::Text{{Width - Margin, scene.height - 12},
                                "Land: Natural Earth (public domain). Projection: PROJ, " +
                                    notes.projection + ". The Sun's centre, no refraction.",
                                11,
                                svg::Anchor::End,
                                "#333333"});
  return scene;
}

}  // namespace quorvel::sky::figures
