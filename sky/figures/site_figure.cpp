/*
 * Builds the whole picture of a transit as site 1 sees it and returns it as one scene: a solar
 * disc turned zenith up, a strip of solar altitude, a key and the viewing advice. SiteFigure
 * drives the rest, and the helpers append to the same shape list, so the order of calls decides
 * what covers what. One zenith track is computed first and shared by contacts, path, marks and
 * labels, which keeps them aligned. DrawStrip must run before DrawLegend, because it fills the
 * list of sunrise and sunset lines that the key prints. The path needs at least one point, since
 * its first and last points are read unchecked.
 */
#include "sky/figures/site_figure.hpp"

#include <erfam.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "sky/core/search.hpp"
#include "sky/core/time.hpp"
#include "sky/events/sun_view.hpp"
#include "sky/figures/drawing.hpp"
#include "sky/figures/geometry.hpp"
#include "sky/figures/transit_figure.hpp"
#include "sky/places/calendar.hpp"
#include "sky/plan/plan.hpp"
#include "sky/plan/safe_viewing.hpp"
#include "sky/text/format.hpp"
#include "sky/text/text.hpp"
#include "sky/text/time_text.hpp"

namespace quorvel::sky::figures {

namespace {

constexpr double Width = 1040;
constexpr double Height = 1080;
// The disc covers x 100 to 600 and y 150 to 650. The ground line under it ends at x 640, short of
// the key at 700, and its caption sits at y 718, above the strip's heading at 770. Moving or
// enlarging the disc uses up those gaps.
constexpr svg::Point SunCentre{350, 400};
constexpr double SunRadius = 250;
constexpr Box Strip{90, 800, 1000, 930};  // the Sun's altitude against time
constexpr double Legend = 700;            // the key's left edge
// The key spells out "every 30 min" as plain text, so a change here needs the same change in
// DrawLegend.
constexpr long TickMinutes = 30;          // marks along the path: every 30 minutes
constexpr double StripMargin = 3600;      // the strip's time before contact I and after IV
constexpr double DayReach = 6 * 3600;     // how far from the transit sunrise and sunset are shown
constexpr const char* SunFill = "#fdf3c4";
constexpr const char* SeenFill = "#fbe7a1";
// Indexed directly by a contact's number, 1 to 4; the empty entry at 0 only fills the unused
// place.
constexpr const char* Roman[] = {"", "I", "II", "III", "IV"};

// Seconds may be negative or exceed a day, because they count from 0 h of the transit's date.
// Whole days are moved into the date and the rest stays within one day: -3600 gives day -1 and
// 82800 s, which is 23 h on the day before. Rounding down rather than toward zero is what keeps
// the remainder from going negative. The result is empty when InstantAt gives none.
std::optional<Instant> InstantOf(const Transit& transit, double seconds,
                                 const Conventions& conventions) {
  const double day = std::floor(seconds / SecondsPerDay);
  CalendarDate date = transit.date;
  if (day != 0) {
    const CivilDate shifted = GregorianFromDays(
        DaysFromGregorian({date.year, date.month, date.day}) + static_cast<long>(day));
    date = {shifted.year, shifted.month, shifted.day};
  }
  return InstantAt(date, seconds - day * SecondsPerDay, conventions.deltaT);
}

// A moment that cannot be converted yields a default SunView, so callers always get numbers to
// draw with and need no check of their own.
SunView ViewAt(const Transit& transit, double seconds, const Conventions& conventions) {
  const std::optional<Instant> instant = InstantOf(transit, seconds, conventions);
  return instant ? SunViewAt(EphemerisAt(*instant), transit.site1) : SunView{};
}

// A disc point (solar radii, east and north) on the canvas with the zenith,
// at position angle `zenith` (radians), straight up: east stays to the left
// of north as seen by eye.
svg::Point Turned(double x, double y, double zenith) {
  const double r = std::hypot(x, y);
  // The arguments are x before y on purpose: that measures the angle from north toward east
  // instead of from the x axis.
  const double angle = std::atan2(x, y) - zenith;  // from the zenith, counter-clockwise
  // Both terms are subtracted because canvas y grows downward and east lies to the left. With the
  // zenith at 0, the north point (0, 1) lands at (350, 150), the top of the disc, and the east
  // point (1, 0) at (100, 400), its left edge.
  return {SunCentre.x - r * std::sin(angle) * SunRadius,
          SunCentre.y - r * std::cos(angle) * SunRadius};
}

// The zenith's position angle (radians, unwrapped) along the path, every 10
// minutes and interpolated between.
struct ZenithTrack {
  // Must hold at least one sample, with times strictly rising: At reads the front unchecked and
  // divides by the gap between neighbours.
  std::vector<std::pair<double, double>> samples;  // seconds, radians
  double At(double seconds) const {
    // Times outside the samples take the nearest end's angle; nothing is extrapolated.
    if (seconds <= samples.front().first) return samples.front().second;
    for (std::size_t i = 1; i < samples.size(); ++i) {
      const auto& [t1, a1] = samples[i];
      if (seconds <= t1) {
        const auto& [t0, a0] = samples[i - 1];
        // Linear between the two neighbours: with 1.0 at 0 s and 1.2 at 600 s, the angle at 150 s
        // is 1.05.
        return a0 + (a1 - a0) * (seconds - t0) / (t1 - t0);
      }
    }
    return samples.back().second;
  }
};

ZenithTrack TrackOf(const Transit& transit, const Conventions& conventions) {
  const std::vector<PathPoint>& points = transit.path1.points;
  ZenithTrack track;
  const double first = points.front().seconds;
  const double last = points.back().seconds;
  // Clamping to the path's end puts the final sample exactly there, so the last interval may be
  // shorter than ten minutes. A path of a single moment gives one sample.
  for (double t = first;; t = std::min(t + 600, last)) {
    double angle = ZenithAngle(transit, t, conventions) * ERFA_DD2R;
    if (!track.samples.empty()) {
      const double previous = track.samples.back().second;
      // Adds whole turns so that each angle lies within half a turn of the one before. After 3.1,
      // an angle of -3.1 becomes about 3.18; left as it was, interpolation would swing the disc
      // almost a full turn the wrong way between the two samples.
      angle = previous + std::remainder(angle - previous, ERFA_D2PI);
    }
    track.samples.emplace_back(t, angle);
    if (t >= last) break;
  }
  return track;
}

void DrawSun(const Drawing& d) {
  // The filled disc goes first, since it would hide the axes and anything else already drawn
  // inside it.
  d.shapes.emplace_back(svg::Circle{SunCentre, SunRadius, {"black", 1.5, "", SunFill}});
  const svg::Style axis{AxisColour, 0.6, "", "none"};
  d.Line({SunCentre.x, SunCentre.y - SunRadius}, {SunCentre.x, SunCentre.y + SunRadius}, axis);
  d.Line({SunCentre.x - SunRadius, SunCentre.y}, {SunCentre.x + SunRadius, SunCentre.y}, axis);
  // The horizon, below: a ground line with hatching.
  const double y = SunCentre.y + SunRadius + 44;
  const double left = SunCentre.x - SunRadius - 40;
  const double right = SunCentre.x + SunRadius + 40;
  d.Line({left, y}, {right, y}, {"#5b4a2f", 2, "", "none"});
  // Short strokes 14 pixels apart, slanting down to the left, that stop before the line's right
  // end: from x 66 to x 626 on a line from 60 to 640.
  for (int k = 0; left + 6 + 14 * k < right; ++k) {
    const double x = left + 6 + 14 * k;
    d.Line({x, y + 2}, {x - 8, y + 10}, {"#5b4a2f", 1, "", "none"});
  }
  d.Label({SunCentre.x, y + 24}, "\u2193 the horizon is this way", 13, svg::Anchor::Middle);
  d.Label({SunCentre.x, SunCentre.y - SunRadius - 36}, "\u2191 zenith (straight up)", 13,
          svg::Anchor::Middle);
}

// The path, turned for each moment, solid while the Sun is up.
void DrawPath(const Drawing& d, const Transit& transit, const ZenithTrack& track) {
  for (const Piece& piece : SplitAtHorizon(transit.path1.points)) {
    std::vector<svg::Point> line;
    // Each point is turned by the zenith angle of its own moment, not by one angle for the whole
    // path, so even a straight chord can come out curved.
    for (const PathPoint& p : piece.points) line.push_back(Turned(p.x, p.y, track.At(p.seconds)));
    d.shapes.emplace_back(svg::Polyline{
        std::move(line),
        {Site1Look.colour, Site1Look.width, piece.sunUp ? "" : BelowHorizonDash, "none"}});
  }
}

// Kept from the drawing of the marks until the labels are placed at the very end: the canvas
// position, the unit direction of the drawn path there, and the time to print.
struct Tick {
  svg::Point at;
  Vec along;
  double seconds = 0;
};

// Marks on the path at every half hour of the shown clock.
std::vector<Tick> DrawTicks(const Drawing& d, const Transit& transit, const ZenithTrack& track,
                            const Clock& clock) {
  const std::vector<PathPoint>& points = transit.path1.points;
  std::vector<Tick> ticks;
  long lastMark = -1;
  // The first and last points are left out because the direction needs a neighbour on both sides.
  for (std::size_t i = 1; i + 1 < points.size(); ++i) {
    const double shown = clock.Shown(points[i].seconds);
    // Marks sit on existing path points, not on interpolated ones. A point counts when its shown
    // time rounds to a multiple of 30 minutes, so the mark is within half a minute of it. Several
    // close points may round to the same minute; lastMark lets only the first of them through. Its
    // starting value of -1 is no multiple of 30 and so blocks nothing.
    const long minute = std::lround(shown / 60);
    if (minute % TickMinutes != 0 || minute == lastMark) continue;
    lastMark = minute;
    const PathPoint& a = points[i - 1];
    const PathPoint& b = points[i + 1];
    const svg::Point pa = Turned(a.x, a.y, track.At(a.seconds));
    const svg::Point pb = Turned(b.x, b.y, track.At(b.seconds));
    const svg::Point at = Turned(points[i].x, points[i].y, track.At(points[i].seconds));
    // Taken from the turned neighbours, so that it follows the path as drawn, including the bend
    // from the sky's rotation.
    const Vec along = Unit(pb.x - pa.x, pb.y - pa.y);
    d.Mark(at, along, Site1Look, 5);
    ticks.push_back({at, along, points[i].seconds});
  }
  return ticks;
}

// The Sun's altitude every 5 minutes from an hour before contact I to an
// hour after IV, widened to half an hour beyond the sunrise before the
// transit and the sunset after it when they are at most six hours away.
std::vector<std::pair<double, double>> Altitudes(const Transit& transit,
                                                 const Conventions& conventions) {
  const double first = transit.path1.points.front().seconds;
  const double last = transit.path1.points.back().seconds;
  std::vector<std::pair<double, double>> day;
  // Samples the full six hours on both sides first; the strip's real limits can only be chosen
  // once the risings and settings in that span are known.
  for (double t = first - DayReach;; t = std::min(t + 300, last + DayReach)) {
    day.emplace_back(t, ViewAt(transit, t, conventions).altitude);
    if (t >= last + DayReach) break;
  }
  double start = first - StripMargin;
  double end = last + StripMargin;
  for (std::size_t i = 1; i < day.size(); ++i) {
    const auto& [t0, a0] = day[i - 1];
    const auto& [t1, a1] = day[i];
    if (a0 < SunriseAltitude && a1 >= SunriseAltitude && t1 <= first)
      start = std::min(t0, first) - 1800;
    // Here the first sunset after the transit has to win. Once it has moved the end, the last test
    // turns later ones away. Taking the larger value keeps at least the hour after contact IV.
    if (a0 >= SunriseAltitude && a1 < SunriseAltitude && t0 >= last && end == last + StripMargin) {
      end = std::max(end, t1 + 1800);
    }
  }
  std::vector<std::pair<double, double>> altitudes;
  for (const auto& sample : day) {
    // The strip begins and ends on samples, so its edges can fall up to five minutes inside the
    // chosen limits, and it never reaches past the sampled span.
    if (sample.first >= start && sample.first <= end) altitudes.push_back(sample);
  }
  return altitudes;
}

// The stretch from the first to the last moment the site sees Venus on the
// disc with the Sun up, UT seconds; none when it never does.
std::optional<std::pair<double, double>> SeenStretch(const Transit& transit) {
  // If the Sun sets and rises again during the transit, two sunlit pieces are merged into one
  // stretch that includes the dark gap between them. DrawStrip shades such pieces separately.
  std::optional<std::pair<double, double>> seen;
  for (const Piece& piece : SplitAtHorizon(transit.path1.points)) {
    if (!piece.sunUp) continue;
    const double a = piece.points.front().seconds;
    const double b = piece.points.back().seconds;
    seen = seen ? std::pair{std::min(seen->first, a), std::max(seen->second, b)} : std::pair{a, b};
  }
  return seen;
}

// Rounds to whole minutes before splitting into hours, so 3599 s reads "1 h 00 min" and the
// minutes can never show 60.
std::string Duration(double seconds) {
  const long minutes = std::lround(seconds / 60);
  char text[32];
  std::snprintf(text, sizeof text, "%ld h %02ld min", minutes / 60, minutes % 60);
  return text;
}

// Besides drawing, this appends one line of text to events for each sunrise or sunset found, in
// order of time.
void DrawStrip(const Drawing& d, const Transit& transit, const SiteNotes& notes, const Clock& clock,
               std::vector<std::string>& events) {
  const std::vector<std::pair<double, double>> altitudes = Altitudes(transit, notes.conventions);
  double low = 0;
  double high = 10;
  for (const auto& [t, a] : altitudes) {
    low = std::min(low, a);
    high = std::max(high, a);
  }
  // The range opens outward to tens and always contains the horizon: a lowest altitude of -23.4
  // gives -30 and a highest of 47.2 gives 50. When the Sun never goes below 0, the floor is set to
  // -10 to leave room under the horizon line.
  low = std::floor(low / 10) * 10 - (low < 0 ? 0 : 10);
  high = std::ceil(high / 10) * 10;
  low = std::max(low, -90.0);
  const Axis x{altitudes.front().first, altitudes.back().first, Strip.left, Strip.right};
  // Bottom comes before top because the canvas counts downward and higher altitudes must appear
  // higher up.
  const Axis y{low, high, Strip.bottom, Strip.top};
  d.Label({Strip.left, Strip.top - 30}, "The Sun's altitude through the transit", 13,
          svg::Anchor::Start, true);
  // Venus on the disc with the Sun up: shaded.
  for (const Piece& piece : SplitAtHorizon(transit.path1.points)) {
    if (!piece.sunUp) continue;
    const double a = x(piece.points.front().seconds);
    const double b = x(piece.points.back().seconds);
    // The shading goes in before the frame, the horizon line and the curve, which would otherwise
    // be covered by it.
    d.shapes.emplace_back(
        svg::Rect{{a, Strip.top}, b - a, Strip.bottom - Strip.top, {"none", 0, "", SeenFill}});
  }
  d.shapes.emplace_back(svg::Rect{{Strip.left, Strip.top},
                                  Strip.right - Strip.left,
                                  Strip.bottom - Strip.top,
                                  {"black", 1, "", "none"}});
  // Degrees on the left, the horizon marked.
  const double step = NiceStep(high - low, 5);
  // Counting in whole steps puts the labels on round values: from -30 with a step of 20, k starts
  // at -1 and the first label is -20. The tiny allowance keeps the top label when rounding pushes
  // it just past the limit.
  for (auto k = static_cast<long>(std::ceil(low / step));
       static_cast<double>(k) * step <= high + 1e-9; ++k) {
    const double a = static_cast<double>(k) * step;
    d.Line({Strip.left - 5, y(a)}, {Strip.left, y(a)}, {"black", 1, "", "none"});
    // Adding 0.0 turns a negative zero from the rounding into plain zero, so no label reads "-0".
    d.Label({Strip.left - 8, y(a)}, Fixed(std::round(a) + 0.0, 0) + "\u00b0", 11, svg::Anchor::End);
  }
  if (low < 0 && high > 0) {
    d.Line({Strip.left, y(0)}, {Strip.right, y(0)}, {"#5b4a2f", 1.5, "", "none"});
  }
  // The clock below.
  const double span = altitudes.back().first - altitudes.front().first;
  const double clockStep = ClockStep(span);
  // Marks must be round on the shown clock, not in UT. The difference is measured once at the left
  // edge and held across the strip. With an offset of 3600 s, a start at 10000 s and hourly marks,
  // k starts at 4: 14400 s on the clock, drawn at 10800 s UT.
  const double offset = clock.Shown(altitudes.front().first) - altitudes.front().first;
  for (auto k = static_cast<long>(std::ceil((altitudes.front().first + offset) / clockStep));
       static_cast<double>(k) * clockStep - offset <= altitudes.back().first; ++k) {
    const double shown = static_cast<double>(k) * clockStep;
    const double px = x(shown - offset);
    d.Line({px, Strip.bottom}, {px, Strip.bottom + 5}, {"black", 1, "", "none"});
    d.Label({px, Strip.bottom + 15}, ClockMinutesText(shown), 11, svg::Anchor::Middle);
  }
  d.Label({Strip.right, Strip.bottom + 32}, clock.Name(transit.greatest), 11, svg::Anchor::End);
  // The curve.
  std::vector<svg::Point> curve;
  curve.reserve(altitudes.size());
  for (const auto& [t, a] : altitudes) curve.push_back({x(t), y(a)});
  // Clipping may return several parts; separate lines keep the gaps between them open.
  for (std::vector<svg::Point>& part : ClipToBox(curve, Strip)) {
    d.shapes.emplace_back(svg::Polyline{std::move(part), {"#c0392b", 2, "", "none"}});
  }
  // The contacts.
  for (const ContactPoint& c : transit.path1.contacts) {
    const double px = x(c.at.seconds);
    d.Line({px, Strip.top}, {px, Strip.bottom}, {"black", 0.8, "3 3", "none"});
    d.Label({px, Strip.top - 8}, Roman[c.number], 11, svg::Anchor::Middle, true);
  }
  // Sunrise and sunset within the strip: where the altitude crosses the
  // almanac's, found between the samples that bracket it to half a second.
  const auto aboveRising = [&](double seconds) {
    return ViewAt(transit, seconds, notes.conventions).altitude - SunriseAltitude;
  };
  for (std::size_t i = 1; i < altitudes.size(); ++i) {
    const auto& [t0, a0] = altitudes[i - 1];
    const auto& [t1, a1] = altitudes[i];
    // Both samples are tested with the same comparison, so one that lies exactly on the limit
    // counts as above it and no crossing is counted twice.
    if ((a0 < SunriseAltitude) == (a1 < SunriseAltitude)) continue;
    const double t = Crossing(aboveRising, t0, t1, 0.5);
    const bool rise = a1 > a0;
    const double px = x(t);
    // The marker stands on the horizon line, not at the altitude where the crossing was found.
    const double py = y(0);
    d.shapes.emplace_back(
        svg::Polyline{{{px, py - 7}, {px + 6, py + 4}, {px - 6, py + 4}, {px, py - 7}},
                      {"black", 1, "", "black"}});
    events.push_back(std::string(rise ? "sunrise " : "sunset ") + clock.Text(t));
  }
}

// The variable y is a running cursor: each row moves it before drawing. Contacts, the not-seen
// message and the events vary the number of rows, so later rows have no fixed position.
void DrawLegend(const Drawing& d, const Transit& transit, const SiteNotes& notes,
                const Clock& clock, const std::vector<std::string>& events) {
  double y = 96;
  const double line = 20;
  d.Label({Legend, y}, notes.name.empty() ? "The site" : notes.name, 15, svg::Anchor::Start, true);
  y += line;
  d.Label({Legend, y}, SiteText(transit.site1), 12);
  y += line;
  d.Label({Legend, y}, "times " + clock.Name(transit.greatest), 12);
  y += line + 6;
  d.Label({Legend, y}, "Contacts as seen from here:", 13, svg::Anchor::Start, true);
  for (const ContactPoint& c : transit.path1.contacts) {
    y += line;
    char altitude[64];
    std::snprintf(altitude, sizeof altitude, "Sun %+.0f\u00b0", c.at.sunAltitude);
    d.Label({Legend, y}, Roman[c.number], 12, svg::Anchor::Start, true);
    d.Label({Legend + 34, y}, clock.Text(c.at.seconds), 12);
    // Uses the unrounded altitude: 0.3 prints as +0 and counts as up, while -0.3 prints as -0 with
    // the note added.
    d.Label({Legend + 90, y},
            std::string(altitude) + (c.at.sunAltitude > 0 ? "" : ", below the horizon"), 12);
  }
  y += line + 6;
  const std::optional<std::pair<double, double>> seen = SeenStretch(transit);
  if (seen) {
    d.Label({Legend, y},
            "Seen from " + clock.Text(seen->first) + " to " + clock.Text(seen->second) + " (" +
                Duration(seen->second - seen->first) + ")",
            13, svg::Anchor::Start, true);
  } else {
    d.Label({Legend, y}, "Not seen from here: the Sun is", 13, svg::Anchor::Start, true);
    y += line - 2;
    d.Label({Legend, y}, "below the horizon throughout", 13, svg::Anchor::Start, true);
  }
  for (const std::string& event : events) {
    y += line;
    d.Label({Legend, y}, event, 12);
  }
  y += line + 6;
  d.Sample({Legend, y}, Site1Look, false);
  d.Label({Legend + 38, y}, "Venus's centre, marks every 30 min", 12);
  y += line;
  d.Sample({Legend, y}, Site1Look, true);
  d.Label({Legend + 38, y}, "dashed: the Sun below the horizon", 12);
  y += line + 4;
  // The same radius formula as at the contacts, so the sample stays true to scale: a ratio of 0.03
  // would give 7.5 pixels.
  d.shapes.emplace_back(svg::Circle{
      {Legend + 15, y}, transit.venusRadius * SunRadius, {"black", 1.2, "", "#d4d4d4"}});
  d.Label({Legend + 38, y}, "Venus to scale at contacts I to IV", 12);
  y += line + 6;
  d.Label({Legend, y}, "The Sun as you see it, the zenith up:", 12);
  y += line - 4;
  d.Label({Legend, y}, "the picture turns with the sky, so", 12);
  y += line - 4;
  d.Label({Legend, y}, "the path bends where it turns fast.", 12);
}

}  // namespace

// In degrees and not unwrapped, so it may jump by a full turn between moments; code that
// interpolates should go through TrackOf.
double ZenithAngle(const Transit& transit, double seconds, const Conventions& conventions) {
  return ViewAt(transit, seconds, conventions).zenithAngle;
}

svg::Scene SiteFigure(const Transit& transit, const SiteNotes& notes) {
  svg::Scene scene;
  scene.width = Width;
  scene.height = Height;
  const Clock clock{transit.date, notes.zone, transit.site1.longitude * ERFA_DR2D};
  const std::string where = notes.name.empty() ? SiteText(transit.site1) : notes.name;
  scene.title = "Transit of Venus, " + TransitDates(transit) + ", from " + where;
  // Refers to the scene's own list, so shapes added through either name share one order.
  const Drawing d{scene.shapes};
  scene.shapes.emplace_back(svg::Rect{{0, 0}, Width, Height, {"none", 0, "", "white"}});
  d.Label({20, 30}, scene.title, 20, svg::Anchor::Start, true);
  d.Label(
      {20, 54},
      "Venus crossing the Sun as seen from " + where + ", times " + clock.Name(transit.greatest),
      13);
  const ZenithTrack track = TrackOf(transit, notes.conventions);
  DrawSun(d);
  // Drawn before the path, so that the path's line stays visible across Venus's discs.
  for (const ContactPoint& c : transit.path1.contacts) {
    d.shapes.emplace_back(svg::Circle{Turned(c.at.x, c.at.y, track.At(c.at.seconds)),
                                      transit.venusRadius * SunRadius,
                                      {"black", 1.2, "", "#d4d4d4"}});
  }
  DrawPath(d, transit, track);
  const std::vector<Tick> ticks = DrawTicks(d, transit, track, clock);
  std::vector<std::string> events;
  DrawStrip(d, transit, notes, clock, events);
  DrawLegend(d, transit, notes, clock, events);
  // Safely: at the foot, over the whole width.
  std::string safety = SafeViewing;
  // Baselines fall at 1016, 1035, 1054 and 1073 on a canvas 1080 high, which leaves room for four
  // lines.
  double y = Height - 64;
  // Relies on a newline after the last line too: stepping past it brings start to the text's size
  // and ends the loop. Only the first line is bold.
  for (std::size_t start = 0; start < safety.size();) {
    const std::size_t end = safety.find('\n', start);
    d.Label({20, y}, safety.substr(start, end - start), 13, svg::Anchor::Start, start == 0);
    y += 19;
    start = end + 1;
  }
  // The labels, clear of everything drawn.
  const Box canvas{0, 0, Width, Height};
  const double venus = transit.venusRadius * SunRadius;
  for (const ContactPoint& c : transit.path1.contacts) {
    const svg::Point p = Turned(c.at.x, c.at.y, track.At(c.at.seconds));
    Vec out = Unit(p.x - SunCentre.x, p.y - SunCentre.y);
    if (c.number == 2 || c.number == 3) out = {-out.x, -out.y};
    d.LabelAtFirstFree(PlacesAround(p, out, venus + 12), Roman[c.number], 13, svg::Anchor::Middle,
                       canvas, true);
  }
  for (const Tick& t : ticks) {
    // Toward the disc's centre first: the path's side with room.
    Vec in = Unit(-t.along.y, t.along.x);
    // The normal is flipped when it points away from the centre. For a mark at (350, 300) on a
    // path running right, it is (0, 1); the centre is 100 pixels below, the product is positive
    // and it stays.
    if ((SunCentre.x - t.at.x) * in.x + (SunCentre.y - t.at.y) * in.y < 0) in = {-in.x, -in.y};
    d.LabelAtFirstFree(
        {Offset(t.at, in, 20), Offset(t.at, in, -20), Offset(t.at, in, 30), Offset(t.at, in, -30)},
        clock.Text(t.seconds), 11, svg::Anchor::Middle, canvas);
  }
  return scene;
}

}  // namespace quorvel::sky::figures
