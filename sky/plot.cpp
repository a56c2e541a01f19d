/*
 * Computes the paths of Venus across the Sun for two sites and the Earth's centre, and draws them
 * and the resulting values of the astronomical unit as vector scenes. TransitOn samples the paths
 * in units of the Sun's radius and in seconds after 00:00 UT of the transit's date; PointAt,
 * SplitAtHorizon and ClipToBox then interpolate, divide and trim them for TransitFigure.
 * ResultsFigure works apart from the paths, from a list of observations. Both figures append
 * shapes to one list through Drawing, and later shapes cover earlier ones, so the order of the
 * drawing calls matters.
 */
#include "sky/plot.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace quorvel::sky::plot {

namespace {

constexpr double MinuteSeconds = 60;
constexpr double TickSeconds = 1800;  // the ticks along the paths: every 30 minutes

// The altitude of the Sun travels with the position so that SplitAtHorizon can later find where
// the path must turn dashed without another ephemeris.
PathPoint PointFrom(const Ephemeris& ephemeris, const std::optional<Site>& site, double seconds) {
  const Disc disc = DiscSeen(ephemeris, site ? ObserverAt(ephemeris, *site) : Geocentre());
  return {seconds, disc.x, disc.y, disc.sunAltitude};
}

// One observer's contacts as seconds after the origin.
struct Span {
  // Empty for the Earth's centre.
  std::optional<Site> site;
  Contacts contacts;
  double first = 0;  // contact I
  double last = 0;   // contact IV
};

}  // namespace

std::optional<Transit> TransitOn(CalendarDate date, const Site& site1, const Site& site2) {
  const std::optional<Instant> origin = InstantAt(date, 0);
  const std::optional<DayNutation> nutation = NutationOn(date);
  if (!origin || !nutation) return std::nullopt;
  std::vector<Span> spans;
  // The order fixes the indices used further down: 0 is the Earth's centre, 1 and 2 are the sites,
  // in `spans` and `paths` alike.
  for (const std::optional<Site>& site :
       {std::optional<Site>(), std::optional(site1), std::optional(site2)}) {
    const std::optional<Contacts> contacts = ContactsOn(date, site);
    if (!contacts || !contacts->contact1 || !contacts->contact4) return std::nullopt;
    spans.push_back({site, *contacts, SecondsBetween(*origin, *contacts->contact1),
                     SecondsBetween(*origin, *contacts->contact4)});
  }

  // Each path: its contacts, and whole minutes between contact I and IV. One
  // ephemeris serves the three observers at each minute; the day's nutation
  // serves every instant of a transit, which lasts less than a day.
  const auto at = [&](double seconds) {
    // value() throws if the instant cannot be formed, so this is meant for times between contacts
    // that have already been found.
    return EphemerisAt(InstantAt(date, seconds).value(), *nutation);
  };
  std::vector<Path> paths(spans.size());
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const Contacts& c = spans[i].contacts;
    int number = 1;
    // The number advances even past a missing contact, so a grazing transit without II and III
    // yields the numbers 1 and 4, not 1 and 2.
    for (const std::optional<Instant>& contact : {c.contact1, c.contact2, c.contact3, c.contact4}) {
      if (contact) {
        const double seconds = SecondsBetween(*origin, *contact);
        paths[i].contacts.push_back(
            {number, PointFrom(EphemerisAt(*contact, *nutation), spans[i].site, seconds)});
      }
      ++number;
    }
    paths[i].points.push_back(paths[i].contacts.front().at);
  }
  // The minutes run over the widest stretch that the three observers need, so that one loop can
  // serve them together.
  const auto earliest = std::min_element(spans.begin(), spans.end(),
                                         [](auto& a, auto& b) { return a.first < b.first; });
  const auto latest = std::max_element(spans.begin(), spans.end(),
                                       [](auto& a, auto& b) { return a.last < b.last; });
  // Starts at the first whole minute strictly after the earliest contact I. A contact at 8000 s
  // (133.3 min) starts at minute 134, and so does one at exactly 7980 s; floor also holds for
  // negative times, where -90 s starts at minute -1.
  for (long minute = std::lround(std::floor(earliest->first / MinuteSeconds)) + 1;
       static_cast<double>(minute) * MinuteSeconds < latest->last; ++minute) {
    const double seconds = static_cast<double>(minute) * MinuteSeconds;
    const Ephemeris ephemeris = at(seconds);
    for (std::size_t i = 0; i < spans.size(); ++i) {
      // Strict on both sides, because the contacts themselves are added separately. A repeated
      // time would leave PointAt a zero interval to divide by.
      if (seconds > spans[i].first && seconds < spans[i].last) {
        paths[i].points.push_back(PointFrom(ephemeris, spans[i].site, seconds));
      }
    }
  }
  // Contact IV must be added after the minutes to keep the times ascending, which the binary
  // search in PointAt needs.
  for (Path& path : paths) path.points.push_back(path.contacts.back().at);

  Transit transit;
  transit.date = date;
  transit.site1 = site1;
  transit.site2 = site2;
  transit.geocentre = paths[0];
  transit.path1 = paths[1];
  transit.path2 = paths[2];
  const Instant& greatest = spans[0].contacts.greatest;
  transit.greatest = SecondsBetween(*origin, greatest);
  const SunAndVenus seen = Observe(EphemerisAt(greatest, *nutation), Geocentre());
  // The disc coordinates take the Sun's radius as their unit, so Venus's radius is kept as a ratio
  // to it and can be multiplied by a projection's scale.
  transit.venusRadius = seen.venus.radius / seen.sun.radius;
  return transit;
}

// Interpolates linearly between the two neighbouring points, which must be in ascending time.
// Times before the first or after the last point give nothing rather than an extrapolation, and
// callers use that to learn whether an observer sees the transit then.
std::optional<PathPoint> PointAt(const Path& path, double seconds) {
  const std::vector<PathPoint>& p = path.points;
  if (p.empty() || seconds < p.front().seconds || seconds > p.back().seconds) return std::nullopt;
  const auto after = std::lower_bound(p.begin(), p.end(), seconds,
                                      [](const PathPoint& a, double s) { return a.seconds < s; });
  // Reached when the time equals that of the first point, which has no predecessor to interpolate
  // from.
  if (after == p.begin()) return *after;
  const PathPoint& a = *std::prev(after);
  const PathPoint& b = *after;
  // The share of the interval that has passed: 75 s between points at 60 and 120 s gives 0.25.
  const double f = (seconds - a.seconds) / (b.seconds - a.seconds);
  return PathPoint{seconds, a.x + f * (b.x - a.x), a.y + f * (b.y - a.y),
                   a.sunAltitude + f * (b.sunAltitude - a.sunAltitude)};
}

// Cuts a path wherever the Sun's altitude changes sign, so that each piece can have one line
// style. An altitude of exactly zero counts as down.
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
      // The crossing is found by linear interpolation of the altitude. From 0.3 to -0.1 the
      // fraction is 0.3 / 0.4 = 0.75 of the way. The divisor cannot be zero, since one altitude is
      // above zero and the other is not.
      const double f = a.sunAltitude / (a.sunAltitude - point.sunAltitude);
      const PathPoint cut{a.seconds + f * (point.seconds - a.seconds), a.x + f * (point.x - a.x),
                          a.y + f * (point.y - a.y), 0};
      // The cut ends one piece and begins the next, so the solid and dashed lines meet without a
      // gap.
      piece.points.push_back(cut);
      pieces.push_back({{cut}, up});
    }
    // back() is called afresh because adding a piece may have moved the vector's contents and left
    // `piece` dangling.
    pieces.back().points.push_back(point);
  }
  return pieces;
}

// Clips the line segment by segment and joins what remains. A line that leaves the box and comes
// back yields several parts, in their order along the line; one with fewer than two points yields
// none.
std::vector<std::vector<svg::Point>> ClipToBox(const std::vector<svg::Point>& line,
                                               const Box& box) {
  std::vector<std::vector<svg::Point>> parts;
  std::vector<svg::Point> current;
  // Closes the part being built. A lone point makes no line and is dropped.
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
    // Each q is the distance from a to an edge, measured inwards, so a negative one means that a
    // lies beyond that edge. The matching p is the rate at which the segment moves towards the
    // edge; q / p is then the t at which it is crossed.
    const double q[] = {a.x - box.left, box.right - a.x, a.y - box.top, box.bottom - a.y};
    double enter = 0;
    double leave = 1;
    bool visible = true;
    for (int k = 0; k < 4 && visible; ++k) {
      // Parallel to this edge: there is no crossing to compute and a division would fail, so the
      // segment stays or goes by the side it lies on.
      if (p[k] == 0) {
        visible = q[k] >= 0;
      } else if (p[k] < 0) {
        // A negative p is a crossing inwards and a positive one a crossing outwards; the latest
        // entry and the earliest exit bound the visible stretch. With edges at 0 and 100, a
        // segment from x = -50 to 150 enters at t = 0.25 and leaves at 0.75.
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
    // A new start point is needed only when no part is open or the segment comes in from outside.
    // Otherwise its start is already there as the end of the segment before.
    if (current.empty() || enter > 0) {
      finish();
      current.push_back({a.x + enter * dx, a.y + enter * dy});
    }
    current.push_back({a.x + leave * dx, a.y + leave * dy});
    // The segment left the box before its end, so the part ends here even if the next segment
    // returns.
    if (leave < 1) finish();
  }
  finish();
  return parts;
}

// Puts the middle of the Sun's disc at the layout's centre, with one solar radius as the scale.
Projection DiscProjection(const Layout& layout) {
  return {layout.sunCentre, layout.sunRadius, 0, 0};
}

// Chooses the instant, the centre and the magnification of the enlarged view. A given time is used
// as it is; without one the view falls near the greatest transit.
InsetView InsetFor(const Transit& transit, const Layout& layout, std::optional<double> seconds) {
  InsetView view;
  // Rounded to five minutes, so a greatest transit at 5290 s gives a view at 5400 s.
  view.seconds = seconds.value_or(std::round(transit.greatest / 300) * 300);
  const std::optional<PathPoint> g = PointAt(transit.geocentre, view.seconds);
  const std::optional<PathPoint> p1 = PointAt(transit.path1, view.seconds);
  const std::optional<PathPoint> p2 = PointAt(transit.path2, view.seconds);
  // Stands in as the centre when the geocentric path has no point at the chosen time. The
  // geocentric path must not be empty.
  const PathPoint& mid = transit.geocentre.points[transit.geocentre.points.size() / 2];
  double x0 = g ? g->x : mid.x;
  double y0 = g ? g->y : mid.y;
  const Box& box = layout.inset;
  const double room = 0.7 * std::min(box.right - box.left, box.bottom - box.top);
  // With both sites on the disc the view is centred midway between them, and the magnification is
  // lowered if needed to fit both. With just one or neither it keeps its initial magnification and
  // the geocentric centre.
  if (p1 && p2) {
    x0 = (p1->x + p2->x) / 2;
    y0 = (p1->y + p2->y) / 2;
    // The gap across the chords, from the direction of the geocentric path.
    const PathPoint& first = transit.geocentre.points.front();
    const PathPoint& last = transit.geocentre.points.back();
    const double length = std::hypot(last.x - first.x, last.y - first.y);
    // The cross product divided by the length leaves the distance at right angles to the path. The
    // sites' offset along the path does not count.
    const double gap =
        std::fabs((p1->x - p2->x) * (last.y - first.y) - (p1->y - p2->y) * (last.x - first.x)) /
        length;
    // Room is 70 percent of the box's shorter side. With a gap of 0.02, a Sun's radius of 300 px
    // and 140 px of room, a magnification of 30 (180 px) drops to 25 (150 px) and stops at 20 (120
    // px). The first test keeps it from falling to zero.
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

// Gives the time of day as HH:MM, rounded to the minute before it is wrapped, so 86399 s reads
// 00:00 and not 24:00.
std::string ClockText(double seconds) {
  constexpr long MinutesPerDay = 1440;
  long minutes = std::lround(seconds / MinuteSeconds) % MinutesPerDay;
  // The remainder keeps the sign of a negative time. -120 s gives -2 minutes, which becomes 1438
  // and reads 23:58.
  if (minutes < 0) minutes += MinutesPerDay;
  char text[8];
  // After the wrap the hours are 0 to 23, so the remainder by 100 changes nothing; it bounds the
  // field to two digits, which fit the buffer.
  std::snprintf(text, sizeof text, "%02ld:%02ld", minutes / 60 % 100, minutes % 60);
  return text;
}

namespace {

// ------------------------------------------------------- the figure's parts

enum class Marker { Bar, Dot, Square };

// How one observer's path looks: colour for the screen, marker and width for
// black and white.
struct Look {
  std::string colour;
  double width = 0;
  Marker marker = Marker::Bar;
};

// DrawMeasured tells the sites apart by the address of these objects, so pass pointers to them and
// not to copies. The markers differ as well as the colours, to stay distinct in black and white.
const Look Site1Look{Site1Colour, 2.2, Marker::Dot};
const Look Site2Look{Site2Colour, 2.2, Marker::Square};
const Look GeocentreLook{GeocentreColour, 1.2, Marker::Bar};
constexpr const char* BelowHorizonDash = "7 5";
constexpr const char* SunFill = "#fdf3c4";

struct Vec {
  double x = 0;
  double y = 0;
};

// A zero length gives a zero vector instead of a division by zero; an offset along it then leaves
// the point where it was.
Vec Unit(double x, double y) {
  const double length = std::hypot(x, y);
  return length > 0 ? Vec{x / length, y / length} : Vec{0, 0};
}

svg::Point Offset(svg::Point p, Vec direction, double distance) {
  return {p.x + direction.x * distance, p.y + direction.y * distance};
}

// The canvas direction of a path's motion at point i.
Vec CanvasDirection(const Projection& projection, const std::vector<PathPoint>& points,
                    std::size_t i) {
  // Taken across both neighbours where they exist, and from one side at the ends of the path. A
  // path of one point has no direction and gives the zero vector.
  const PathPoint& a = points[i > 0 ? i - 1 : i];
  const PathPoint& b = points[i + 1 < points.size() ? i + 1 : i];
  const svg::Point pa = projection(a.x, a.y);
  const svg::Point pb = projection(b.x, b.y);
  return Unit(pb.x - pa.x, pb.y - pa.y);
}

// Holds a reference to the scene's list, not a copy, so it must not outlive the scene. This is
// also why its const methods can add shapes.
struct Drawing {
  std::vector<svg::Shape>& shapes;

  void Line(svg::Point a, svg::Point b, const svg::Style& style) const {
    shapes.emplace_back(svg::Polyline{{a, b}, style});
  }
  // For example, text of size 20 placed at y = 30 gets its baseline at y = 37.
  void Label(svg::Point at, std::string text, double size, svg::Anchor anchor = svg::Anchor::Start,
             bool bold = false) const {
    // `at` is the text's middle height, not its baseline.
    shapes.emplace_back(
        svg::Text{{at.x, at.y + size * 0.35}, std::move(text), size, anchor, "black", bold});
  }
  // The look's marker at p; `along` is the path's direction.
  void Mark(svg::Point p, Vec along, const Look& look, double size) const {
    switch (look.marker) {
      case Marker::Bar: {
        // The direction turned by a quarter, so the bar stands square to the path. With a zero
        // direction it shrinks to a point.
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
  // A path, solid while the Sun is up and dashed where it is not, clipped
  // to the box.
  void PathLine(const Projection& projection, const Path& path, const Look& look,
                const Box& box) const {
    // Split at the horizon first, while the points still carry their altitudes; the projected
    // points that are clipped afterwards have lost them.
    for (const Piece& piece : SplitAtHorizon(path.points)) {
      std::vector<svg::Point> line;
      for (const PathPoint& p : piece.points) line.push_back(projection(p.x, p.y));
      for (std::vector<svg::Point>& part : ClipToBox(line, box)) {
        shapes.emplace_back(
            svg::Polyline{std::move(part),
                          {look.colour, look.width, piece.sunUp ? "" : BelowHorizonDash, "none"}});
      }
    }
  }
  // A legend's sample of a path with its marker, 30 px wide from p.
  void Sample(svg::Point p, const Look& look, bool dashed) const {
    Line(p, {p.x + 30, p.y}, {look.colour, look.width, dashed ? BelowHorizonDash : "", "none"});
    Mark({p.x + 15, p.y}, {1, 0}, look, 4.5);
  }
};

// The value with `decimals` decimals.
std::string Fixed(double value, int decimals) {
  // snprintf cuts a longer text to 63 characters and the terminator instead of writing past the
  // buffer.
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// The angles are held in radians and shown in degrees, with the sign turned into a letter: a
// latitude of -0.5 reads 28.648° S. Zero counts as north or east, and a height of zero is left
// out.
std::string SiteText(const Site& site) {
  const double lat = site.latitude * ERFA_DR2D;
  const double lon = site.longitude * ERFA_DR2D;
  std::string text = Fixed(std::fabs(lat), 3) + "\u00b0 " + (lat < 0 ? "S" : "N") + ", " +
                     Fixed(std::fabs(lon), 3) + "\u00b0 " + (lon < 0 ? "W" : "E");
  if (site.height != 0) text += ", " + Fixed(site.height, 0) + " m";
  return text;
}

// The UT dates of the transit: 2012-06-05/06 when it crosses midnight.
std::string TransitDates(const Transit& transit) {
  // The dates come from the two ends of the geocentric path, not from the transit's own date,
  // because the path may begin before that day or end after it.
  const CalendarDate first =
      InstantAt(transit.date, transit.geocentre.points.front().seconds).value().date;
  const CalendarDate last =
      InstantAt(transit.date, transit.geocentre.points.back().seconds).value().date;
  if (first == last) {
    return DateText(first);
  }
  char day[4];
  std::snprintf(day, sizeof day, "%02d", last.day);
  // Within one month the second date is cut to its day; across a month's end it is written in
  // full, since the day alone would mislead.
  return DateText(first) + "/" + (first.month == last.month ? std::string(day) : DateText(last));
}

// The empty first entry lets a contact's number, 1 to 4, be the index.
constexpr const char* Roman[] = {"", "I", "II", "III", "IV"};

// East goes on the left because the projection shows the sky as seen with north up. The disc is
// filled, so it must be drawn before the paths.
void DrawSun(const Drawing& d, const Layout& layout) {
  const svg::Point c = layout.sunCentre;
  const double r = layout.sunRadius;
  d.shapes.emplace_back(svg::Circle{c, r, {"black", 1.5, "", SunFill}});
  // The axes of the disc coordinates, faint.
  const svg::Style axis{"#c8b88a", 0.6, "", "none"};
  d.Line({c.x - r, c.y}, {c.x + r, c.y}, axis);
  d.Line({c.x, c.y - r}, {c.x, c.y + r}, axis);
  d.Label({c.x, c.y - r - 16}, "N", 16, svg::Anchor::Middle, true);
  d.Label({c.x, c.y + r + 16}, "S", 16, svg::Anchor::Middle, true);
  d.Label({c.x - r - 18, c.y}, "E", 16, svg::Anchor::Middle, true);
  d.Label({c.x + r + 18, c.y}, "W", 16, svg::Anchor::Middle, true);
}

// Where the label of each geocentric contact goes: I and IV outside the
// limb, II and III inside.
std::vector<svg::Point> ContactLabels(const Transit& transit, const Projection& projection) {
  // Venus's radius in canvas units, so that the labels clear its drawn disc at whatever scale the
  // projection has.
  const double radius = transit.venusRadius * projection.scale;
  std::vector<svg::Point> labels;
  for (const ContactPoint& contact : transit.geocentre.contacts) {
    const svg::Point p = projection(contact.at.x, contact.at.y);
    const Vec out = Unit(p.x - projection.centre.x, p.y - projection.centre.y);
    const bool outside = contact.number == 1 || contact.number == 4;
    // Placed along the line from the Sun's centre through the contact, 14 px beyond Venus's edge;
    // a negative distance goes inwards. The labels keep the order of the contacts, which
    // DrawContacts relies on to match them.
    labels.push_back(Offset(p, out, outside ? radius + 14 : -(radius + 14)));
  }
  return labels;
}

void DrawContacts(const Drawing& d, const Transit& transit, const Projection& projection) {
  const std::vector<svg::Point> labels = ContactLabels(transit, projection);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const ContactPoint& contact = transit.geocentre.contacts[i];
    d.shapes.emplace_back(svg::Circle{projection(contact.at.x, contact.at.y),
                                      transit.venusRadius * projection.scale,
                                      {"black", 1.2, "", "#d4d4d4"}});
    d.Label(labels[i], Roman[contact.number], 13, svg::Anchor::Middle, true);
  }
}

// Ticks every 30 minutes on each path; their UT beside the site path that
// lies nearer the disc's centre, on the centre's side.
void DrawTicks(const Drawing& d, const Transit& transit, const Projection& projection) {
  const std::vector<PathPoint>& g = transit.geocentre.points;
  // Square to the chord that joins the path's ends.
  Vec normal = Unit(-(g.back().y - g.front().y), g.back().x - g.front().x);  // disc units
  const PathPoint& mid = g[g.size() / 2];
  // A positive product means that the normal points from the disc's centre out to the path, so it
  // is turned round to point at the centre.
  if (normal.x * mid.x + normal.y * mid.y > 0) normal = {-normal.x, -normal.y};
  // How far a path lies along the normal at the greatest transit; the larger value is the one
  // nearer the centre's side. A path with no point then gets a value so low that the other one
  // wins.
  const auto towardCentre = [&](const Path& path) {
    const std::optional<PathPoint> p = PointAt(path, transit.greatest);
    return p ? p->x * normal.x + p->y * normal.y : -1e9;
  };
  const Path& labelled =
      towardCentre(transit.path1) >= towardCentre(transit.path2) ? transit.path1 : transit.path2;
  // Both signs change from disc to canvas: x because east is on the left, y because the canvas
  // counts downwards.
  const Vec labelDirection{-normal.x, -normal.y};  // on the canvas, east is leftwards
  const std::vector<svg::Point> contactLabels = ContactLabels(transit, projection);

  const std::pair<const Path*, const Look*> paths[] = {{&transit.geocentre, &GeocentreLook},
                                                       {&transit.path1, &Site1Look},
                                                       {&transit.path2, &Site2Look}};
  for (const auto& [path, look] : paths) {
    // The first and last points are contacts, which have discs and labels of their own, so the
    // ticks skip them.
    for (std::size_t i = 1; i + 1 < path->points.size(); ++i) {
      const PathPoint& p = path->points[i];
      // The points between the contacts are whole minutes held exactly, so comparing the remainder
      // with zero is sound: 5400 s gets a tick and 5460 s does not.
      if (std::fmod(std::fabs(p.seconds), TickSeconds) != 0) continue;
      const svg::Point at = projection(p.x, p.y);
      d.Mark(at, CanvasDirection(projection, path->points, i), *look, 5);
      const svg::Point label = Offset(at, labelDirection, 20);
      // Within 24 px of a contact's label the time is left out to keep both readable, while the
      // tick itself stays.
      const bool crowded = std::any_of(contactLabels.begin(), contactLabels.end(), [&](auto& c) {
        return std::hypot(c.x - label.x, c.y - label.y) < 24;
      });
      if (path == &labelled && !crowded) {
        d.Label(label, ClockText(p.seconds), 11, svg::Anchor::Middle);
      }
    }
  }
}

void DrawMeasured(const Drawing& d, const std::vector<Measured>& measured,
                  const Projection& projection, const Box& box) {
  // True if a square of half-width `margin` about the point lies within the box.
  const auto inside = [&](svg::Point p, double margin) {
    return p.x - margin >= box.left && p.x + margin <= box.right && p.y - margin >= box.top &&
           p.y + margin <= box.bottom;
  };
  for (const Measured& m : measured) {
    const svg::Point p1 = projection(m.x1, m.y1);
    const svg::Point p2 = projection(m.x2, m.y2);
    // The line joining the two measured positions is clipped, so part of it can show even when
    // both ends fall outside the box.
    for (std::vector<svg::Point>& part : ClipToBox({p1, p2}, box)) {
      d.shapes.emplace_back(svg::Polyline{std::move(part), {"black", 0.8, "", "none"}});
    }
    const std::pair<svg::Point, const Look*> points[] = {{p1, &Site1Look}, {p2, &Site2Look}};
    for (const auto& [p, look] : points) {
      if (m.sigma) {
        const double r = *m.sigma * projection.scale;
        // Circles are not clipped, so one that would cross the edge is left out whole. Sigma is in
        // solar radii: 0.002 at a scale of 6000 px gives 12 px.
        if (inside(p, r)) d.shapes.emplace_back(svg::Circle{p, r, {look->colour, 1.2, "", "none"}});
      }
      // The cross reaches 4.5 px each way, so 5 px of margin keeps it and most of its stroke
      // within the box.
      if (!inside(p, 5)) continue;
      // A cross: x for site 1, + for site 2.
      const double k = 4.5;
      const svg::Style style{look->colour, 2, "", "none"};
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

void DrawLegend(const Drawing& d, const Transit& transit, const FigureNotes& notes,
                const Layout& layout) {
  const double x = layout.legend.left;
  // y runs down the legend and is advanced before each row is drawn, so a row added or left out
  // moves those below it.
  double y = layout.legend.top;
  const double line = 20;
  d.Label({x, y}, "Venus's centre seen from", 13, svg::Anchor::Start, true);
  const std::pair<const Look*, std::string> items[] = {
      {&Site1Look, "site 1: " + SiteText(transit.site1)},
      {&Site2Look, "site 2: " + SiteText(transit.site2)},
      {&GeocentreLook, "the Earth's centre"}};
  for (const auto& [look, text] : items) {
    y += line;
    d.Sample({x, y}, *look, false);
    d.Label({x + 38, y}, text, 12);
  }
  y += line;
  // Borrows the geocentre's look just to show the dashes, which mean the same on the three paths.
  d.Sample({x, y}, GeocentreLook, true);
  d.Label({x + 38, y}, "dashed: the Sun below the horizon", 12);
  y += line;
  d.Label({x, y}, "marks every 30 min, labelled in UT", 12);
  y += line + 4;
  // Uses the main disc's scale, so this circle matches the ones drawn at the contacts.
  d.shapes.emplace_back(svg::Circle{
      {x + 15, y}, transit.venusRadius * layout.sunRadius, {"black", 1.2, "", "#d4d4d4"}});
  d.Label({x + 38, y}, "Venus to scale at contacts I to IV", 12);
  y += line - 4;
  d.Label({x + 38, y}, "(from the Earth's centre)", 12);
  std::string contacts;
  for (const ContactPoint& c : transit.geocentre.contacts) {
    contacts +=
        std::string(contacts.empty() ? "" : ", ") + Roman[c.number] + " " + ClockText(c.at.seconds);
  }
  y += line;
  d.Label({x, y}, "Contacts from the Earth's centre, UT:", 12);
  y += line - 4;
  d.Label({x, y}, contacts, 12);
  // The crosses are explained just when there are measured positions to show; they repeat the
  // shapes used by DrawMeasured and must change with them.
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
    d.Label({x + 38, y}, "measured at sites 1 and 2,", 12);
    y += line - 4;
    d.Label({x + 38, y}, "circles of radius \u03c3", 12);
  }
  for (const std::string& text : notes.result) {
    y += line - 2;
    d.Label({x, y}, text, 12, svg::Anchor::Start, true);
  }
  y += line + 4;
  d.Label({x, y}, "North up, east to the left:", 12);
  y += line - 4;
  d.Label({x, y}, "the sky as it is seen", 12);
}

void DrawInset(const Drawing& d, const Transit& transit, const FigureNotes& notes,
               const Layout& layout, const Projection& main) {
  // With a log, about the observation nearest the greatest transit, so that
  // its measured positions and their sigma show beside the chords.
  std::optional<double> seconds;
  for (const Measured& m : notes.measured) {
    // An observation made while either site lacks a path point could not show both chords, so it
    // is passed over.
    if (!PointAt(transit.path1, m.seconds) || !PointAt(transit.path2, m.seconds)) continue;
    // Strictly nearer, so of two equally near observations the earlier in the list is kept.
    if (!seconds ||
        std::fabs(m.seconds - transit.greatest) < std::fabs(*seconds - transit.greatest)) {
      seconds = m.seconds;
    }
  }
  const InsetView view = InsetFor(transit, layout, seconds);
  const Projection& projection = view.projection;
  const Box& box = layout.inset;
  const double w = box.right - box.left;
  const double h = box.bottom - box.top;

  // Where it is on the disc, and the box itself.
  const svg::Point marked = main(projection.x0, projection.y0);
  // The inset enlarges the main disc by this factor, so its outline there is smaller by the same
  // factor: a box 300 px wide at a magnification of 20 covers 15 px.
  const double wide = w / view.magnification;
  const double tall = h / view.magnification;
  d.Line({marked.x + wide / 2, marked.y}, {box.left, box.top + h / 2},
         {"#a0a0a0", 0.8, "", "none"});
  d.shapes.emplace_back(
      svg::Rect{{marked.x - wide / 2, marked.y - tall / 2}, wide, tall, {"black", 1, "", "none"}});
  // Blanks out what lies beneath before the enlarged chords are drawn. The frame is a separate
  // rectangle, added last so that the lines do not run over it.
  d.shapes.emplace_back(svg::Rect{{box.left, box.top}, w, h, {"none", 0, "", "white"}});
  d.Label({box.left, box.top - 12},
          "\u00d7" + std::to_string(view.magnification) + ": the chords near " +
              ClockText(view.seconds) + " UT",
          13, svg::Anchor::Start, true);

  const std::pair<const Path*, const Look*> paths[] = {{&transit.geocentre, &GeocentreLook},
                                                       {&transit.path1, &Site1Look},
                                                       {&transit.path2, &Site2Look}};
  // A margin of 8 px keeps the markers, which reach 4 px from their point, off the frame.
  const Box inner{box.left + 8, box.top + 8, box.right - 8, box.bottom - 8};
  const auto inside = [](svg::Point p, const Box& b) {
    return p.x >= b.left && p.x <= b.right && p.y >= b.top && p.y <= b.bottom;
  };
  // Across the chords on the canvas, and the direction of motion turned to
  // run rightwards; each site's labels go on its side away from the
  // geocentric path, the geocentre's toward site 2.
  const std::vector<PathPoint>& gp = transit.geocentre.points;
  const svg::Point first = projection(gp.front().x, gp.front().y);
  const svg::Point last = projection(gp.back().x, gp.back().y);
  Vec along = Unit(last.x - first.x, last.y - first.y);
  // Turned to run rightwards whichever way Venus moves. `across` then points down the canvas, or
  // sideways for a vertical chord, which gives the sides a fixed meaning.
  if (along.x < 0) along = {-along.x, -along.y};
  const Vec across{-along.y, along.x};
  // Gives 1 if `path` lies on the side `across` points to from `from` at the view's time, and -1
  // if on the other. It also gives 1 if either has no point then, so a side is chosen in every
  // case.
  const auto sideOf = [&](const Path& path, const Path& from) {
    const std::optional<PathPoint> a = PointAt(from, view.seconds);
    const std::optional<PathPoint> b = PointAt(path, view.seconds);
    if (!a || !b) return 1.0;
    const svg::Point pa = projection(a->x, a->y);
    const svg::Point pb = projection(b->x, b->y);
    return (pb.x - pa.x) * across.x + (pb.y - pa.y) * across.y >= 0 ? 1.0 : -1.0;
  };
  for (const auto& [path, look] : paths) {
    d.PathLine(projection, *path, *look, box);
    const bool geocentre = path == &transit.geocentre;
    const double side =
        geocentre ? sideOf(transit.path2, transit.geocentre) : sideOf(*path, transit.geocentre);
    // Points to the side where the name goes. Text runs level while the path slopes, so a name
    // above a path that falls to the right is anchored at its left end: the path drops away
    // beneath it. Where the path rises towards the text, the right end is used.
    const Vec out{across.x * side, across.y * side};
    // The name runs from its anchor to where the path draws away from it.
    const bool fromLeft = out.y * along.y <= 0;
    // Whole minutes marked, every fifth labelled on the geocentre's side
    // (the sites); the path's name at its end in the box, on the other side.
    std::optional<svg::Point> end;
    for (std::size_t i = 0; i < path->points.size(); ++i) {
      const PathPoint& p = path->points[i];
      const svg::Point at = projection(p.x, p.y);
      // Leaves out the contact points at the ends unless they fall on a whole minute, since the
      // marks stand for minutes.
      if (!inside(at, inner) || std::fmod(std::fabs(p.seconds), MinuteSeconds) != 0) continue;
      d.Mark(at, CanvasDirection(projection, path->points, i), *look, 4);
      // The negative offset puts the time on the side facing the geocentric path, opposite the
      // name. The narrower box keeps the text clear of the frame.
      if (!geocentre && std::fmod(std::fabs(p.seconds), 300) == 0 &&
          inside(at, {box.left + 24, box.top + 20, box.right - 24, box.bottom - 20})) {
        d.Label(Offset(at, out, -16), ClockText(p.seconds), 11, svg::Anchor::Middle);
      }
      // Looks for the leftmost or rightmost mark, according to the anchor, where both the point
      // and the name beside it fit. If none does, `end` stays empty and the path goes unnamed.
      if (inside(at, {box.left + 12, box.top + 20, box.right - 12, box.bottom - 20}) &&
          inside(Offset(at, out, 16),
                 {box.left + 4, box.top + 14, box.right - 4, box.bottom - 8}) &&
          (!end || (fromLeft ? at.x < end->x : at.x > end->x))) {
        end = at;
      }
    }
    if (end) {
      d.Label(Offset(*end, out, 16),
              geocentre                ? "Earth's centre"
              : path == &transit.path1 ? "site 1"
                                       : "site 2",
              12, fromLeft ? svg::Anchor::Start : svg::Anchor::End);
    }
  }
  DrawMeasured(d, notes.measured, projection, box);

  // A scale bar: a hundredth of the Sun's radius.
  const double bar = 0.01 * projection.scale;
  const svg::Point start{box.left + 12, box.bottom - 14};
  d.Line(start, {start.x + bar, start.y}, {"black", 2, "", "none"});
  d.Label({start.x, start.y - 11}, "0.01 solar radius", 11);
  d.shapes.emplace_back(svg::Rect{{box.left, box.top}, w, h, {"black", 1.2, "", "none"}});
}

}  // namespace

// Draws from back to front: background, Sun, contact discs, paths, ticks and measured positions.
// The inset comes last because its white ground must cover whatever the main figure has put there.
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
  DrawSun(d, layout);
  DrawContacts(d, transit, projection);
  d.PathLine(projection, transit.geocentre, GeocentreLook, canvas);
  d.PathLine(projection, transit.path1, Site1Look, canvas);
  d.PathLine(projection, transit.path2, Site2Look, canvas);
  DrawTicks(d, transit, projection);
  DrawMeasured(d, notes.measured, projection, canvas);
  DrawLegend(d, transit, notes, layout);
  DrawInset(d, transit, notes, layout, projection);
  return scene;
}

// Gives the smallest step of 1, 2 or 5 times a power of ten that divides the span into at most
// `most` intervals. A span of 1230 with 8 intervals needs 153.75, so the step is 200.
double NiceStep(double span, int most) {
  // Written as a negation so that a NaN span is caught too.
  if (!(span > 0) || most < 1) return 1;
  const double rough = span / most;
  const double power = std::pow(10, std::floor(std::log10(rough)));
  for (const double m : {1.0, 2.0, 5.0, 10.0}) {
    if (m * power >= rough) return m * power;
  }
  // A fallback in case rounding in the logarithm or the power leaves even the largest candidate
  // just below the wanted step.
  return 10 * power;
}

std::string Grouped(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  const std::string digits = text;
  const std::size_t start = digits[0] == '-' ? 1 : 0;
  // Without decimals there is no point and find gives npos, which std::min turns into the length
  // of the text.
  const std::size_t point = std::min(digits.find('.'), digits.size());
  std::string grouped = digits.substr(0, start);
  for (std::size_t i = start; i < point; ++i) {
    // A comma goes before a digit when the number of whole digits left is a multiple of three, but
    // not at the front. 23455.07 becomes 23,455.07, and the minus sign of a negative number is not
    // counted.
    if (i > start && (point - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped + digits.substr(point);
}

namespace {

// A linear axis: values from `low` to `high` onto pixels from `from` to `to`.
struct Axis {
  double low = 0;
  double high = 1;
  double from = 0;
  double to = 1;
  // `from` may be larger than `to`, which makes an axis that grows upwards: 2.5 on 0 to 10, drawn
  // from 400 to 100 px, falls at 325. `high` must differ from `low`.
  double operator()(double value) const {
    return from + (value - low) / (high - low) * (to - from);
  }
};

// The time steps that read well on a clock: minutes.
double ClockStep(double span) {
  // Takes the first step that gives at most eight intervals. A span of 6.5 hours passes over 30
  // minutes (13 intervals) and gets 60.
  for (const double minutes : {1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 240.0}) {
    if (span / (minutes * MinuteSeconds) <= 8) return minutes * MinuteSeconds;
  }
  return 480 * MinuteSeconds;
}

const Look ClassicLook{"#555555", 1.4, Marker::Square};
const Look RigorousLook{Site1Colour, 1.4, Marker::Dot};
constexpr const char* BandFill = "#d9e4f2";
constexpr const char* IauDash = "10 3 2 3";

}  // namespace

// Finds the ranges of values and times first, since the two axes depend on them, and then draws
// from back to front: grid, combined band, IAU line, observations and frame.
svg::Scene ResultsFigure(const std::vector<AuPoint>& points, const ResultsNotes& notes,
                         const ResultsLayout& layout) {
  svg::Scene scene;
  scene.width = layout.width;
  scene.height = layout.height;
  scene.title = "The astronomical unit from each observation, " + notes.dates;
  const Drawing d{scene.shapes};
  scene.shapes.emplace_back(
      svg::Rect{{0, 0}, layout.width, layout.height, {"none", 0, "", "white"}});
  d.Label({20, 30}, scene.title, 20, svg::Anchor::Start, true);
  d.Label({20, 52}, "site 1: " + SiteText(notes.site1) + ";  site 2: " + SiteText(notes.site2), 12);

  // The ranges: every value with its error bar, the band and the IAU value.
  const double iau = TrueAuEarthRadii;
  // Starting from the IAU value keeps its line within the frame however far off the observations
  // are.
  double low = iau;
  double high = iau;
  double first = 0;
  double last = 0;
  bool anyTime = false;
  const auto include = [&](const std::optional<double>& v, const std::optional<double>& sigma) {
    if (!v || !std::isfinite(*v)) return;
    // A missing or non-finite sigma counts as zero, so the value still widens the range while its
    // error bar does not.
    const double e = sigma && std::isfinite(*sigma) ? *sigma : 0;
    low = std::min(low, *v - e);
    high = std::max(high, *v + e);
  };
  for (const AuPoint& p : points) {
    include(p.classic, p.classicSigma);
    include(p.rigorous, p.rigorousSigma);
    // The first observation sets both ends; comparing it with the initial zero would stretch the
    // axis back to midnight.
    first = anyTime ? std::min(first, p.seconds) : p.seconds;
    last = anyTime ? std::max(last, p.seconds) : p.seconds;
    anyTime = true;
  }
  include(notes.combined.au, notes.combined.auSigma);
  // The lower bound matters when there are no values: low and high are then equal, and the axis
  // would divide by zero.
  const double pad = std::max((high - low) * 0.08, iau * 1e-4);
  low -= pad;
  high += pad;
  // At least five minutes on either side, so a single observation gets an axis ten minutes long
  // instead of one of zero length.
  const double timePad = std::max((last - first) * 0.06, 5 * MinuteSeconds);
  first -= timePad;
  last += timePad;
  const Box& area = layout.area;
  const Axis y{low, high, area.bottom, area.top};
  const Axis x{first, last, area.left, area.right};

  // Grid and ticks.
  const svg::Style grid{"#e2e2e2", 0.8, "", "none"};
  const double valueStep = NiceStep(high - low, 8);
  // Just enough decimals to tell neighbouring ticks apart: a step of 0.5 needs one and a step of
  // 0.02 needs two.
  const int decimals = valueStep >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(valueStep)));
  // Ticks are multiples of the step from a whole-number count, so rounding errors do not build up
  // as they would by repeated addition.
  for (long k = std::lround(std::ceil(low / valueStep)); static_cast<double>(k) * valueStep <= high;
       ++k) {
    const double v = static_cast<double>(k) * valueStep;
    d.Line({area.left, y(v)}, {area.right, y(v)}, grid);
    d.Label({area.left - 8, y(v)}, Grouped(v, decimals), 11, svg::Anchor::End);
  }
  const double timeStep = ClockStep(last - first);
  for (long k = std::lround(std::ceil(first / timeStep)); static_cast<double>(k) * timeStep <= last;
       ++k) {
    const double t = static_cast<double>(k) * timeStep;
    d.Line({x(t), area.top}, {x(t), area.bottom}, grid);
    d.Label({x(t), area.bottom + 16}, ClockText(t), 11, svg::Anchor::Middle);
  }
  d.Label({area.left - 8, area.top - 14}, "AU, Earth radii", 12, svg::Anchor::End, true);
  d.Label({area.right, area.bottom + 36}, "time of the observation (UT)", 12, svg::Anchor::End,
          true);

  // The combined value with its band, and the IAU value.
  const Box clip{area.left, area.top, area.right, area.bottom};
  if (notes.combined.au) {
    if (notes.combined.auSigma) {
      // Larger values lie higher on the canvas, where y is smaller, so the value plus sigma is the
      // top of the band. Both edges are held within the frame.
      const double top = std::max(y(*notes.combined.au + *notes.combined.auSigma), area.top);
      const double bottom = std::min(y(*notes.combined.au - *notes.combined.auSigma), area.bottom);
      scene.shapes.emplace_back(svg::Rect{
          {area.left, top}, area.right - area.left, bottom - top, {"none", 0, "", BandFill}});
    }
    d.Line({area.left, y(*notes.combined.au)}, {area.right, y(*notes.combined.au)},
           {RigorousLook.colour, 1.2, "", "none"});
  }
  d.Line({area.left, y(iau)}, {area.right, y(iau)}, {"black", 1.5, IauDash, "none"});

  // Each observation: classic a little left of its time, rigorous a little right.
  const auto point = [&](double t, const std::optional<double>& v,
                         const std::optional<double>& sigma, const Look& look) {
    if (!v || !std::isfinite(*v)) return;
    const svg::Point at{t, y(*v)};
    if (sigma && std::isfinite(*sigma)) {
      const double top = y(*v + *sigma);
      const double bottom = y(*v - *sigma);
      const svg::Style bar{look.colour, 1.2, "", "none"};
      for (std::vector<svg::Point>& part : ClipToBox({{t, top}, {t, bottom}}, clip)) {
        scene.shapes.emplace_back(svg::Polyline{std::move(part), bar});
      }
      // The end caps are not clipped like the bar, so a cap beyond the frame is left out. It would
      // otherwise mark an end that is not shown.
      for (const double end : {top, bottom}) {
        if (end >= area.top && end <= area.bottom) d.Line({t - 4, end}, {t + 4, end}, bar);
      }
    }
    // Drawn after the bar, so the white inside of the square marker hides the line behind it.
    d.Mark(at, {1, 0}, look, 5);
  };
  for (const AuPoint& p : points) {
    // The shift of 5 px to each side keeps the two results of one observation from covering each
    // other; both belong to the same time.
    point(x(p.seconds) - 5, p.classic, p.classicSigma, ClassicLook);
    point(x(p.seconds) + 5, p.rigorous, p.rigorousSigma, RigorousLook);
  }
  scene.shapes.emplace_back(svg::Rect{{area.left, area.top},
                                      area.right - area.left,
                                      area.bottom - area.top,
                                      {"black", 1, "", "none"}});

  // The key, in a row above the frame.
  double kx = area.left;
  const double ky = 78;
  d.Mark({kx + 6, ky}, {1, 0}, ClassicLook, 5);
  d.Label({kx + 16, ky}, "classic (quorvel's dialogue)", 12);
  // The key is laid out by fixed steps, so a longer label needs a larger step after it.
  kx += 200;
  d.Mark({kx + 6, ky}, {1, 0}, RigorousLook, 5);
  d.Label({kx + 16, ky}, "rigorous, \u00b1 \u03c3", 12);
  kx += 130;
  scene.shapes.emplace_back(svg::Rect{{kx, ky - 6}, 26, 12, {"none", 0, "", BandFill}});
  d.Line({kx, ky}, {kx + 26, ky}, {RigorousLook.colour, 1.2, "", "none"});
  d.Label({kx + 32, ky}, "combined \u00b1 \u03c3", 12);
  kx += 150;
  d.Line({kx, ky}, {kx + 30, ky}, {"black", 1.5, IauDash, "none"});
  d.Label({kx + 36, ky}, "IAU: " + Grouped(iau, 2) + " Earth radii", 12);

  // The combined result in words.
  std::string result = "Combined, " + std::to_string(notes.combined.n) + " observations: ";
  // The parts of the result are added one by one as they are present, so a value without sigma,
  // kilometres or chi-squared still makes a complete line.
  if (notes.combined.au) {
    result += Grouped(*notes.combined.au, 0);
    if (notes.combined.auSigma) result += " \u00b1 " + Grouped(*notes.combined.auSigma, 0);
    result += " Earth radii";
    if (notes.combined.auKm)
      result += " = " + Grouped(*notes.combined.auKm / 1e6, 2) + " million km";
    if (notes.combined.chi2PerDof) {
      result += ";  \u03c7\u00b2 per degree of freedom " + Fixed(*notes.combined.chi2PerDof, 2);
    }
  } else {
    result += "no result";
  }
  d.Label({area.left, area.bottom + 66}, result, 13, svg::Anchor::Start, true);
  d.Label({area.left, area.bottom + 86},
          "classic and rigorous from the same measured positions; \u03c3 from the log's \u03c3 of "
          "each coordinate",
          12);
  return scene;
}

}  // namespace quorvel::sky::plot
