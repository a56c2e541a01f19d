// The searches on functions whose answers are known in closed form.
#include "sky/core/search.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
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
      // The same bracket ended by its width, and by the function's value
      // (every case's slope is at least 1/8 at its root).
      const FalsePosition bracket{c.from, c.to, c.f(c.from), c.f(c.to)};
      EXPECT_NEAR(CrossingInBracket(c.f, bracket, precision), c.want, precision) << c.name;
      EXPECT_NEAR(CrossingToValue(c.f, bracket, precision / 8), c.want, precision) << c.name;
    }
  }
}

TEST(Search, CrossingToValueRefusesWhatIsNotFinite) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const auto hole = [nan](double x) { return x > 0.4 && x < 0.6 ? nan : x - 0.5; };
  EXPECT_TRUE(std::isnan(CrossingToValue(hole, FalsePosition{0, 1, -0.5, 0.5}, 1e-9)));
}

TEST(Search, CrossingsGoingOneWayNearAGuess) {
  // sin falls through pi and 3 pi, rises through 2 pi.
  const auto sine = [](double x) { return std::sin(x); };
  struct Case {
    const char* name;
    double guess;
    double reach;
    Slope slope;
    std::optional<double> want;
  };
  const double pi = std::numbers::pi;
  const Case cases[] = {
      {"falling, the guess near pi", 3.0, 4, Slope::Falling, pi},
      {"rising, the guess near pi: 2 pi is nearer than 0", 3.3, 4, Slope::Rising, 2 * pi},
      {"falling, the guess near 2 pi: 3 pi is nearer than pi", 6.6, 4, Slope::Falling, 3 * pi},
      {"rising, the guess past 6 pi", 20.0, 4, Slope::Rising, 6 * pi},
      {"rising, none within reach", 20.0, 1, Slope::Rising, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<double> got = NearestCrossing(sine, c.guess, c.reach, 0.25, 1e-9, c.slope);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.name;
    if (c.want) {
      EXPECT_NEAR(*got, *c.want, 1e-9) << c.name;
    }
  }
  // The secant from the guess finds pi going the right way, and refuses it
  // going the wrong way or farther than its reach.
  const std::optional<double> secant = SecantCrossing(sine, 3.0, 3.01, 1, 1e-10, Slope::Falling);
  ASSERT_TRUE(secant.has_value());
  EXPECT_NEAR(*secant, pi, 1e-9);
  EXPECT_FALSE(SecantCrossing(sine, 3.0, 3.01, 1, 1e-10, Slope::Rising).has_value());
  EXPECT_FALSE(SecantCrossing(sine, 2.0, 2.01, 0.5, 1e-10, Slope::Falling).has_value());
}

TEST(Search, SignChangesAndLeastSample) {
  // cos over [0, 10]: positive at 0, negative at 10, crossing at pi/2, 3 pi/2, 5 pi/2.
  const SignChanges c = SignChangesOver([](double x) { return std::cos(x); }, 10, 0.7, 1e-9);
  EXPECT_TRUE(c.positiveAtStart);
  EXPECT_FALSE(c.positiveAtEnd);
  ASSERT_EQ(c.at.size(), 3U);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_NEAR(c.at[k], (2 * static_cast<double>(k) + 1) * std::numbers::pi / 2, 1e-8);
  }
  // The least of samples every 2 between -12 and 36, then the minimum itself.
  const std::optional<double> least =
      LeastAlong([](double x) { return std::cosh(x - 7.3); }, -12, 36, 2, 1e-6);
  ASSERT_TRUE(least.has_value());
  EXPECT_NEAR(*least, 7.3, 1e-6);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(LeastAlong([nan](double) { return nan; }, 0, 1, 0.5, 1e-6).has_value());
}

TEST(Search, BoundaryOfAClassification) {
  // Where the integer part of 3x changes from 1 to 2: x = 2/3, to 2^-20.
  const double edge = Boundary([](double x) { return std::floor(3 * x) < 2; }, 0.4, 0.9, 20);
  EXPECT_NEAR(edge, 2.0 / 3, 0.5 / (1 << 20));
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
