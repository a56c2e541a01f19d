#include <cfenv>
#include <cmath>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "compute/classic_parallax.hpp"
#include "compute/conversions.hpp"
#include "compute/vectors.hpp"

namespace quorvel {
namespace {

// The example's parallax and its distance ratio, as stated for the built-in
// example (8.78948" with a ratio of 0.715).
constexpr double ExampleParallax = 8.78948;
constexpr double ExampleRatio = 0.715;

std::string Show(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

void ExpectNear(const std::string& name, double got, double want, double tol) {
  EXPECT_LE(std::fabs(got - want), tol)
      << name << ": want " << Show(want) << " +- " << Show(tol) << ", got " << Show(got);
}

void ExpectExactly(const std::string& name, double got, double want) {
  EXPECT_EQ(got, want) << name << ": want " << Show(want) << ", got " << Show(got);
}

// The built-in example's answers, as the dialogue takes them.
RunAnswers ExampleAnswers() {
  return {74.204,  22.645, 15.76,   HmsParts("16:59:14"), 1.014, ExampleRatio, -33.862,
          151.205, 61.167, -149.983};
}

// The built-in example's pass: 01.45 UT and the two disc positions.
PassInputs ExamplePass() {
  return {PassTimeOf(1.45), 0.210490, 0.569903, 0.220447, 0.534475};
}

// The distance between two points on the unit sphere from their latitudes
// and the difference of their longitudes (the chord of the great circle).
double Chord(double lat1, double lat2, double dlon) {
  const double cosAngle =
      std::sin(lat1) * std::sin(lat2) + std::cos(lat1) * std::cos(lat2) * std::cos(dlon);
  return std::sqrt(2 - 2 * cosAngle);
}

class ParallaxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These tests look at the values the arithmetic gives, so no trap may end
    // the process.
    ASSERT_EQ(fegetexcept() & (FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0)
        << "floating-point traps are on";
  }
};

TEST_F(ParallaxTest, SunVectorOfTheExample) {
  const CartVector sun = ParallaxInputsOf(ExampleAnswers()).sunVector;
  ExpectExactly("r", sun.r, 1);
  ExpectNear("x", sun.x, 0.25123, 5e-6);
  ExpectNear("y", sun.y, 0.88806, 5e-6);
  ExpectNear("z", sun.z, 0.38502, 5e-6);
  ExpectNear("length of (x, y, z)", std::hypot(sun.x, sun.y, sun.z), 1, 1e-15);
}

// The answers in the units the dialogue asks for them, turned into the
// parallax's inputs.
TEST_F(ParallaxTest, AnswersToInputs) {
  const ParallaxInputs run = ParallaxInputsOf(ExampleAnswers());
  ExpectNear("Sun's radius (arcmin)", run.sunRadius / DegToRad * 60, 15.76, 1e-12);
  ExpectNear("sidereal time (hours)", run.siderealAt0 / DegToRad / 15, 16 + 59 / 60.0 + 14 / 3600.0,
             1e-13);
  ExpectExactly("distance", run.sunDistance, 1.014);
  ExpectExactly("ratio", run.radiusRatio, ExampleRatio);
  ExpectNear("latitude 1", run.lat1 / DegToRad, -33.862, 1e-12);
  ExpectNear("longitude 2", run.lon2 / DegToRad, -149.983, 1e-12);
  ExpectNear("time 01.45 (hours)", PassTimeOf(1.45) / DegToRad / 15, 1.75, 1e-14);
  ExpectNear("time -1.30 (hours)", PassTimeOf(-1.30) / DegToRad / 15, -1.5, 1e-14);
}

// The figures of the built-in example, each to half a unit of its last stated
// digit. They are the program's own results, written down when it was first
// checked: a guard against change, not an independent check of the
// computation. That is the validation test's, which compares whole runs with
// the 2012 transit data (tests/data/transits-2012.tsv).
TEST_F(ParallaxTest, FiguresOfTheExampleAsTheProgramFirstGaveThem) {
  const ParallaxInputs run = ParallaxInputsOf(ExampleAnswers());
  const ParallaxResult s = ParallaxOfPass(run, ExamplePass());
  const double delta = s.baseline.r;
  struct Figure {
    const char* name;
    double got;
    double want;
    double tol;
  };
  const Figure figures[] = {
      {"lst1 (deg)", s.lst1 / DegToRad, 72.3352, 5e-5},
      {"lst2 (deg)", s.lst2 / DegToRad, 131.1472, 5e-5},
      {"observer 1 r", s.observer1Polar.r, 1, 0},
      {"observer 2 r", s.observer2Polar.r, 1, 0},
      {"Delta (Earth radii)", delta, 1.600464, 5e-7},
      {"scalar product", ScalarProduct(s.baseline, run.sunVector), 0.028639, 5e-7},
      {"cos w", std::cos(s.w), 0.017894, 5e-7},
      {"w (deg)", s.w / DegToRad, 88.9747, 5e-5},
      {"Delta sin w (Earth radii)", delta * std::sin(s.w), 1.600207, 5e-7},
      {"beta (arcsec)", s.beta, 34.7987, 5e-5},
      {"parallax (arcsec)", s.parallax, ExampleParallax, 5e-6},
  };
  for (const Figure& f : figures) ExpectNear(f.name, f.got, f.want, f.tol);
}

// A second site at latitude 0 stands for the Earth's centre; any other
// latitude is a real site on the surface, also near the equator at a small
// local sidereal time (where |lat2 x lst2| is at most one degree).
TEST_F(ParallaxTest, SiteTwoOnOrNearTheEquator) {
  struct Case {
    const char* name;
    double lat2Deg;
    double lon2Deg;
    double timeHhMm;
    bool centre;
  };
  const Case cases[] = {
      {"latitude 0", 0.0, -149.983, 1.45, true},
      {"latitude -0", -0.0, -149.983, 1.45, true},
      {"latitude 0 at a small sidereal time", 0.0, 103.82, 2.00, true},
      {"Singapore (1.35 deg) at 02:00 UT", 1.35, 103.82, 2.00, false},
      {"Nairobi (-1.29 deg) at 05:00 UT", -1.29, 36.82, 5.00, false},
      {"a millionth of a degree north", 1e-6, 103.82, 2.00, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunAnswers answers = ExampleAnswers();
    answers.lat2 = c.lat2Deg;
    answers.lon2 = c.lon2Deg;
    const ParallaxInputs run = ParallaxInputsOf(answers);
    PassInputs pass = ExamplePass();
    pass.time = PassTimeOf(c.timeHhMm);
    const ParallaxResult s = ParallaxOfPass(run, pass);
    if (c.centre) {
      ExpectExactly("observer 2 r", s.observer2Polar.r, 0);
      ExpectExactly("observer 2 x", s.observer2.x, 0);
      ExpectExactly("observer 2 y", s.observer2.y, 0);
      ExpectExactly("observer 2 z", s.observer2.z, 0);
      // Delta is the length of observer 1, a unit vector made of sines and
      // cosines: 1 up to rounding (one unit in the last place).
      ExpectNear("Delta", s.baseline.r, 1, 0x1p-52);
    } else {
      // The case where |lat2 x lst2| is at most one degree.
      ASSERT_LE(std::fabs(run.lat2 * s.lst2), DegToRad) << "lst2 " << Show(s.lst2);
      ExpectExactly("observer 2 r", s.observer2Polar.r, 1);
      ExpectNear("Delta", s.baseline.r, Chord(run.lat1, run.lat2, run.lon2 - run.lon1), 1e-12);
    }
  }
}

// lst := siderealAt0 + lon + 1.0027379093 x time, less 2 pi once when above
// 2 pi; checked for both sites.
TEST_F(ParallaxTest, LocalSiderealTimeReduction) {
  struct Case {
    const char* name;
    double siderealAt0;
    double lon;
    double time;
    double want;
    double tol;
  };
  const Case cases[] = {
      {"exactly 2 pi: not reduced", TwoPi, 0, 0, TwoPi, 0},
      {"2 pi + 0.001: 0.001", TwoPi, 0.001, 0, 0.001, 1e-12},
      {"above 4 pi: one 2 pi taken off", 2 * TwoPi, 0.5, 0, TwoPi + 0.5, 1e-12},
      {"negative: stays negative", 0, -1, 0, -1, 0},
      {"below -2 pi: stays", -7, -0.5, 0, -7.5, 0},
      {"time at the sidereal rate", 1, 0.5, 2, 1 + 0.5 + 2 * 1.0027379093, 1e-15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParallaxInputs run = ParallaxInputsOf(ExampleAnswers());
    run.siderealAt0 = c.siderealAt0;
    run.lon1 = c.lon;
    run.lon2 = c.lon;
    PassInputs pass = ExamplePass();
    pass.time = c.time;
    const ParallaxResult s = ParallaxOfPass(run, pass);
    ExpectNear("lst1", s.lst1, c.want, c.tol);
    ExpectNear("lst2", s.lst2, c.want, c.tol);
  }
}

// The disc positions and the distance ratio only scale the result.
TEST_F(ParallaxTest, DisplacementAndRatio) {
  const PassInputs example = ExamplePass();
  struct Case {
    const char* name;
    double x2;
    double y2;
    double radiusRatio;
    double wantBeta;
    double betaTol;
    double wantParallax;
    double parallaxTol;
  };
  const Case cases[] = {
      {"identical disc positions", example.x1, example.y1, ExampleRatio, 0, 0, 0, 0},
      {"ratio 1", example.x2, example.y2, 1.0, 34.7987, 5e-5, 0, 0},
      {"ratio 1.2: negative", example.x2, example.y2, 1.2, 34.7987, 5e-5,
       ExampleParallax * (1 / 1.2 - 1) / (1 / ExampleRatio - 1), 1e-5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunAnswers answers = ExampleAnswers();
    answers.radiusRatio = c.radiusRatio;
    PassInputs pass = example;
    pass.x2 = c.x2;
    pass.y2 = c.y2;
    const ParallaxResult s = ParallaxOfPass(ParallaxInputsOf(answers), pass);
    ExpectNear("beta", s.beta, c.wantBeta, c.betaTol);
    ExpectNear("parallax", s.parallax, c.wantParallax, c.parallaxTol);
    if (c.wantParallax < 0) {
      EXPECT_LT(s.parallax, 0) << "parallax " << Show(s.parallax);
    }
  }
}

}  // namespace
}  // namespace quorvel
