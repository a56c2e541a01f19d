/*
 * Turns timed disc positions, given as text, into sorted points, then makes an observing log out
 * of two such sets. ReadTrack stops at the first bad row and reports it in problem; PairTracks
 * needs sorted points, picks instants in the common span and asks FitNear for each track's
 * position and error there. PairedLogText writes the resulting lines as CSV. Between these steps
 * times are seconds from 2000-01-01 0 h; they become calendar dates again only in the text.
 */
#include "sky/reduction/track.hpp"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "sky/core/linear.hpp"
#include "sky/reduction/log.hpp"
#include "sky/text/format.hpp"
#include "sky/text/lines.hpp"
#include "sky/text/table.hpp"
#include "sky/text/text.hpp"
#include "sky/text/time_text.hpp"

namespace quorvel::sky {

namespace {

// The Modified Julian Date of 2000-01-01, the tracks' day 0.
constexpr double Mjd2000Day = 51544;

// Seconds after 2000-01-01 0 h of the date and time, and back.
double TrackTime(const CalendarDate& date, double seconds) {
  double mjdZero = 0;
  double mjd = 0;
  // ERFA returns non-zero for a date it does not accept, and NaN then marks the time. Otherwise
  // 2004-06-08, say, is MJD 53164, day 1620, and its 0 h is 139968000 s.
  if (eraCal2jd(date.year, date.month, date.day, &mjdZero, &mjd) != 0)
    return std::numeric_limits<double>::quiet_NaN();
  return (mjd - Mjd2000Day) * 86400 + seconds;
}

}  // namespace

CalendarDate TrackDate(double time, double& seconds) {
  // Rounding down, not towards zero, keeps seconds from 0 up to 86400 before 2000 too: -1 s gives
  // day -1 and 86399 s, in 1999-12-31.
  const double days = std::floor(time / 86400);
  seconds = time - days * 86400;
  CalendarDate date;
  double fraction = 0;
  eraJd2cal(ERFA_DJM0, Mjd2000Day + days, &date.year, &date.month, &date.day, &fraction);
  return date;
}

// One pass: the first line that is neither blank nor a comment is the header, the rest are points.
// When problem is set, points may already hold earlier rows, unsorted, so a caller must look at
// problem first.
TrackText ReadTrack(std::string_view text, const std::string& name) {
  TrackText track;
  text = WithoutByteOrderMark(text);
  std::size_t number = 0;
  char separator = ',';
  std::array<std::size_t, 5> field{};  // date, time, x, y, sigma
  bool header = false;
  std::size_t width = 0;
  bool anySigma = false;
  while (!text.empty()) {
    const std::string_view line = TakeLine(text);
    ++number;
    if (IsBlankOrComment(line)) continue;
    const std::string where = name + ":" + std::to_string(number) + ": ";
    std::string problem;
    if (!header) {
      // The header alone settles the separator; later rows are split, and their numbers read, with
      // the same one.
      separator = SeparatorOf(line);
      const std::optional<std::vector<std::string>> names = SplitFields(line, separator, problem);
      if (!names) {
        track.problem = where + problem;
        return track;
      }
      width = names->size();
      const std::array<const char*, 5> wanted = {"date", "time", "x", "y", "sigma"};
      for (std::size_t c = 0; c < wanted.size(); ++c) {
        field[c] = NoField;
        for (std::size_t f = 0; f < names->size(); ++f) {
          if (SameName((*names)[f], wanted[c])) field[c] = f;
        }
        if (field[c] == NoField && c < 4) {
          track.problem = where + "the header has no column " + wanted[c] +
                          " (a track's columns: date,time,x,y[,sigma])";
          return track;
        }
      }
      header = true;
      continue;
    }
    const std::optional<std::vector<std::string>> split = SplitFields(line, separator, problem);
    if (!split) {
      track.problem = where + problem;
      return track;
    }
    const std::vector<std::string>& fields = *split;
    // Equal widths keep the column indices found in the header within range for each row.
    if (fields.size() != width) {
      track.problem = where + std::to_string(fields.size()) + " fields where the header has " +
                      std::to_string(width);
      return track;
    }
    const std::optional<CalendarDate> date = ParseDate(fields[field[0]]);
    if (!date) {
      track.problem = where + "column date: not YYYY-MM-DD";
      return track;
    }
    const std::optional<double> seconds = ParseTime(fields[field[1]]);
    if (!seconds) {
      track.problem = where + "column time: not hh:mm or hh:mm:ss";
      return track;
    }
    TrackPoint p;
    p.time = TrackTime(*date, *seconds);
    const std::array<double*, 2> xy = {&p.x, &p.y};
    for (std::size_t c = 0; c < 2; ++c) {
      const std::optional<double> value = ParseDecimal(NumberText(fields[field[2 + c]], separator));
      if (!value || std::fabs(*value) > MaxDiscCoordinate) {
        track.problem = where + "column " + (c == 0 ? "x" : "y") +
                        ": not a number of solar radii from -1.5 to 1.5";
        return track;
      }
      *xy[c] = *value;
    }
    if (field[4] != NoField && !fields[field[4]].empty()) {
      p.sigma = ParseSigma(NumberText(fields[field[4]], separator));
      if (!p.sigma) {
        track.problem = where + "column sigma: not a number of solar radii from 1e-12 to 1";
        return track;
      }
      anySigma = true;
    }
    track.points.push_back(p);
  }
  if (!header) {
    track.problem = name + ": the track has no header row";
    return track;
  }
  if (track.points.empty()) {
    track.problem = name + ": the track holds no measurement after its header";
    return track;
  }
  // FitNear takes the weighting from the first point near an instant and then reads the sigma of
  // the others, so a mixed track must not get that far.
  if (anySigma && std::any_of(track.points.begin(), track.points.end(),
                              [](const TrackPoint& p) { return !p.sigma; })) {
    track.problem = name + ": some rows have a sigma and some not: give every row one, or none";
    return track;
  }
  // PairTracks takes the first and last points as the track's span, which holds only in order of
  // time. Rows with equal times keep the order of the text.
  std::stable_sort(track.points.begin(), track.points.end(),
                   [](const TrackPoint& a, const TrackPoint& b) { return a.time < b.time; });
  return track;
}

namespace {

struct Fitted {
  bool ok = false;
  double x = 0;
  double y = 0;
  double sigmaX = 0;
  double sigmaY = 0;
};

// x and y at `t` from the track's points within PairWindow of it.
Fitted FitNear(const std::vector<TrackPoint>& track, double t) {
  // Least squares through the normal equations. Time is counted from t in units of PairWindow, so
  // tau runs from -1 to 1, which keeps the matrix well scaled, and the constant term is itself the
  // position at t.
  Fitted f;
  std::vector<const TrackPoint*> near;
  for (const TrackPoint& p : track) {
    if (std::fabs(p.time - t) <= PairWindow) near.push_back(&p);
  }
  if (near.size() < 2) return f;
  const bool weighted = near.front()->sigma.has_value();
  // Four or more points get a parabola, two or three a line. Without sigmas one point must be left
  // over: 2 points fail, 3 leave one over a line, 4 leave one over a parabola.
  const std::size_t n = near.size() >= 4 ? 3 : 2;
  if (!weighted && near.size() <= n) return f;  // the scatter needs a point more
  std::array<std::array<double, 3>, 3> a{};
  std::array<double, 3> bx{};
  std::array<double, 3> by{};
  for (const TrackPoint* p : near) {
    const double tau = (p->time - t) / PairWindow;
    const std::array<double, 3> row = {1, tau, tau * tau};
    const double w = weighted ? 1 / (*p->sigma * *p->sigma) : 1;
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j) a[i][j] += w * row[i] * row[j];
      bx[i] += w * row[i] * p->x;
      by[i] += w * row[i] * p->y;
    }
  }
  std::vector<double> normal(n * n);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) normal[i * n + j] = a[i][j];
  }
  const std::optional<std::vector<double>> inverse = Inverse(std::move(normal), n);
  // Points that all share one time give a singular matrix; without an inverse the instant is given
  // up.
  if (!inverse) return f;
  const auto inv = [&](std::size_t i, std::size_t j) { return (*inverse)[i * n + j]; };
  std::array<double, 3> px{};
  std::array<double, 3> py{};
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      px[i] += inv(i, j) * bx[j];
      py[i] += inv(i, j) * by[j];
    }
  }
  double chiX = 0;
  double chiY = 0;
  for (const TrackPoint* p : near) {
    const double tau = (p->time - t) / PairWindow;
    const double w = weighted ? 1 / (*p->sigma * *p->sigma) : 1;
    const double rx = p->x - (px[0] + px[1] * tau + (n == 3 ? px[2] * tau * tau : 0));
    const double ry = p->y - (py[0] + py[1] * tau + (n == 3 ? py[2] * tau * tau : 0));
    chiX += w * rx * rx;
    chiY += w * ry * ry;
  }
  // Chi2 per point left over. It is set to 0 when none is, which happens only with sigmas, and
  // fmax then keeps the error those give. With sigmas a value of 4 doubles the error and 0.5
  // leaves it; without them the value estimates one point's variance.
  const double dof = static_cast<double>(near.size() - n);
  const double scaleX = dof > 0 ? chiX / dof : 0;
  const double scaleY = dof > 0 ? chiY / dof : 0;
  f.x = px[0];
  f.y = py[0];
  f.sigmaX = std::sqrt(inv(0, 0) * (weighted ? std::fmax(1, scaleX) : scaleX));
  f.sigmaY = std::sqrt(inv(0, 0) * (weighted ? std::fmax(1, scaleY) : scaleY));
  // Points without sigma that lie exactly on the curve give an error of zero, which could not
  // serve as a weight, so the fit is refused.
  f.ok = std::isfinite(f.x) && std::isfinite(f.y) && f.sigmaX > 0 && f.sigmaY > 0;
  return f;
}

}  // namespace

// The most time one track's measurements may span, in seconds: a transit
// lasts less than nine hours.
constexpr double MostTrackSpan = 3 * 86400.0;

Pairing PairTracks(const std::vector<TrackPoint>& track1, const std::vector<TrackPoint>& track2) {
  Pairing pairing;
  if (track1.empty() || track2.empty()) {
    pairing.problem = "a track holds no measurement";
    return pairing;
  }
  // A track is one transit's: points days apart are a wrong date, and would
  // make years of common instants.
  for (const std::vector<TrackPoint>* track : {&track1, &track2}) {
    if (!(track->back().time - track->front().time <= MostTrackSpan)) {
      pairing.problem =
          "a track's measurements lie more than three days apart: a track holds one transit's";
      return pairing;
    }
  }
  const double start = std::max(track1.front().time, track2.front().time);
  const double end = std::min(track1.back().time, track2.back().time);
  if (!(end >= start)) {
    pairing.problem = "the two tracks do not overlap in time: no common instant";
    return pairing;
  }
  std::vector<double> instants;
  // An overlap shorter than two windows gets one instant, at its middle, where the fit may also
  // use points outside the overlap.
  if (end - start < 2 * PairWindow) {
    instants.push_back(std::round((start + end) / 2));
  } else {
    // Before rounding, the first instant lies one window after the start and the last at least one
    // before the end: 1500 s of overlap give floor(900 / 600) + 1 = 2 instants, at 300 and 900 s.
    // The 1e-9 keeps a quotient just below a whole number from losing the last instant.
    const auto count =
        static_cast<long>(std::floor((end - start - 2 * PairWindow) / (2 * PairWindow) + 1e-9)) + 1;
    for (long k = 0; k < count; ++k) {
      instants.push_back(std::round(start + PairWindow + 2 * PairWindow * static_cast<double>(k)));
    }
  }
  for (const double t : instants) {
    const Fitted a = FitNear(track1, t);
    const Fitted b = FitNear(track2, t);
    // A gap in either track drops this instant only; the others still make lines.
    if (!a.ok || !b.ok) continue;
    PairedLine line;
    line.time = t;
    line.x1 = a.x;
    line.y1 = a.y;
    line.x2 = b.x;
    line.y2 = b.y;
    line.sigma = std::sqrt(
        (a.sigmaX * a.sigmaX + a.sigmaY * a.sigmaY + b.sigmaX * b.sigmaX + b.sigmaY * b.sigmaY) /
        4);
    line.sigma = std::clamp(line.sigma, MinSigma, MaxSigma);
    pairing.lines.push_back(line);
  }
  if (pairing.lines.empty()) {
    pairing.problem =
        "the tracks have no common instant with enough points near it (2 or more within 5 "
        "minutes in each track, 3 or more when the track has no sigma)";
  }
  return pairing;
}

std::string PairedLogText(const Pairing& pairing) {
  std::string text = "date,time,x1,y1,x2,y2,sigma\n";
  for (const PairedLine& l : pairing.lines) {
    double seconds = 0;
    // Each line is dated from its own time, so a pairing that runs past midnight changes date
    // between lines.
    const CalendarDate date = TrackDate(l.time, seconds);
    text += DateText(date) + "," + ClockHundredthsText(seconds) +
            Format(",%.9f,%.9f,%.9f,%.9f,%.3e\n", l.x1, l.y1, l.x2, l.y2, l.sigma);
  }
  return text;
}

}  // namespace quorvel::sky
