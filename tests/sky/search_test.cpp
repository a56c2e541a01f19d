// The searches on functions whose answers are known in closed form.
#include "sky/core/search.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>

namespace quorvel::sky {
namespace {

TEST(Search, MinimumOfKnownFunctions) {
  struct Case {
    const char* name;
    std::function<double(double)> f;
    double low;
    double high;
    double want;
  };
  const Case cases[] = {
      {"parabola with its vertex at 2", [](double x) { return (x - 2) * (x - 2) + 1; }, 0, 5, 2},
      {"cosine: least at pi", [](double x) { return std::cos(x); }, 2, 4, std::numbers::pi},
      {"minimum at the bracket's end", [](double x) { return x; }, 1, 3, 1},
      {"cosh at 0, bracket off-centre", [](double x) { return std::cosh(x); }, -1, 7, 0},
  };
  for (const Case& c : cases) {
    for (const double precision : {1e-3, 1e-7}) {
      int calls = 0;
      const double got = Minimum(
          [&](double x) {
            ++calls;
            return c.f(x);
          },
          c.low, c.high, precision);
      EXPECT_NEAR(got, c.want, precision) << c.name;
      // Golden section: the bracket shrinks by 0.618 a call.
      EXPECT_LE(calls, 3 + std::log((c.high - c.low) / precision) / 0.48) << c.name;
    }
  }
}

TEST(Search, CrossingOfKnownFunctions) {
  struct Case {
    const char* name;
    std::function<double(double)> f;
    double from;
    double to;
    double want;
  };
  const Case cases[] = {
      {"cube root of 2", [](double x) { return x * x * x - 2; }, 0, 2, std::cbrt(2.0)},
      {"sine falling through pi", [](double x) { return std::sin(x); }, 3, 3.5, std::numbers::pi},
      {"rising and falling ends swapped", [](double x) { return 1 - std::exp(x); }, -1, 2, 0},
      {"a steep step (Illinois keeps it fast)", [](double x) { return std::atan(50 * (x - 0.3)); },
       0, 10, 0.3},
      {"root at an end", [](double x) { return x - 1; }, 1, 2, 1},
  };
  for (const Case& c : cases) {
    for (const double precision : {1e-3, 1e-9}) {
      EXPECT_NEAR(Crossing(c.f, c.from, c.to, precision), c.want, 2 * precision) << c.name;
    }
  }
}

TEST(Search, ConvergedIteration) {
  // Newton's method for the square root of 2.
  const auto newton = [](double x) -> std::optional<double> { return x - (x * x - 2) / (2 * x); };
  const std::optional<double> root = Converged(newton, 1, 1e-15, 20);
  ASSERT_TRUE(root.has_value());
  EXPECT_NEAR(*root, std::numbers::sqrt2, 1e-15);

  // A fixed point: x = cos x at 0.7390851332151607 (the Dottie number).
  const auto cosine = [](double x) -> std::optional<double> { return std::cos(x); };
  const std::optional<double> dottie = Converged(cosine, 1, 1e-12, 200);
  ASSERT_TRUE(dottie.has_value());
  EXPECT_NEAR(*dottie, 0.7390851332151607, 1e-11);

  // Too few steps, and a step that cannot go on.
  EXPECT_FALSE(Converged(cosine, 1, 1e-12, 5).has_value());
  const auto stops = [](double x) -> std::optional<double> {
    if (x > 10) return std::nullopt;
    return 2 * x;
  };
  EXPECT_FALSE(Converged(stops, 1, 1e-12, 100).has_value());
}

}  // namespace
}  // namespace quorvel::sky
