#include "sky/figures/timings_figure.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <utility>

#include "sky/figures/drawing.hpp"
#include "sky/figures/geometry.hpp"
#include "sky/text/format.hpp"
#include "sky/text/text.hpp"
#include "sky/text/time_text.hpp"
#include "sky/text/utf8.hpp"

namespace quorvel::sky::figures {

namespace {

constexpr const char* UsedColour = Site1Colour;
constexpr const char* RejectedColour = "#c0392b";
constexpr const char* UnpairedColour = GeocentreColour;
constexpr const char* StripeFill = "#f1f3f6";
constexpr double NamesLeft = 20;
constexpr double PanelsLeft = 200;
constexpr double PanelGap = 18;
constexpr double RightMargin = 30;
constexpr double RowsTop = 132;
constexpr double RowsHeight = 540;  // px that many rows share; few rows take less
constexpr double CaptionSize = 12;
constexpr double CaptionStep = 19;

// The value with its sign: +2.9, -4.1.
std::string Signed(double value, int decimals) {
  return (value > 0 ? "+" : "") + Fixed(value, decimals);
}

const char* ColourOf(TimingUse use) {
  switch (use) {
    case TimingUse::Used: return UsedColour;
    case TimingUse::Rejected: return RejectedColour;
    case TimingUse::Unpaired: return UnpairedColour;
  }
  return UsedColour;
}

// An observer's row: its timings, in the log's order.
struct Row {
  std::string observer;
  std::vector<const TimingMark*> marks;
  bool flagged = false;   // a timing rejected or unpaired
  bool rejected = false;  // a timing rejected
  double largest = 0;     // the largest |after| / sigma of its timings
};

struct Rows {
  std::vector<Row> drawn;     // in the log's order
  std::size_t observers = 0;  // in the log
  std::size_t flagged = 0;    // observers with a rejected or unpaired timing, in the log
};

// Every observer, or, beyond `most`, those flagged first and then those with
// the largest residuals after the fit, kept in the log's order.
Rows ChooseRows(const std::vector<TimingMark>& marks, std::size_t most) {
  std::vector<Row> all;
  std::map<std::string, std::size_t> index;
  for (const TimingMark& m : marks) {
    const auto [at, added] = index.emplace(m.observer, all.size());
    if (added) all.push_back({m.observer, {}, false, false, 0});
    Row& row = all[at->second];
    row.marks.push_back(&m);
    row.flagged = row.flagged || m.use != TimingUse::Used;
    row.rejected = row.rejected || m.use == TimingUse::Rejected;
    if (std::isfinite(m.after)) row.largest = std::max(row.largest, std::fabs(m.after) / m.sigma);
  }
  Rows rows;
  rows.observers = all.size();
  rows.flagged = static_cast<std::size_t>(
      std::count_if(all.begin(), all.end(), [](const Row& r) { return r.flagged; }));
  if (all.size() <= most) {
    rows.drawn = std::move(all);
    return rows;
  }
  std::vector<std::size_t> order(all.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&all](std::size_t a, std::size_t b) {
    if (all[a].flagged != all[b].flagged) return all[a].flagged;
    return all[a].largest > all[b].largest;
  });
  order.resize(most);
  std::sort(order.begin(), order.end());
  for (const std::size_t i : order) rows.drawn.push_back(std::move(all[i]));
  return rows;
}

// Half the span of the residual axis, seconds: the used and unpaired
// timings with their bars, and rejected ones that lie within twice as far;
// at least a second, with a margin. Gross errors, which are minutes, would
// otherwise squeeze the seconds the fit is about into a line.
double Reach(const std::vector<Row>& rows) {
  const auto extent = [](double v, double sigma) {
    return std::isfinite(v) ? std::fabs(v) + sigma : 0.0;
  };
  double kept = 0;
  for (const Row& row : rows) {
    for (const TimingMark* m : row.marks) {
      if (m->use == TimingUse::Rejected) continue;
      kept = std::max({kept, extent(m->before, m->sigma), extent(m->after, m->sigma)});
    }
  }
  double reach = kept;
  for (const Row& row : rows) {
    for (const TimingMark* m : row.marks) {
      for (const double v : {m->before, m->after}) {
        const double e = extent(v, m->sigma);
        if (m->use == TimingUse::Rejected && e <= 2 * kept) reach = std::max(reach, e);
      }
    }
  }
  return std::max(1.0, reach * 1.08);
}

// One panel per contact kind the drawn rows hold, side by side, sharing the
// residual axis.
struct Panel {
  ContactKind contact = ContactKind::I;
  Box box;
  Axis x;
};

std::vector<Panel> PanelsFor(const std::vector<Row>& rows, double reach, double width,
                             double bottom) {
  bool present[ContactKinds] = {};
  for (const Row& row : rows) {
    for (const TimingMark* m : row.marks) present[static_cast<std::size_t>(m->contact)] = true;
  }
  const auto kinds = static_cast<double>(std::count(std::begin(present), std::end(present), true));
  const double panelWidth = (width - RightMargin - PanelsLeft - PanelGap * (kinds - 1)) / kinds;
  std::vector<Panel> panels;
  double left = PanelsLeft;
  for (std::size_t k = 0; k < ContactKinds; ++k) {
    if (!present[k]) continue;
    const Box box{left, RowsTop, left + panelWidth, bottom};
    panels.push_back({static_cast<ContactKind>(k), box, {-reach, reach, box.left, box.right}});
    left += panelWidth + PanelGap;
  }
  return panels;
}

// The panel's header, grid, zero line and tick labels above and below.
void DrawPanelAxes(const Drawing& d, const Panel& p) {
  const svg::Style grid{GridColour, 0.8, "", "none"};
  const double step = NiceStep(p.x.high - p.x.low, 4);
  const int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step)));
  for (long k = std::lround(std::ceil(p.x.low / step)); static_cast<double>(k) * step <= p.x.high;
       ++k) {
    const double v = static_cast<double>(k) * step;
    if (k != 0) d.Line({p.x(v), p.box.top}, {p.x(v), p.box.bottom}, grid);
    const std::string text = (k > 0 ? "+" : "") + Fixed(v, decimals);
    d.Label({p.x(v), p.box.top - 10}, text, 10, svg::Anchor::Middle);
    d.Label({p.x(v), p.box.bottom + 12}, text, 10, svg::Anchor::Middle);
  }
  d.Line({p.x(0), p.box.top}, {p.x(0), p.box.bottom}, {"#555555", 1.2, "", "none"});
  d.Label({(p.box.left + p.box.right) / 2, p.box.top - 30},
          "contact " + std::string(ContactName(p.contact)), 13, svg::Anchor::Middle, true);
}

// The observers' names beside every other row's stripe.
void DrawRowNames(const Drawing& d, const std::vector<Row>& rows, double rowHeight, double right) {
  const double size = std::min(12.0, rowHeight * 0.85);
  const auto most = static_cast<std::size_t>((PanelsLeft - NamesLeft - 10) / (size * 0.62));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const double top = RowsTop + static_cast<double>(i) * rowHeight;
    if (i % 2 == 1) {
      d.shapes.emplace_back(svg::Rect{
          {NamesLeft - 6, top}, right - NamesLeft + 6, rowHeight, {"none", 0, "", StripeFill}});
    }
    std::string name = rows[i].observer;
    if (TextBox({{}, name, size}).right > PanelsLeft - NamesLeft - 10) {
      name = CutToWidth(name, most, "\u2026");  // whole characters
    }
    // Drawing::Label's placement, in the rejected timings' colour where there is one.
    d.shapes.emplace_back(svg::Text{{NamesLeft, top + rowHeight / 2 + size * 0.35},
                                    std::move(name),
                                    size,
                                    svg::Anchor::Start,
                                    rows[i].rejected ? RejectedColour : "black",
                                    rows[i].rejected});
  }
}

// A value's mark at (x, y) by its kind: before the fit an open circle; after
// it a filled circle, a cross when rejected, an open square when unpaired.
void DrawMark(const Drawing& d, svg::Point at, bool after, TimingUse use, double r) {
  const std::string colour = ColourOf(use);
  if (!after) {
    d.shapes.emplace_back(svg::Circle{at, r, {colour, 1.3, "", "white"}});
  } else if (use == TimingUse::Rejected) {
    const svg::Style cross{colour, 2, "", "none"};
    d.Line({at.x - r, at.y - r}, {at.x + r, at.y + r}, cross);
    d.Line({at.x - r, at.y + r}, {at.x + r, at.y - r}, cross);
  } else if (use == TimingUse::Unpaired) {
    d.shapes.emplace_back(
        svg::Rect{{at.x - r, at.y - r}, 2 * r, 2 * r, {colour, 1.3, "", "white"}});
  } else {
    d.shapes.emplace_back(svg::Circle{at, r, {colour, 1, "", colour}});
  }
}

// What the values leave for later: the room their marks take, and the
// labels of those beyond the axis, which go where they touch neither.
struct Pending {
  std::vector<Box> marks;
  std::vector<std::pair<svg::Text, Box>> labels;  // the label, and the panel it stays in
};

// One value with its bar of plus and minus sigma, or, beyond the axis, an
// arrow at the panel's edge (and, later, its value on the row's middle `y`
// when no other value of the timing has been labelled).
void DrawValue(const Drawing& d, const Panel& p, const TimingMark& m, bool after, double y,
               double shift, double r, Pending& pending) {
  const double value = after ? m.after : m.before;
  const double at = after ? y + shift : y - shift;
  if (!std::isfinite(value)) return;
  const std::string colour = ColourOf(m.use);
  if (value < p.x.low || value > p.x.high) {
    const double side = value > p.x.high ? 1 : -1;
    const double tip = side > 0 ? p.box.right - 2 : p.box.left + 2;
    d.shapes.emplace_back(
        svg::Polyline{{{tip, at}, {tip - side * 8, at - r}, {tip - side * 8, at + r}, {tip, at}},
                      {colour, 1, "", colour}});
    pending.marks.push_back({tip - 8, at - r, tip + 8, at + r});
    const bool labelled = !pending.labels.empty() && pending.labels.back().first.at.y == y &&
                          pending.labels.back().second.left == p.box.left;
    if (labelled) return;
    pending.labels.push_back({svg::Text{{tip - side * 11, y},
                                        Signed(value, 1) + " s",
                                        10,
                                        side > 0 ? svg::Anchor::End : svg::Anchor::Start},
                              p.box});
    return;
  }
  const double left = p.x(value - m.sigma);
  const double right = p.x(value + m.sigma);
  const svg::Style bar{colour, 1, "", "none"};
  for (std::vector<svg::Point>& part : ClipToBox({{left, at}, {right, at}}, p.box)) {
    d.shapes.emplace_back(svg::Polyline{std::move(part), bar});
  }
  for (const double end : {left, right}) {
    if (end >= p.box.left && end <= p.box.right) d.Line({end, at - r}, {end, at + r}, bar);
  }
  const double x = p.x(value);
  DrawMark(d, {x, at}, after, m.use, r);
  pending.marks.push_back({x - r, at - r, x + r, at + r});
}

// Every drawn timing in its row and its contact's panel: before the fit a
// little above the row's middle, after it a little below; then the values
// beyond the axis where they have room (the caption lists the rejected).
void DrawTimings(std::vector<svg::Shape>& shapes, const std::vector<Row>& rows,
                 const std::vector<Panel>& panels, double rowHeight) {
  const double shift = std::max(2.5, rowHeight * 0.2);
  const double r = std::clamp(rowHeight * 0.22, 2.5, 4.5);
  Pending pending;
  const Drawing d{shapes, &pending.marks};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const double y = RowsTop + (static_cast<double>(i) + 0.5) * rowHeight;
    for (const TimingMark* m : rows[i].marks) {
      const auto panel = std::find_if(panels.begin(), panels.end(),
                                      [m](const Panel& p) { return p.contact == m->contact; });
      if (panel == panels.end()) continue;
      // After first: where both lie beyond the axis, its value is the one labelled.
      DrawValue(d, *panel, *m, true, y, shift, r, pending);
      DrawValue(d, *panel, *m, false, y, shift, r, pending);
    }
  }
  for (const auto& [label, within] : pending.labels) {
    d.LabelIfFree(label.at, label.text, label.size, label.anchor, within);
  }
}

// The key, in a row under the title.
void DrawKey(const Drawing& d, const std::vector<TimingMark>& marks) {
  const auto any = [&marks](TimingUse use) {
    return std::any_of(marks.begin(), marks.end(),
                       [use](const TimingMark& m) { return m.use == use; });
  };
  const double y = 62;
  double x = NamesLeft;
  const auto item = [&](bool after, TimingUse use, const std::string& text) {
    d.Line({x, y}, {x + 24, y}, {ColourOf(use), 1, "", "none"});
    for (const double end : {x, x + 24})
      d.Line({end, y - 4}, {end, y + 4}, {ColourOf(use), 1, "", "none"});
    DrawMark(d, {x + 12, y}, after, use, 4.5);
    d.Label({x + 32, y}, text, 12);
    x += 32 + TextBox({{}, text, 12}).right + 24;
  };
  item(false, TimingUse::Used, "before the fit (IAU parallax), \u00b1 \u03c3");
  item(true, TimingUse::Used, "after the fit, \u00b1 \u03c3");
  if (any(TimingUse::Rejected)) item(true, TimingUse::Rejected, "rejected by the residual rule");
  if (any(TimingUse::Unpaired)) item(true, TimingUse::Unpaired, "unpaired (not used)");
}

// Items joined by "; " into lines of at most `width` px at the caption's
// size, `most` lines at most; what does not fit is counted on the last.
std::vector<std::string> Wrapped(const std::vector<std::string>& items, const std::string& lead,
                                 double width, std::size_t most) {
  const auto fits = [width](const std::string& text) {
    return TextBox({{}, text, CaptionSize}).right <= width;
  };
  std::vector<std::string> lines{lead};
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string& item = items[i];
    const bool first = lines.back() == lead;
    std::string joined = lines.back() + (first ? "" : "; ") + item;
    if (fits(joined) || first) {
      lines.back() = std::move(joined);
      continue;
    }
    if (lines.size() == most) {
      lines.back() += "; and " + std::to_string(items.size() - i) + " more";
      break;
    }
    lines.push_back(item);
  }
  return lines;
}

std::string ResultWords(const TimingsNotes& n) {
  std::string t = "Solar parallax " + Fixed(n.parallax, 4) + " \u00b1 " +
                  Fixed(n.parallaxSigma, 4) + "\u2033;  AU " + Grouped(n.auKm, 0) + " \u00b1 " +
                  Grouped(n.auSigmaKm, 0) + " km;  \u03c7\u00b2/dof ";
  return t + (n.chi2PerDof ? Fixed(*n.chi2PerDof, 2) + " = " + Fixed(n.chi2, 1) + " / " +
                                 std::to_string(n.dof)
                           : std::string("none (no degree of freedom)"));
}

// The lines under the panels: the result, the method and the rule, the
// offsets, the rejected timings and what was left out.
std::vector<std::string> Caption(const std::vector<TimingMark>& marks, const Rows& rows,
                                 const TimingsNotes& n, double width) {
  std::size_t counts[3] = {};
  std::vector<std::string> rejected;
  for (const TimingMark& m : marks) {
    ++counts[static_cast<std::size_t>(m.use)];
    if (m.use != TimingUse::Rejected) continue;
    rejected.push_back("line " + std::to_string(m.line) + " (" + m.observer + ", " +
                       std::string(ContactName(m.contact)) + ") " + Signed(m.after, 1) + " s");
  }
  const bool halley = n.method == TimingMethod::Halley;
  std::string method = std::string(halley ? "Halley's" : "Delisle's") +
                       " method: " + std::to_string(counts[0]) + " of " +
                       std::to_string(marks.size()) + " timings used";
  if (counts[2] > 0) method += ", " + std::to_string(counts[2]) + " unpaired";
  method += n.keepAll ? "; none rejected (--keep-all)"
                      : "; rejected where |residual| > 3 \u00d7 " + Fixed(n.scale, 2) + " \u03c3";
  if (n.chi2PerDof && *n.chi2PerDof > 1) {
    method += "; \u03c3 of the parallax scaled by \u221a(\u03c7\u00b2/dof)";
  }
  std::vector<std::string> lines{ResultWords(n), method};
  if (!n.offsets.empty()) {
    std::string t = "Contact offsets fitted (taken out of the residuals after the fit): ";
    for (const ContactOffset& o : n.offsets) {
      if (&o != &n.offsets.front()) t += ", ";
      t += std::string(ContactName(o.contact)) + " " +
           (o.reference ? "0 (reference)"
                        : Signed(o.value, 2) + " \u00b1 " + Fixed(o.sigma, 2) + " s");
    }
    lines.push_back(t);
  }
  if (halley) {
    lines.emplace_back(
        "Before the fit, each observer's residuals less their weighted mean: "
        "Halley's method lets the clock's error cancel");
  }
  if (!rejected.empty()) {
    for (std::string& l : Wrapped(rejected, "Rejected (after the fit): ", width, 3)) {
      lines.push_back(std::move(l));
    }
  }
  if (rows.drawn.size() < rows.observers) {
    lines.push_back(std::to_string(rows.drawn.size()) + " of " +
                    Grouped(static_cast<double>(rows.observers), 0) +
                    " observers drawn: those with a rejected or unpaired timing first, then the "
                    "largest residuals after the fit; the fit used them all");
  }
  return lines;
}

}  // namespace

svg::Scene TimingsFigure(const std::vector<TimingMark>& marks, const TimingsNotes& notes,
                         const TimingsLayout& layout) {
  const Rows rows = ChooseRows(marks, std::max<std::size_t>(layout.mostRows, 1));
  const double count = static_cast<double>(std::max<std::size_t>(rows.drawn.size(), 1));
  const double rowHeight = std::clamp(RowsHeight / count, 12.0, 30.0);
  const double bottom = RowsTop + count * rowHeight;
  const std::vector<Panel> panels = PanelsFor(rows.drawn, Reach(rows.drawn), layout.width, bottom);
  const std::vector<std::string> caption =
      Caption(marks, rows, notes, layout.width - 2 * NamesLeft);

  svg::Scene scene;
  scene.width = layout.width;
  scene.height = bottom + 64 + static_cast<double>(caption.size()) * CaptionStep;
  scene.title =
      "Contact timings of the transit of " + notes.transit + ": residuals before and after the fit";
  const Drawing d{scene.shapes};
  scene.shapes.emplace_back(svg::Rect{{0, 0}, scene.width, scene.height, {"none", 0, "", "white"}});
  d.Label({NamesLeft, 30}, scene.title, 20, svg::Anchor::Start, true);
  DrawKey(d, marks);
  const double right = panels.empty() ? PanelsLeft : panels.back().box.right;
  DrawRowNames(d, rows.drawn, rowHeight, right);
  for (const Panel& p : panels) DrawPanelAxes(d, p);
  DrawTimings(scene.shapes, rows.drawn, panels, rowHeight);
  for (const Panel& p : panels) {
    scene.shapes.emplace_back(svg::Rect{{p.box.left, p.box.top},
                                        p.box.right - p.box.left,
                                        p.box.bottom - p.box.top,
                                        {"black", 1, "", "none"}});
  }
  d.Label({right, bottom + 32}, "observed \u2212 predicted, seconds", 12, svg::Anchor::End, true);
  double y = bottom + 60;
  for (std::size_t i = 0; i < caption.size(); ++i, y += CaptionStep) {
    d.Label({NamesLeft, y}, caption[i], i == 0 ? 13 : CaptionSize, svg::Anchor::Start, i == 0);
  }
  return scene;
}

std::vector<TimingMark> TimingMarks(const TimingsReduction& reduction, TimingMethod method) {
  std::vector<TimingMark> marks;
  marks.reserve(reduction.timings.size());
  for (const ReducedTiming& t : reduction.timings) {
    marks.push_back({t.timing->line, t.timing->observer, t.timing->contact, t.residual,
                     t.fit.fitted, t.sigma, t.fit.use});
  }
  if (method != TimingMethod::Halley) return marks;
  // Each observer's weighted mean residual, of its used timings (of all
  // where none is used): the clock offset Halley's method does not ask for.
  std::map<std::string, std::array<double, 4>> sums;  // used: sum w r, sum w; all: the same
  for (const TimingMark& m : marks) {
    const double w = 1 / (m.sigma * m.sigma);
    std::array<double, 4>& s = sums[m.observer];
    if (m.use == TimingUse::Used) {
      s[0] += w * m.before;
      s[1] += w;
    }
    s[2] += w * m.before;
    s[3] += w;
  }
  for (TimingMark& m : marks) {
    const std::array<double, 4>& s = sums[m.observer];
    m.before -= s[1] > 0 ? s[0] / s[1] : s[2] / s[3];
  }
  return marks;
}

TimingsNotes TimingsNotesOf(const TimingsReduction& reduction, const TimingFitOptions& options) {
  const TimingFit& fit = reduction.fit;
  TimingsNotes n;
  n.transit = DateText(reduction.day);
  n.method = options.method;
  n.keepAll = options.keepAll;
  n.parallax = fit.parallax;
  n.parallaxSigma = fit.parallaxSigmaScaled;
  n.auKm = fit.auKm;
  n.auSigmaKm = fit.auSigmaKm;
  n.chi2PerDof = fit.chi2PerDof;
  n.chi2 = fit.chi2;
  n.dof = fit.dof;
  n.scale = fit.scale;
  n.offsets = fit.offsets;
  return n;
}

}  // namespace quorvel::sky::figures
