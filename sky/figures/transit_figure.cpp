#include "sky/figures/transit_figure.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>
#include <utility>

#include "sky/text/text.hpp"
#include "sky/text/time_text.hpp"

#include <erfam.h>

namespace quorvel::sky::figures {

namespace {

constexpr double MinuteSeconds = 60;
constexpr double TickSeconds = 1800;  // the ticks along the paths: every 30 minutes
constexpr const char* SunFill = "#fdf3c4";

// The canvas direction of a path's motion at point i.
Vec CanvasDirection(const Projection& projection, const std::vector<PathPoint>& points,
                    std::size_t i) {
  const PathPoint& a = points[i > 0 ? i - 1 : i];
  const PathPoint& b = points[i + 1 < points.size() ? i + 1 : i];
  const svg::Point pa = projection(a.x, a.y);
  const svg::Point pb = projection(b.x, b.y);
  return Unit(pb.x - pa.x, pb.y - pa.y);
}

constexpr const char* Roman[] = {"", "I", "II", "III", "IV"};

// The clock of the figure's times: the notes' zone (mean time at site 1's
// longitude before it had standard time), or UT.
Clock ClockOf(const Transit& transit, const FigureNotes& notes) {
  return {transit.date, notes.zone, transit.site1.longitude * ERFA_DR2D};
}

std::string SiteName(const FigureNotes& notes, int site) {
  const std::string& name = site == 1 ? notes.site1Name : notes.site2Name;
  return name.empty() ? "site " + std::to_string(site) : name;
}

// Room kept clear around a measured position (its marker and sigma circle).
void ReserveMeasured(std::vector<Box>& reserved, const std::vector<Measured>& measured,
                     const Projection& projection) {
  for (const Measured& m : measured) {
    const double r = std::max(7.0, m.sigma ? *m.sigma * projection.scale + 2 : 0.0);
    for (const svg::Point p : {projection(m.x1, m.y1), projection(m.x2, m.y2)}) {
      reserved.push_back({p.x - r, p.y - r, p.x + r, p.y + r});
    }
  }
}

void DrawSun(const Drawing& d, const Layout& layout) {
  const svg::Point c = layout.sunCentre;
  const double r = layout.sunRadius;
  d.shapes.emplace_back(svg::Circle{c, r, {"black", 1.5, "", SunFill}});
  // The axes of the disc coordinates, faint.
  const svg::Style axis{AxisColour, 0.6, "", "none"};
  d.Line({c.x - r, c.y}, {c.x + r, c.y}, axis);
  d.Line({c.x, c.y - r}, {c.x, c.y + r}, axis);
}

// The disc's north, south, east and west points named outside the limb, or
// moved out or along it where a contact or a path lies.
void LabelCompass(const Drawing& d, const Layout& layout, const Box& canvas) {
  const svg::Point c = layout.sunCentre;
  const double r = layout.sunRadius;
  const std::pair<Vec, const char*> points[] = {
      {{0, -1}, "N"}, {{0, 1}, "S"}, {{-1, 0}, "E"}, {{1, 0}, "W"}};
  for (const auto& [out, name] : points) {
    std::vector<svg::Point> places;
    for (const double farther : {18.0, 30.0, 44.0}) {
      for (const double along : {0.0, 24.0, -24.0, 48.0, -48.0}) {
        places.push_back({c.x + out.x * (r + farther) - out.y * along,
                          c.y + out.y * (r + farther) + out.x * along});
      }
    }
    d.LabelAtFirstFree(places, name, 16, svg::Anchor::Middle, canvas, true);
  }
}

void DrawContacts(const Drawing& d, const Transit& transit, const Projection& projection) {
  for (const ContactPoint& contact : transit.geocentre.contacts) {
    d.shapes.emplace_back(svg::Circle{projection(contact.at.x, contact.at.y),
                                      transit.venusRadius * projection.scale,
                                      {"black", 1.2, "", "#d4d4d4"}});
  }
}

// Each geocentric contact's label: I and IV outside the limb, II and III
// inside, or as near that as the label finds room.
void LabelContacts(const Drawing& d, const Transit& transit, const Projection& projection,
                   const Box& canvas) {
  const double radius = transit.venusRadius * projection.scale;
  for (const ContactPoint& contact : transit.geocentre.contacts) {
    const svg::Point p = projection(contact.at.x, contact.at.y);
    Vec out = Unit(p.x - projection.centre.x, p.y - projection.centre.y);
    if (contact.number == 2 || contact.number == 3) out = {-out.x, -out.y};
    d.LabelAtFirstFree(PlacesAround(p, out, radius + 12), Roman[contact.number], 13,
                       svg::Anchor::Middle, canvas, true);
  }
}

// Ticks every 30 minutes on each path.
void DrawTicks(const Drawing& d, const Transit& transit, const Projection& projection) {
  const std::pair<const Path*, const Look*> paths[] = {{&transit.geocentre, &GeocentreLook},
                                                       {&transit.path1, &Site1Look},
                                                       {&transit.path2, &Site2Look}};
  for (const auto& [path, look] : paths) {
    for (std::size_t i = 1; i + 1 < path->points.size(); ++i) {
      const PathPoint& p = path->points[i];
      if (std::fmod(std::fabs(p.seconds), TickSeconds) != 0) continue;
      d.Mark(projection(p.x, p.y), CanvasDirection(projection, path->points, i), *look, 5);
    }
  }
}

// The ticks' UT beside the site path that lies nearer the disc's centre, on
// the centre's side.
void LabelTicks(const Drawing& d, const Transit& transit, const Projection& projection,
                const Box& canvas, const Clock& clock) {
  const std::vector<PathPoint>& g = transit.geocentre.points;
  Vec normal = Unit(-(g.back().y - g.front().y), g.back().x - g.front().x);  // disc units
  const PathPoint& mid = g[g.size() / 2];
  if (normal.x * mid.x + normal.y * mid.y > 0) normal = {-normal.x, -normal.y};
  const auto towardCentre = [&](const Path& path) {
    const std::optional<PathPoint> p = PointAt(path, transit.greatest);
    return p ? p->x * normal.x + p->y * normal.y : -1e9;
  };
  const Path& labelled =
      towardCentre(transit.path1) >= towardCentre(transit.path2) ? transit.path1 : transit.path2;
  const Vec labelDirection{-normal.x, -normal.y};  // on the canvas, east is leftwards
  for (std::size_t i = 1; i + 1 < labelled.points.size(); ++i) {
    const PathPoint& p = labelled.points[i];
    if (std::fmod(std::fabs(p.seconds), TickSeconds) != 0) continue;
    const svg::Point at = projection(p.x, p.y);
    d.LabelAtFirstFree({Offset(at, labelDirection, 20), Offset(at, labelDirection, 28)},
                       clock.Text(p.seconds), 11, svg::Anchor::Middle, canvas);
  }
}

void DrawMeasured(const Drawing& d, const std::vector<Measured>& measured,
                  const Projection& projection, const Box& box) {
  const auto inside = [&](svg::Point p, double margin) {
    return p.x - margin >= box.left && p.x + margin <= box.right && p.y - margin >= box.top &&
           p.y + margin <= box.bottom;
  };
  for (const Measured& m : measured) {
    const svg::Point p1 = projection(m.x1, m.y1);
    const svg::Point p2 = projection(m.x2, m.y2);
    for (std::vector<svg::Point>& part : ClipToBox({p1, p2}, box)) {
      d.shapes.emplace_back(svg::Polyline{std::move(part), {"black", 0.8, "", "none"}});
    }
    const std::tuple<svg::Point, const Look*, bool> points[] = {{p1, &Site1Look, m.flagged1},
                                                                {p2, &Site2Look, m.flagged2}};
    for (const auto& [p, look, flagged] : points) {
      if (m.setAside && inside(p, 11)) {
        d.shapes.emplace_back(svg::Circle{p, 11, {"black", 1.5, "3 2", "none"}});
      }
      if (flagged && inside(p, FlagDiamond)) {
        d.shapes.emplace_back(FlagMark(p, FlagDiamond));
      }
      if (m.sigma) {
        const double r = *m.sigma * projection.scale;
        if (inside(p, r)) d.shapes.emplace_back(svg::Circle{p, r, {look->colour, 1.2, "", "none"}});
      }
      if (!inside(p, 5)) continue;
      // A cross, x for site 1 and + for site 2, over a white one a little
      // wider, so that it stands out from the path's own markers beneath it
      // at the figure's full scale.
      const double k = 5.5;
      for (const svg::Style& style :
           {svg::Style{"white", 4.5, "", "none"}, svg::Style{look->colour, 2.2, "", "none"}}) {
        if (look == &Site1Look) {
          d.Line({p.x - k, p.y - k}, {p.x + k, p.y + k}, style);
          d.Line({p.x - k, p.y + k}, {p.x + k, p.y - k}, style);
        } else {
          d.Line({p.x - k, p.y}, {p.x + k, p.y}, style);
          d.Line({p.x, p.y - k}, {p.x, p.y + k}, style);
        }
      }
    }
  }
}

void DrawLegend(const Drawing& d, const Transit& transit, const FigureNotes& notes,
                const Layout& layout) {
  const double x = layout.legend.left;
  double y = layout.legend.top;
  const double line = 20;
  d.Label({x, y}, "Venus's centre seen from", 13, svg::Anchor::Start, true);
  // A named site's coordinates go on a line of their own.
  const std::pair<const Look*, std::string> items[] = {
      {&Site1Look,
       notes.site1Name.empty() ? "site 1: " + SiteText(transit.site1) : notes.site1Name},
      {&Site2Look,
       notes.site2Name.empty() ? "site 2: " + SiteText(transit.site2) : notes.site2Name},
      {&GeocentreLook, "the Earth's centre"}};
  const std::string coordinates[] = {notes.site1Name.empty() ? "" : SiteText(transit.site1),
                                     notes.site2Name.empty() ? "" : SiteText(transit.site2), ""};
  for (std::size_t i = 0; i < 3; ++i) {
    y += line;
    d.Sample({x, y}, *items[i].first, false);
    d.Label({x + 38, y}, items[i].second, 12);
    if (!coordinates[i].empty()) {
      y += line - 5;
      d.Label({x + 38, y}, coordinates[i], 11);
    }
  }
  y += line;
  d.Sample({x, y}, GeocentreLook, true);
  d.Label({x + 38, y}, "dashed: the Sun below the horizon", 12);
  y += line;
  const Clock clock = ClockOf(transit, notes);
  d.Label({x, y}, "marks every 30 min, labelled in " + clock.Name(transit.greatest), 12);
  y += line + 4;
  d.shapes.emplace_back(svg::Circle{
      {x + 15, y}, transit.venusRadius * layout.sunRadius, {"black", 1.2, "", "#d4d4d4"}});
  d.Label({x + 38, y}, "Venus to scale at contacts I to IV", 12);
  y += line - 4;
  d.Label({x + 38, y}, "(from the Earth's centre)", 12);
  std::string contacts;
  for (const ContactPoint& c : transit.geocentre.contacts) {
    contacts += std::string(contacts.empty() ? "" : ", ") + Roman[c.number] + " " +
                clock.Text(c.at.seconds);
  }
  y += line;
  d.Label({x, y}, "Contacts from the Earth's centre, " + clock.Abbreviation(transit.greatest) + ":",
          12);
  y += line - 4;
  d.Label({x, y}, contacts, 12);
  if (!notes.measured.empty()) {
    y += line + 4;
    const double k = 4.5;
    const svg::Style s1{Site1Look.colour, 2, "", "none"};
    const svg::Style s2{Site2Look.colour, 2, "", "none"};
    d.Line({x + 4 - k, y - k}, {x + 4 + k, y + k}, s1);
    d.Line({x + 4 - k, y + k}, {x + 4 + k, y - k}, s1);
    d.Line({x + 26 - k, y}, {x + 26 + k, y}, s2);
    d.Line({x + 26, y - k}, {x + 26, y + k}, s2);
    d.Line({x + 4, y}, {x + 26, y}, {"black", 0.8, "", "none"});
    d.Label({x + 38, y},
            notes.site1Name.empty() && notes.site2Name.empty() ? "measured at sites 1 and 2,"
                                                               : "measured at the two sites,",
            12);
    y += line - 4;
    d.Label({x + 38, y}, "circles of radius \u03c3", 12);
  }
  for (const std::string& text : notes.result) {
    y += line - 2;
    d.Label({x, y}, text, 12, svg::Anchor::Start, true);
  }
  if (std::any_of(notes.measured.begin(), notes.measured.end(),
                  [](const Measured& m) { return m.flagged1 || m.flagged2; })) {
    y += line;
    d.shapes.emplace_back(FlagMark({x + 15, y}, 8));
    d.Label({x + 38, y}, "flagged: off the disc, or Sun below 15\u00b0", 12);
  }
  y += line + 4;
  d.Label({x, y}, "North up, east to the left:", 12);
  y += line - 4;
  d.Label({x, y}, "the sky as it is seen", 12);
}

// Whether both sites see Venus on the disc with the Sun up at that time.
bool BothSeeAt(const Transit& transit, double seconds) {
  const std::optional<PathPoint> p1 = PointAt(transit.path1, seconds);
  const std::optional<PathPoint> p2 = PointAt(transit.path2, seconds);
  return p1 && p2 && p1->sunAltitude > 0 && p2->sunAltitude > 0;
}

// The inset's time: with a log, the observation nearest the greatest
// transit that both sites see with the Sun up (or, failing that, that both
// paths reach), so that its measured positions and their sigma show beside
// the chords.
std::optional<double> InsetSeconds(const Transit& transit, const FigureNotes& notes) {
  std::optional<double> seconds;
  bool seen = false;
  for (const Measured& m : notes.measured) {
    if (!PointAt(transit.path1, m.seconds) || !PointAt(transit.path2, m.seconds)) continue;
    const bool both = BothSeeAt(transit, m.seconds);
    if (!seconds || (both && !seen) ||
        (both == seen &&
         std::fabs(m.seconds - transit.greatest) < std::fabs(*seconds - transit.greatest))) {
      seconds = m.seconds;
      seen = both;
    }
  }
  return seconds;
}

// Where the inset is on the disc: a frame there, and the leader to the inset.
void DrawInsetMarker(const Drawing& d, const InsetView& view, const Box& box,
                     const Projection& main) {
  const Projection& projection = view.projection;
  const double w = box.right - box.left;
  const double h = box.bottom - box.top;
  const svg::Point marked = main(projection.x0, projection.y0);
  const double wide = w / view.magnification;
  const double tall = h / view.magnification;
  d.Line({marked.x + wide / 2, marked.y}, {box.left, box.top + h / 2},
         {LeaderColour, 0.8, "", "none"});
  d.shapes.emplace_back(
      svg::Rect{{marked.x - wide / 2, marked.y - tall / 2}, wide, tall, {"black", 1, "", "none"}});
}

// The inset's white ground and its title.
void DrawInsetGround(const Drawing& d, const InsetView& view, const Box& box, const Clock& clock) {
  d.shapes.emplace_back(svg::Rect{
      {box.left, box.top}, box.right - box.left, box.bottom - box.top, {"none", 0, "", "white"}});
  d.Label({box.left, box.top - 12},
          "×" + std::to_string(view.magnification) + ": the chords near " +
              clock.Text(view.seconds) + " " + clock.Abbreviation(view.seconds),
          13, svg::Anchor::Start, true);
}

bool Inside(svg::Point p, const Box& b) {
  return p.x >= b.left && p.x <= b.right && p.y >= b.top && p.y <= b.bottom;
}

// The points of a path in the inset where whole minutes are marked.
struct MinuteMark {
  svg::Point at;
  double seconds = 0;
};

// One path in the inset: the line, and whole minutes marked; returns the
// marks, for the labels placed once every path is drawn.
std::vector<MinuteMark> DrawInsetPath(const Drawing& d, const Path& path, const Look& look,
                                      const Projection& projection, const Box& box) {
  d.PathLine(projection, path, look, box);
  const Box inner{box.left + 8, box.top + 8, box.right - 8, box.bottom - 8};
  std::vector<MinuteMark> marks;
  for (std::size_t i = 0; i < path.points.size(); ++i) {
    const PathPoint& p = path.points[i];
    const svg::Point at = projection(p.x, p.y);
    if (!Inside(at, inner) || std::fmod(std::fabs(p.seconds), MinuteSeconds) != 0) continue;
    d.Mark(at, CanvasDirection(projection, path.points, i), look, 4);
    marks.push_back({at, p.seconds});
  }
  return marks;
}

// A path's labels in the inset: every fifth minute of a site's path on the
// side `out` where the label finds room, and the path's name near its end
// in the box, or as near as there is room. `along` is the direction of
// motion turned to run rightwards.
void LabelInsetPath(const Drawing& d, const Clock& clock, const std::vector<MinuteMark>& marks,
                    bool times, const std::string& name, const Box& box, Vec along, Vec out) {
  const Box room{box.left + 4, box.top + 4, box.right - 4, box.bottom - 4};
  if (times) {
    for (const MinuteMark& m : marks) {
      if (std::fmod(std::fabs(m.seconds), 300) != 0) continue;
      d.LabelAtFirstFree({Offset(m.at, out, -16), Offset(m.at, out, -22)}, clock.Text(m.seconds),
                         11, svg::Anchor::Middle, room);
    }
  }
  // The name runs from its anchor to where the path draws away from it.
  const bool fromLeft = out.y * along.y <= 0;
  std::vector<svg::Point> ends;
  ends.reserve(marks.size());
  for (const MinuteMark& m : marks) ends.push_back(m.at);
  // The name's places in turn, from the path's end inward.
  if (fromLeft) std::reverse(ends.begin(), ends.end());
  // On its side of the path first, then on the other, among the times;
  // then running the other way, and farther out.
  const svg::Anchor anchors[] = {fromLeft ? svg::Anchor::Start : svg::Anchor::End,
                                 fromLeft ? svg::Anchor::End : svg::Anchor::Start};
  for (const double side : {16.0, -16.0, 26.0, -26.0, 38.0, -38.0}) {
    for (const svg::Anchor anchor : anchors) {
      for (const svg::Point& at : ends) {
        if (d.LabelIfFree(Offset(at, out, side), name, 12, anchor, room)) return;
      }
    }
  }
}

// Whether both sites see Venus on the disc with the Sun up at some time.
bool EverBothSee(const Transit& transit) {
  for (const PathPoint& p : transit.path1.points) {
    if (BothSeeAt(transit, p.seconds)) return true;
  }
  return false;
}

// Whether the site sees Venus on the disc with the Sun up at some time.
bool Sees(const Path& path) {
  return std::any_of(path.points.begin(), path.points.end(),
                     [](const PathPoint& p) { return p.sunAltitude > 0; });
}

// In the inset's place, when the two sites never see the transit at once:
// why, in words, for there are no chords to compare.
void DrawUnseen(const Drawing& d, const Transit& transit, const FigureNotes& notes,
                const Box& box) {
  d.shapes.emplace_back(svg::Rect{{box.left, box.top},
                                  box.right - box.left,
                                  box.bottom - box.top,
                                  {"black", 1.2, "4 3", "white"}});
  std::vector<std::string> lines = {"No inset: the two sites", "never see the transit at once."};
  for (const int site : {1, 2}) {
    if (!Sees(site == 1 ? transit.path1 : transit.path2)) {
      lines.push_back("");
      lines.push_back(SiteName(notes, site) + ":");
      lines.emplace_back("the Sun is below the horizon");
      lines.emplace_back("from contact I to contact IV.");
    }
  }
  double y = box.top + 30;
  for (const std::string& line : lines) {
    if (!line.empty()) d.Label({box.left + 14, y}, line, 13, svg::Anchor::Start, y == box.top + 30);
    y += 20;
  }
}

void DrawInset(const Drawing& d, const Transit& transit, const FigureNotes& notes,
               const Layout& layout, const InsetView& view) {
  const Projection& projection = view.projection;
  const Box& box = layout.inset;
  const Clock clock = ClockOf(transit, notes);
  DrawInsetGround(d, view, box, clock);
  // A scale bar, a hundredth of the Sun's radius, and the measured
  // positions' room, before the paths' labels, which keep clear of them.
  // It goes in the first corner, of the bottom left, bottom right, top left
  // and top right, that no path crosses.
  const double bar = 0.01 * projection.scale;
  const double barWidth = std::max(bar, 120.0);  // the label's width
  svg::Point start{box.left + 12, box.bottom - 14};
  for (const svg::Point corner : {start, svg::Point{box.right - 12 - barWidth, box.bottom - 14},
                                  svg::Point{box.left + 12, box.top + 34},
                                  svg::Point{box.right - 12 - barWidth, box.top + 34}}) {
    const Box room{corner.x - 4, corner.y - 22, corner.x + barWidth + 4, corner.y + 5};
    bool crossed = false;
    for (const Path* path : {&transit.geocentre, &transit.path1, &transit.path2}) {
      std::vector<svg::Point> line;
      for (const PathPoint& p : path->points) line.push_back(projection(p.x, p.y));
      crossed = crossed || !ClipToBox(line, room).empty();
    }
    if (!crossed) {
      start = corner;
      break;
    }
  }
  d.Line(start, {start.x + bar, start.y}, {"black", 2, "", "none"});
  d.Label({start.x, start.y - 11}, "0.01 solar radius", 11);
  std::vector<Box> reserved;
  ReserveMeasured(reserved, notes.measured, projection);
  const Drawing inset{d.shapes, &reserved};

  // Across the chords on the canvas, and the direction of motion turned to
  // run rightwards; each site's labels go on its side away from the
  // geocentric path, the geocentre's toward site 2.
  const std::vector<PathPoint>& gp = transit.geocentre.points;
  const svg::Point first = projection(gp.front().x, gp.front().y);
  const svg::Point last = projection(gp.back().x, gp.back().y);
  Vec along = Unit(last.x - first.x, last.y - first.y);
  if (along.x < 0) along = {-along.x, -along.y};
  const Vec across{-along.y, along.x};
  const auto sideOf = [&](const Path& path, const Path& from) {
    const std::optional<PathPoint> a = PointAt(from, view.seconds);
    const std::optional<PathPoint> b = PointAt(path, view.seconds);
    if (!a || !b) return 1.0;
    const svg::Point pa = projection(a->x, a->y);
    const svg::Point pb = projection(b->x, b->y);
    return (pb.x - pa.x) * across.x + (pb.y - pa.y) * across.y >= 0 ? 1.0 : -1.0;
  };
  const std::pair<const Path*, const Look*> paths[] = {{&transit.geocentre, &GeocentreLook},
                                                       {&transit.path1, &Site1Look},
                                                       {&transit.path2, &Site2Look}};
  std::vector<std::vector<MinuteMark>> marks;
  for (const auto& [path, look] : paths) {
    marks.push_back(DrawInsetPath(inset, *path, *look, projection, box));
  }
  DrawMeasured(d, notes.measured, projection, box);
  // The sites' times first, then the names.
  for (std::size_t k = 0; k < 3; ++k) {
    const Path* path = paths[k].first;
    const double side = path == &transit.geocentre ? sideOf(transit.path2, transit.geocentre)
                                                   : sideOf(*path, transit.geocentre);
    const Vec out{across.x * side, across.y * side};
    if (k > 0) LabelInsetPath(inset, clock, marks[k], true, "", box, along, out);
  }
  for (std::size_t k = 0; k < 3; ++k) {
    const Path* path = paths[k].first;
    const double side = path == &transit.geocentre ? sideOf(transit.path2, transit.geocentre)
                                                   : sideOf(*path, transit.geocentre);
    const std::string name = k == 0 ? "Earth's centre" : SiteName(notes, static_cast<int>(k));
    LabelInsetPath(inset, clock, marks[k], false, name, box, along,
                   {across.x * side, across.y * side});
  }
  d.shapes.emplace_back(svg::Rect{
      {box.left, box.top}, box.right - box.left, box.bottom - box.top, {"black", 1.2, "", "none"}});
}

}  // namespace

std::string TransitDates(const Transit& transit) {
  const CalendarDate first =
      InstantAt(transit.date, transit.geocentre.points.front().seconds).value().date;
  const CalendarDate last =
      InstantAt(transit.date, transit.geocentre.points.back().seconds).value().date;
  if (first == last) {
    return DateText(first);
  }
  char day[4];
  std::snprintf(day, sizeof day, "%02d", last.day);
  return DateText(first) + "/" + (first.month == last.month ? std::string(day) : DateText(last));
}

Projection DiscProjection(const Layout& layout) {
  return {layout.sunCentre, layout.sunRadius, 0, 0};
}

InsetView InsetFor(const Transit& transit, const Layout& layout, std::optional<double> seconds) {
  InsetView view;
  view.seconds = std::round(transit.greatest / 300) * 300;
  if (seconds) {
    view.seconds = *seconds;
  } else {
    // Outward from the greatest transit, 5 minutes at a time, to where both
    // sites see the Sun.
    for (int k = 0; k < 288; ++k) {
      const double step = 300.0 * k;
      if (BothSeeAt(transit, view.seconds + step) || BothSeeAt(transit, view.seconds - step)) {
        view.seconds += BothSeeAt(transit, view.seconds + step) ? step : -step;
        break;
      }
    }
  }
  const std::optional<PathPoint> g = PointAt(transit.geocentre, view.seconds);
  const std::optional<PathPoint> p1 = PointAt(transit.path1, view.seconds);
  const std::optional<PathPoint> p2 = PointAt(transit.path2, view.seconds);
  const PathPoint& mid = transit.geocentre.points[transit.geocentre.points.size() / 2];
  double x0 = g ? g->x : mid.x;
  double y0 = g ? g->y : mid.y;
  const Box& box = layout.inset;
  const double room = 0.7 * std::min(box.right - box.left, box.bottom - box.top);
  if (p1 && p2) {
    x0 = (p1->x + p2->x) / 2;
    y0 = (p1->y + p2->y) / 2;
    // The gap across the chords, from the direction of the geocentric path.
    const PathPoint& first = transit.geocentre.points.front();
    const PathPoint& last = transit.geocentre.points.back();
    const double length = std::hypot(last.x - first.x, last.y - first.y);
    const double gap =
        std::fabs((p1->x - p2->x) * (last.y - first.y) - (p1->y - p2->y) * (last.x - first.x)) /
        length;
    while (view.magnification > 5 && gap * view.magnification * layout.sunRadius > room) {
      view.magnification -= 5;
    }
  }
  view.projection = {{(box.left + box.right) / 2, (box.top + box.bottom) / 2},
                     layout.sunRadius * view.magnification,
                     x0,
                     y0};
  return view;
}

svg::Scene TransitFigure(const Transit& transit, const FigureNotes& notes, const Layout& layout) {
  svg::Scene scene;
  scene.width = layout.width;
  scene.height = layout.height;
  const std::string dates = TransitDates(transit);
  scene.title = "Transit of Venus, " + dates;
  const Drawing d{scene.shapes};
  scene.shapes.emplace_back(
      svg::Rect{{0, 0}, layout.width, layout.height, {"none", 0, "", "white"}});
  d.Label({20, 30}, scene.title, 20, svg::Anchor::Start, true);
  d.Label({20, 54}, "Venus's path across the Sun from two sites and from the Earth's centre", 13);

  const Projection projection = DiscProjection(layout);
  const Box canvas{0, 0, layout.width, layout.height};
  // The shapes first, then the labels, which keep clear of them all.
  DrawSun(d, layout);
  DrawContacts(d, transit, projection);
  d.PathLine(projection, transit.geocentre, GeocentreLook, canvas);
  d.PathLine(projection, transit.path1, Site1Look, canvas);
  d.PathLine(projection, transit.path2, Site2Look, canvas);
  const bool inset = EverBothSee(transit) || !notes.measured.empty();
  const InsetView view = InsetFor(transit, layout, InsetSeconds(transit, notes));
  if (inset) DrawInsetMarker(d, view, layout.inset, projection);
  DrawTicks(d, transit, projection);
  DrawLegend(d, transit, notes, layout);
  std::vector<Box> reserved;
  ReserveMeasured(reserved, notes.measured, projection);
  DrawMeasured(d, notes.measured, projection, canvas);
  const Drawing labels{scene.shapes, &reserved};
  LabelCompass(labels, layout, canvas);
  LabelContacts(labels, transit, projection, canvas);
  LabelTicks(labels, transit, projection, canvas, ClockOf(transit, notes));
  if (inset) {
    DrawInset(d, transit, notes, layout, view);
  } else {
    DrawUnseen(d, transit, notes, layout.inset);
  }
  return scene;
}

}  // namespace quorvel::sky::figures
