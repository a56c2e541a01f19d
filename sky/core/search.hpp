// Searches along one variable (a time, a scale): the least value of a
// function with one minimum in a bracket, where a function crosses zero in a
// bracket, and the root an iteration such as Newton's method converges on.
// The contacts, the rigorous reduction and any search for an event (a limb
// touching, the Sun rising) build on these. Header-only templates, so that
// the function searched is called directly.
#pragma once

#include <cmath>
#include <optional>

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

// Given f continuous on [from, to] with f(from) and f(to) of opposite signs,
// returns where f crosses zero, by regula falsi with the Illinois step (an
// end that stays twice has its value halved): it ends once a new estimate
// moves less than `precision` (same unit as from and to) or the bracket is
// that narrow, after at most 100 steps. Without a change of sign the result
// is a point of the bracket, meaningless.
template <typename Function>
double Crossing(Function&& f, double from, double to, double precision) {
  double a = from;
  double b = to;
  double fa = f(a);
  double fb = f(b);
  double c = (a + b) / 2;
  int kept = 0;  // which end stayed last time: -1 a, +1 b
  for (int step = 0; step < 100 && b - a > precision; ++step) {
    const double next = (a * fb - b * fa) / (fb - fa);
    const bool settled = std::fabs(next - c) < precision;
    c = next;
    if (settled) break;
    const double fc = f(c);
    if ((fc > 0) == (fb > 0)) {
      b = c;
      fb = fc;
      if (kept == -1) fa /= 2;
      kept = -1;
    } else {
      a = c;
      fa = fc;
      if (kept == 1) fb /= 2;
      kept = 1;
    }
  }
  return c;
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
