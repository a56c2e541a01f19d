/*
 * Draws a chart of the astronomical unit found from each observation, against time, with the
 * combined value and the IAU value across it. One pair of axes is fitted to all the data first,
 * and the grid, band, points and rings all go through it, so they agree. Shapes are appended back
 * to front: ground, grid, band, points, frame, then key and notes. Optional values that are absent
 * leave out their part of the drawing or the text.
 */
#include "sky/figures/results_figure.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "sky/figures/drawing.hpp"
#include "sky/text/format.hpp"
#include "sky/text/time_text.hpp"

namespace quorvel::sky::figures {

namespace {

constexpr double MinuteSeconds = 60;
// These looks serve both the plotted points and the key, so a change here keeps the two alike.
const Look ClassicLook{"#555555", 1.4, Marker::Square};
const Look RigorousLook{Site1Colour, 1.4, Marker::Dot};
constexpr const char* BandFill = "#d9e4f2";
constexpr const char* IauDash = "10 3 2 3";

// The figure's axes: value (AU) up, time across.
struct Axes {
  // Seconds to canvas px.
  Axis x;
  // Earth radii to canvas px.
  Axis y;
};

// Axes that hold every value with its error bar, the combined band and the
// IAU value, and every observation's time, with a margin.
Axes AxesFor(const std::vector<AuPoint>& points, const ResultsNotes& notes, const Box& area,
             double iau) {
  // Starting from iau keeps its line inside the frame and gives a range even when no observation
  // has a value.
  double low = iau;
  double high = iau;
  double first = 0;
  double last = 0;
  bool anyTime = false;
  const auto include = [&](const std::optional<double>& v, const std::optional<double>& sigma) {
    if (!v || !std::isfinite(*v)) return;
    // A sigma that is absent or not finite counts as 0, so the value still widens the range but an
    // infinite bar cannot.
    const double e = sigma && std::isfinite(*sigma) ? *sigma : 0;
    low = std::min(low, *v - e);
    high = std::max(high, *v + e);
  };
  for (const AuPoint& p : points) {
    include(p.classic, p.classicSigma);
    include(p.rigorous, p.rigorousSigma);
    // The first observation replaces the initial 0 instead of being compared with it; otherwise
    // times near 80000 s would share an axis stretched back to 0. Times count even where both
    // values are absent.
    first = anyTime ? std::min(first, p.seconds) : p.seconds;
    last = anyTime ? std::max(last, p.seconds) : p.seconds;
    anyTime = true;
  }
  include(notes.combined.au, notes.combined.auSigma);
  // The floor of a ten-thousandth of iau keeps high above low when all values coincide, since Axis
  // divides by their difference.
  const double pad = std::max((high - low) * 0.08, iau * 1e-4);
  low -= pad;
  high += pad;
  // A single observation gets five minutes either side, so its axis spans 600 s rather than
  // nothing.
  const double timePad = std::max((last - first) * 0.06, 5 * MinuteSeconds);
  first -= timePad;
  last += timePad;
  // Canvas y grows downwards, so the value axis runs from area.bottom to area.top to put larger
  // values higher.
  return {{first, last, area.left, area.right}, {low, high, area.bottom, area.top}};
}

void DrawGrid(const Drawing& d, const Axes& axes, const Box& area) {
  const Axis& x = axes.x;
  const Axis& y = axes.y;
  const svg::Style grid{GridColour, 0.8, "", "none"};
  const double valueStep = NiceStep(y.high - y.low, 8);
  // Just enough decimals to tell neighbouring ticks apart: a step of 20 needs none, 0.5 needs one
  // and 0.02 needs two.
  const int decimals = valueStep >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(valueStep)));
  // Ticks are whole multiples of the step, counted by an integer so that rounding does not build
  // up. With y.low = 23410 and a step of 20, k starts at 1171 and the first tick is 23420.
  for (long k = std::lround(std::ceil(y.low / valueStep));
       static_cast<double>(k) * valueStep <= y.high; ++k) {
    const double v = static_cast<double>(k) * valueStep;
    d.Line({area.left, y(v)}, {area.right, y(v)}, grid);
    d.Label({area.left - 8, y(v)}, Grouped(v, decimals), 11, svg::Anchor::End);
  }
  const double timeStep = ClockStep(x.high - x.low);
  for (long k = std::lround(std::ceil(x.low / timeStep));
       static_cast<double>(k) * timeStep <= x.high; ++k) {
    const double t = static_cast<double>(k) * timeStep;
    d.Line({x(t), area.top}, {x(t), area.bottom}, grid);
    d.Label({x(t), area.bottom + 16}, ClockMinutesText(t), 11, svg::Anchor::Middle);
  }
  d.Label({area.left - 8, area.top - 14}, "AU, Earth radii", 12, svg::Anchor::End, true);
  d.Label({area.right, area.bottom + 36}, "time of the observation (UT)", 12, svg::Anchor::End,
          true);
}

// The combined value with its band of plus and minus sigma, and the IAU value.
void DrawCombined(const Drawing& d, const Combined& combined, const Axis& y, const Box& area,
                  double iau) {
  if (combined.au) {
    if (combined.auSigma) {
      // AxesFor leaves an infinite sigma out of the range, so the band is cut to the frame here;
      // its top is the smaller y.
      const double top = std::max(y(*combined.au + *combined.auSigma), area.top);
      const double bottom = std::min(y(*combined.au - *combined.auSigma), area.bottom);
      d.shapes.emplace_back(svg::Rect{
          {area.left, top}, area.right - area.left, bottom - top, {"none", 0, "", BandFill}});
    }
    d.Line({area.left, y(*combined.au)}, {area.right, y(*combined.au)},
           {RigorousLook.colour, 1.2, "", "none"});
  }
  d.Line({area.left, y(iau)}, {area.right, y(iau)}, {"black", 1.5, IauDash, "none"});
}

// One value at canvas x `t`, with its error bar clipped to the frame.
void DrawPoint(const Drawing& d, double t, const std::optional<double>& v,
               const std::optional<double>& sigma, const Look& look, const Axis& y,
               const Box& area) {
  if (!v || !std::isfinite(*v)) return;
  const svg::Point at{t, y(*v)};
  if (sigma && std::isfinite(*sigma)) {
    const double top = y(*v + *sigma);
    const double bottom = y(*v - *sigma);
    const svg::Style bar{look.colour, 1.2, "", "none"};
    for (std::vector<svg::Point>& part : ClipToBox({{t, top}, {t, bottom}}, area)) {
      d.shapes.emplace_back(svg::Polyline{std::move(part), bar});
    }
    for (const double end : {top, bottom}) {
      // A cap is drawn only if its end lies within the frame, so a clipped bar shows no false end.
      if (end >= area.top && end <= area.bottom) d.Line({t - 4, end}, {t + 4, end}, bar);
    }
  }
  // The mark comes after its bar so that it lies on top.
  d.Mark(at, {1, 0}, look, 5);
}

// The key, in a row above the frame.
void DrawKey(const Drawing& d, const Box& area, double iau) {
  // kx is the left edge of the current entry and moves on by fixed widths that suit the texts; a
  // longer label needs a larger step after it. The row's height is a fixed canvas y, so the
  // layout's area has to start below it.
  double kx = area.left;
  const double ky = 78;
  d.Mark({kx + 6, ky}, {1, 0}, ClassicLook, 5);
  d.Label({kx + 16, ky}, "classic (quorvel's dialogue)", 12);
  kx += 200;
  d.Mark({kx + 6, ky}, {1, 0}, RigorousLook, 5);
  d.Label({kx + 16, ky}, "rigorous, \u00b1 \u03c3", 12);
  kx += 130;
  d.shapes.emplace_back(svg::Rect{{kx, ky - 6}, 26, 12, {"none", 0, "", BandFill}});
  d.Line({kx, ky}, {kx + 26, ky}, {RigorousLook.colour, 1.2, "", "none"});
  d.Label({kx + 32, ky}, "combined \u00b1 \u03c3", 12);
  kx += 150;
  d.Line({kx, ky}, {kx + 30, ky}, {"black", 1.5, IauDash, "none"});
  d.Label({kx + 36, ky}, "IAU: " + Grouped(iau, 2) + " Earth radii", 12);
}

// The combined result in words.
std::string ResultWords(const Combined& combined) {
  std::string result = "Combined, " + std::to_string(combined.n) + " observations: ";
  // The two early returns come before any number is formatted; after them, sigma, kilometres and
  // chi squared are each added only when present.
  if (!combined.au) return result + "no result";
  // A combined parallax of 0 has no finite AU: said, not drawn as "inf".
  if (!std::isfinite(*combined.au)) return result + "no finite AU (the combined parallax is 0)";
  result += Grouped(*combined.au, 0);
  if (combined.auSigma && std::isfinite(*combined.auSigma)) {
    result += " \u00b1 " + Grouped(*combined.auSigma, 0);
  }
  result += " Earth radii";
  if (combined.auKm) result += " = " + Grouped(*combined.auKm / 1e6, 2) + " million km";
  if (combined.chi2PerDof) {
    result += ";  \u03c7\u00b2 per degree of freedom " + Fixed(*combined.chi2PerDof, 2);
  }
  return result;
}

}  // namespace

svg::Scene ResultsFigure(const std::vector<AuPoint>& points, const ResultsNotes& notes,
                         const ResultsLayout& layout) {
  // Needed before the scene is sized. The plot area comes from the layout and stays put, so the
  // extra height falls below it.
  const bool anyFlagged =
      std::any_of(points.begin(), points.end(), [](const AuPoint& p) { return p.flagged; });
  // A line more at the foot for the flags' note.
  const double height = layout.height + (anyFlagged ? 20 : 0);
  svg::Scene scene;
  scene.width = layout.width;
  scene.height = height;
  scene.title = "The astronomical unit from each observation, " + notes.dates;
  // d refers to the scene's own list, so shapes added through d and those added directly share one
  // drawing order.
  const Drawing d{scene.shapes};
  scene.shapes.emplace_back(svg::Rect{{0, 0}, layout.width, height, {"none", 0, "", "white"}});
  d.Label({20, 30}, scene.title, 20, svg::Anchor::Start, true);
  // A named site reads "name (place)", an unnamed one "site 1: place".
  const auto site = [](const std::string& name, const Site& at, const char* number) {
    return name.empty() ? std::string("site ") + number + ": " + SiteText(at)
                        : name + " (" + SiteText(at) + ")";
  };
  d.Label({20, 52},
          site(notes.site1Name, notes.site1, "1") + ";  " + site(notes.site2Name, notes.site2, "2"),
          12);

  const double iau = AuEarthRadii;
  const Box& area = layout.area;
  const Axes axes = AxesFor(points, notes, area, iau);
  DrawGrid(d, axes, area);
  DrawCombined(d, notes.combined, axes.y, area, iau);
  // Each observation: classic a little left of its time, rigorous a little right.
  for (const AuPoint& p : points) {
    // Both values share one time, so without the 5 px shifts their bars would fall on the same
    // vertical. The diamond and ring below repeat the + 5 and must change with it.
    DrawPoint(d, axes.x(p.seconds) - 5, p.classic, p.classicSigma, ClassicLook, axes.y, area);
    DrawPoint(d, axes.x(p.seconds) + 5, p.rigorous, p.rigorousSigma, RigorousLook, axes.y, area);
    // The diamond and the ring go round the rigorous value only, and are independent: an
    // observation both flagged and set aside gets both.
    if (p.flagged && p.rigorous && std::isfinite(*p.rigorous)) {
      const svg::Point at{axes.x(p.seconds) + 5, axes.y(*p.rigorous)};
      if (at.y >= area.top && at.y <= area.bottom) {
        d.shapes.emplace_back(FlagMark(at, 11));
      }
    }
    if (p.setAside && p.rigorous && std::isfinite(*p.rigorous)) {
      const svg::Point at{axes.x(p.seconds) + 5, axes.y(*p.rigorous)};
      if (at.y >= area.top && at.y <= area.bottom) {
        d.shapes.emplace_back(svg::Circle{at, 10, {"black", 1.5, "3 2", "none"}});
      }
    }
  }
  // The frame follows the points and the band, so its outline stays unbroken where they reach the
  // edge.
  scene.shapes.emplace_back(svg::Rect{{area.left, area.top},
                                      area.right - area.left,
                                      area.bottom - area.top,
                                      {"black", 1, "", "none"}});
  DrawKey(d, area, iau);
  d.Label({area.left, area.bottom + 66}, ResultWords(notes.combined), 13, svg::Anchor::Start, true);
  const bool anyAside =
      std::any_of(points.begin(), points.end(), [](const AuPoint& p) { return p.setAside; });
  // The ring is explained only when some observation is set aside.
  d.Label({area.left, area.bottom + 86},
          std::string("classic and rigorous from the same measured positions; \u03c3 from the "
                      "log's \u03c3 of each coordinate") +
              (anyAside ? "; ringed: set aside by the residual rule" : ""),
          12);
  if (anyFlagged) {
    // Sits 20 px below the note above, in the height added for it at the start.
    d.Label({area.left, area.bottom + 106},
            "in a diamond: flagged, a warning only (still combined): at a site Venus not wholly on "
            "the disc, or the Sun below 15\u00b0",
            12);
  }
  return scene;
}

}  // namespace quorvel::sky::figures
