// Searches along one variable (a time, a scale, a place along a line): the
// least value of a function, where a function crosses zero, and the root an
// iteration such as Newton's method converges on. Every search for an event
// (a limb touching, the Sun rising, a contour crossing a cell's edge) calls
// these with its function alone. Header-only templates, so that the function
// searched is called directly.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace quorvel::sky {

// Given f with a single minimum in [low, high], returns the middle of a
// bracket of it narrower than `precision` (same unit as low and high), found
// by golden section: f is called about 2 + log(width / precision) / 0.48
// times. For f with several minima in the bracket it returns one of them.
template <typename Function>
double Minimum(Function&& f, double low, double high, double precision) {
  const double golden = (std::sqrt(5.0) - 1) / 2;
  double a = high - golden * (high - low);
  double b = low + golden * (high - low);
  double fa = f(a);
  double fb = f(b);
  while (high - low > precision) {
    if (fa < fb) {
      high = b;
      b = a;
      fb = fa;
      a = high - golden * (high - low);
      fa = f(a);
    } else {
      low = a;
      a = b;
      fa = fb;
      b = low + golden * (high - low);
      fb = f(b);
    }
  }
  return (low + high) / 2;
}

// Given f sampled at from, from + step, ... up to `to`, with one minimum
// within a step of its least sample, returns that minimum to `precision`
// (Minimum over the two steps about the least sample); nothing when no
// sample is finite.
template <typename Function>
std::optional<double> LeastAlong(Function&& f, double from, double to, double step,
                                 double precision) {
  std::optional<double> best;
  double least = std::numeric_limits<double>::infinity();
  for (int k = 0; from + k * step <= to; ++k) {
    const double x = from + k * step;
    const double value = f(x);
    if (value < least) {
      least = value;
      best = x;
    }
  }
  if (!best) return std::nullopt;
  return Minimum(f, *best - step, *best + step, precision);
}

// A bracket [low, high] with f of opposite signs at its ends (flow, fhigh),
// narrowed by regula falsi with the Illinois step: the chord's zero
// replaces the end of its sign, and an end that stays twice has its value
// halved. Every crossing search below narrows one; they differ only in when
// they stop.
struct FalsePosition {
  double low = 0;
  double high = 0;
  double flow = 0;
  double fhigh = 0;
  int kept = 0;  // which end stayed last time: -1 low, +1 high

  // Where the chord between the ends crosses zero.
  [[nodiscard]] double Next() const { return (low * fhigh - high * flow) / (fhigh - flow); }
  // The bracket with c, where f is fc, in place of the end of fc's sign.
  void Narrow(double c, double fc) {
    if ((fc > 0) == (fhigh > 0)) {
      high = c;
      fhigh = fc;
      if (kept == -1) flow /= 2;
      kept = -1;
    } else {
      low = c;
      flow = fc;
      if (kept == 1) fhigh /= 2;
      kept = 1;
    }
  }
};

// Given f continuous on [from, to] with f(from) and f(to) of opposite signs,
// returns where f crosses zero, by regula falsi with the Illinois step: it
// ends once a new estimate moves less than `precision` (same unit as from and
// to) or the bracket is that narrow, after at most 100 steps. Without a
// change of sign the result is a point of the bracket, meaningless.
template <typename Function>
double Crossing(Function&& f, double from, double to, double precision) {
  FalsePosition bracket{from, to, f(from), f(to)};
  double c = (from + to) / 2;
  for (int step = 0; step < 100 && bracket.high - bracket.low > precision; ++step) {
    const double next = bracket.Next();
    const bool settled = std::fabs(next - c) < precision;
    c = next;
    if (settled) break;
    bracket.Narrow(c, f(c));
  }
  return c;
}

// The same on a bracket whose ends' values are known, ending once the
// bracket is narrower than `width`: its middle, or the estimate where f is
// exactly zero (at most 100 steps).
template <typename Function>
double CrossingInBracket(Function&& f, FalsePosition bracket, double width) {
  for (int step = 0; step < 100 && bracket.high - bracket.low > width; ++step) {
    const double c = bracket.Next();
    const double fc = f(c);
    bracket.Narrow(c, fc);
    if (fc == 0) return c;
  }
  return (bracket.low + bracket.high) / 2;
}

// The same ending on f's value: the first estimate where |f| < tolerance (at
// most 40 steps, else the last estimate), NaN as soon as f is not finite;
// ends of equal values give their middle.
template <typename Function>
double CrossingToValue(Function&& f, FalsePosition bracket, double tolerance) {
  double c = (bracket.low + bracket.high) / 2;
  for (int step = 0; step < 40; ++step) {
    c = bracket.flow == bracket.fhigh ? (bracket.low + bracket.high) / 2 : bracket.Next();
    const double fc = f(c);
    if (!std::isfinite(fc)) return std::numeric_limits<double>::quiet_NaN();
    if (std::fabs(fc) < tolerance) return c;
    bracket.Narrow(c, fc);
  }
  return c;
}

// Which way a crossing goes: f falling through zero, or rising.
enum class Slope { Falling, Rising };

inline bool Goes(Slope slope, double rate) {
  return slope == Slope::Falling ? rate < 0 : rate > 0;
}

// The secant from x0 and x1: the zero its steps converge on (two estimates
// within `tolerance`) when f goes that way there, nothing when a value is not
// finite, a step leaves `reach` of x0, or 30 steps do not converge.
template <typename Function>
std::optional<double> SecantCrossing(Function&& f, double x0, double x1, double reach,
                                     double tolerance, Slope slope) {
  double a = x0;
  double b = x1;
  double fa = f(a);
  double fb = f(b);
  for (int step = 0; step < 30 && std::isfinite(fa) && std::isfinite(fb) && fa != fb; ++step) {
    const double next = b - fb * (b - a) / (fb - fa);
    if (!(std::fabs(next - x0) < reach)) break;
    a = b;
    fa = fb;
    b = next;
    fb = f(b);
    if (std::fabs(b - a) < tolerance) {
      if (Goes(slope, (fb - fa) / (b - a))) return b;
      break;
    }
  }
  return std::nullopt;
}

// The crossing going that way nearest `centre` within `reach` of it: f
// sampled every `step` outwards from centre, alternately before and after,
// and the first step across which it changes sign that way narrowed to
// `width` (CrossingInBracket); nothing when there is none.
template <typename Function>
std::optional<double> NearestCrossing(Function&& f, double centre, double reach, double step,
                                      double width, Slope slope) {
  for (int k = 0; k * step < reach; ++k) {
    for (const double side : {-1.0, 1.0}) {
      const double low = centre + side * k * step;
      const double high = low + step;
      const double flow = f(low);
      const double fhigh = f(high);
      if (!std::isfinite(flow) || !std::isfinite(fhigh) || (flow > 0) == (fhigh > 0) ||
          !Goes(slope, fhigh - flow)) {
        continue;
      }
      return CrossingInBracket(f, FalsePosition{low, high, flow, fhigh}, width);
    }
  }
  return std::nullopt;
}

// The changes of sign of a function over [0, length], sampled every `step`
// (and at the end), each placed by Crossing to `precision`; with the sign at
// the start and at the end. A change and its return within one step are
// missed.
struct SignChanges {
  bool positiveAtStart = false;
  bool positiveAtEnd = false;
  std::vector<double> at;  // in increasing order
};

template <typename Function>
SignChanges SignChangesOver(Function&& f, double length, double step, double precision) {
  SignChanges c;
  double t0 = 0;
  double f0 = f(0);
  c.positiveAtStart = f0 > 0;
  while (t0 < length) {
    const double t1 = std::min(t0 + step, length);
    const double f1 = f(t1);
    if ((f0 > 0) != (f1 > 0)) c.at.push_back(Crossing(f, t0, t1, precision));
    t0 = t1;
    f0 = f1;
  }
  c.positiveAtEnd = f0 > 0;
  return c;
}

// Given a test true at `low` and false at `high` (where a classification
// changes), returns the middle of the bracket of the change after halving it
// `halvings` times.
template <typename Test>
double Boundary(Test&& test, double low, double high, int halvings) {
  for (int h = 0; h < halvings; ++h) {
    const double middle = (low + high) / 2;
    (test(middle) ? low : high) = middle;
  }
  return (low + high) / 2;
}

// Given a step x -> next (Newton's x - f(x) / f'(x), a secant, a fixed-point
// map) that returns nothing where it cannot go on, and a start x, returns the
// x the steps converge on: the first next with |next - x| <= tolerance x
// (tolerance relative, x positive). Nothing when a step returns nothing or
// maxSteps steps do not converge.
template <typename Step>
std::optional<double> Converged(Step&& step, double x, double tolerance, int maxSteps) {
  for (int i = 0; i < maxSteps; ++i) {
    const std::optional<double> next = step(x);
    if (!next) return std::nullopt;
    const bool converged = std::fabs(*next - x) <= tolerance * x;
    x = *next;
    if (converged) return x;
  }
  return std::nullopt;
}

}  // namespace quorvel::sky
