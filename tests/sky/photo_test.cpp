// The measuring of photographs (sky/photo) on synthetic images whose Sun and
// Venus are known exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "photo_synthetic.hpp"
#include "sky/photo/measure.hpp"
#include "sky/photo/orientation.hpp"

namespace quorvel::sky::photo {
namespace {

using testing::Render;
using testing::Scene;
using testing::Spot;

constexpr double Ratio = 0.0305;  // Venus's radius over the Sun's, June 2012

// A Sun of radius 400 wholly inside the frame, its centre off the pixel grid, with a Venus of
// radius 0.0305 * 400 = 12.2 pixels at (x, y). Tests that place Venus themselves pass (0, 0) and
// then replace the whole list of spots.
Scene WithVenus(double x, double y) {
  Scene scene;
  scene.sunRadius = 400;
  scene.width = 1000;
  scene.height = 900;
  scene.sunX = 498.3;
  scene.sunY = 451.7;
  scene.spots.push_back({x, y, Ratio * scene.sunRadius, 0});
  return scene;
}

TEST(PhotoLimb, FindsTheDiscCentreAndRadiusToAFractionOfAPixel) {
  struct Case {
    const char* what;
    double sunX;
    double sunY;
    int width;
    int height;
  };
  // The radius stays at 120 throughout, so the second disc would reach x = 450.2 in an image 400
  // wide, and the third starts at x = -59.3 and y = -79.9. The fit must find the centre from the
  // part of the limb that is left.
  const Case cases[] = {
      {"whole disc", 200.4, 150.8, 400, 300},
      {"cut by the right edge", 330.2, 150.3, 400, 300},
      {"cut by the top and left", 60.7, 40.1, 400, 300},
  };
  for (const Case& c : cases) {
    Scene scene;
    scene.sunX = c.sunX;
    scene.sunY = c.sunY;
    scene.width = c.width;
    scene.height = c.height;
    SunFit sun;
    std::string problem;
    ASSERT_TRUE(FitSun(Render(scene), sun, problem)) << c.what << ": " << problem;
    EXPECT_NEAR(sun.x, c.sunX, 0.08) << c.what;
    EXPECT_NEAR(sun.y, c.sunY, 0.08) << c.what;
    // The steepest fall lies a little inside the edge of a limb-darkened disc.
    EXPECT_NEAR(sun.radius, scene.sunRadius, 0.2) << c.what;
    EXPECT_FALSE(sun.elliptical) << c.what;
  }
}

TEST(PhotoLimb, IgnoresVenusNotchAndASunspotOnTheLimb) {
  Scene scene;
  // This Venus is centred exactly on the limb, at x = 320. The sunspot spans y from 24 to 40 and
  // so crosses the limb at y = 30.
  scene.spots.push_back({200 + 120, 150, 6, 0});     // Venus half over the limb
  scene.spots.push_back({200, 150 - 118, 8, 0.25});  // a spot on the limb
  SunFit sun;
  std::string problem;
  ASSERT_TRUE(FitSun(Render(scene), sun, problem)) << problem;
  EXPECT_NEAR(sun.x, 200, 0.05);
  EXPECT_NEAR(sun.y, 150, 0.05);
  EXPECT_NEAR(sun.radius, 120, 0.2);
  // Fewer points used than found shows that the fit left out some limb points, rather than
  // averaging the two notches into the circle.
  EXPECT_LT(sun.used, sun.points);
}

TEST(PhotoLimb, ReportsASquashedDiscAsAnEllipse) {
  Scene scene;
  scene.squash = 0.03;
  SunFit sun;
  std::string problem;
  ASSERT_TRUE(FitSun(Render(scene), sun, problem)) << problem;
  EXPECT_TRUE(sun.elliptical);
  // The radii are 120 and 116.4, so the expected 0.015 is half their difference over their mean,
  // not the squash of 0.03 itself.
  EXPECT_NEAR(sun.oblateness, 0.015, 0.002);
  // The long axis along x (angle 0 or pi).
  EXPECT_NEAR(std::sin(sun.axisAngle), 0, 0.05);
}

TEST(PhotoLimb, RefusesImagesWithoutADisc) {
  struct Case {
    const char* what;
    GreyImage image;
    const char* says;
  };
  GreyImage tiny{1, 1, {5}};
  GreyImage black{64, 64, std::vector<float>(64UL * 64UL, 0)};
  GreyImage white{64, 64, std::vector<float>(64UL * 64UL, 65535)};
  // Apart from one pixel this image is as uniform as the black one, so the expected message also
  // shows that the check for numbers wins over the check for contrast.
  GreyImage nan = black;
  nan.value[100] = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"1 x 1", tiny, "too small"},
      {"black", black, "uniform"},
      {"white", white, "uniform"},
      {"NaN", nan, "not numbers"},
  };
  for (const Case& c : cases) {
    const Measurement m = MeasureImage(c.image, Ratio);
    EXPECT_FALSE(m.ok) << c.what;
    EXPECT_NE(m.problem.find(c.says), std::string::npos) << c.what << ": " << m.problem;
  }
}

TEST(PhotoVenus, MeasuresVenusCentreInSolarRadii) {
  const double positions[][2] = {{498.3, 451.7}, {700.2, 300.9}, {300.6, 700.1}, {820.4, 460.2}};
  for (const auto& at : positions) {
    Scene scene = WithVenus(at[0], at[1]);
    scene.spots.push_back({450, 500, 9, 0.3});          // a sunspot smaller than Venus
    scene.spots.push_back({600, 600, 14, 0.6});         // a penumbra of Venus's size, not black
    scene.spots.push_back({498.3, 451.7 + 398, 8, 0});  // something black on the limb
    const Measurement m = MeasureImage(Render(scene), Ratio);
    ASSERT_TRUE(m.ok) << m.problem;
    EXPECT_NEAR(m.u, (at[0] - scene.sunX) / scene.sunRadius, 2e-4) << at[0];
    // v grows upwards while image rows grow downwards, hence the minus: Venus at y = 300.9 gives
    // -(300.9 - 451.7) / 400 = 0.377.
    EXPECT_NEAR(m.v, -(at[1] - scene.sunY) / scene.sunRadius, 2e-4) << at[1];
    EXPECT_NEAR(m.venus.radius, Ratio * scene.sunRadius, 0.3);
  }
}

TEST(PhotoVenus, ItsSigmaIsHonestUnderNoise) {
  // Over many noisy images the errors over the sigmas spread about 1.
  double sum = 0;
  int n = 0;
  for (unsigned seed = 1; seed <= 10; ++seed) {
    Scene scene;
    scene.width = 600;
    scene.height = 560;
    scene.sunX = 300.3;
    scene.sunY = 281.7;
    scene.sunRadius = 250;
    scene.spots.push_back({400.5, 220.25, Ratio * 250, 0});
    scene.noise = 8;
    scene.seed = seed;
    const Measurement m = MeasureImage(Render(scene), Ratio);
    ASSERT_TRUE(m.ok) << m.problem;
    const double du = m.u - (400.5 - scene.sunX) / scene.sunRadius;
    // The true v is -(220.25 - 281.7) / 250 = 0.2458, so adding the unnegated quotient subtracts
    // the truth.
    const double dv = m.v + (220.25 - scene.sunY) / scene.sunRadius;
    // The sigma is per axis: each image adds two squared errors in units of it, and n grows by 2
    // to match.
    sum += (du * du + dv * dv) / (m.sigma * m.sigma);
    n += 2;
  }
  const double spread = std::sqrt(sum / n);
  // Ten images give only 20 values, so the limits are wide. A spread far above 1 would mean sigmas
  // that are too small, one far below 1 sigmas that are too large.
  EXPECT_GT(spread, 0.5);
  EXPECT_LT(spread, 1.6);
}

TEST(PhotoVenus, MeasuresVenusOnTheLimbFromTheEdgeOnTheDisc) {
  // Venus between the contacts: its centre `beyond` of its radii outside
  // the limb (negative: inside), in the direction `angle` degrees from the
  // image's x axis; noise on the pixels.
  struct Case {
    double beyond;
    double angle;
  };
  // Ordered by beyond, because the check on sigma compares each case with the one before it. At
  // -0.6 the centre is 400 - 0.6 * 12.2 = 392.68 from the Sun's, at 0.15 it is 401.83.
  const Case cases[] = {{-0.6, 20}, {-0.2, 200}, {0.0, 95}, {0.0, -60}, {0.15, 140}};
  double previousSigma = 0;
  for (const Case& c : cases) {
    Scene scene = WithVenus(0, 0);
    const double r = Ratio * scene.sunRadius;
    const double d = scene.sunRadius + c.beyond * r;
    const double a = c.angle * std::numbers::pi / 180;
    const double x = scene.sunX + d * std::cos(a);
    const double y = scene.sunY + d * std::sin(a);
    scene.spots = {{x, y, r, 0}, {450, 500, 9, 0.3}};
    scene.noise = 3;
    // Adding 400 keeps the seed positive for the angle of -60 and gives each case its own noise.
    scene.seed = static_cast<unsigned>(c.angle + 400);
    const Measurement m = MeasureImage(Render(scene), Ratio);
    ASSERT_TRUE(m.ok) << c.beyond << " " << c.angle << ": " << m.problem;
    EXPECT_TRUE(m.venus.onLimb);
    EXPECT_LT(m.venus.arc, 300);
    const double du = m.u - (x - scene.sunX) / scene.sunRadius;
    const double dv = m.v + (y - scene.sunY) / scene.sunRadius;
    EXPECT_LT(std::hypot(du, dv), 1e-3) << c.beyond << " " << c.angle;
    // The error joins two axes, each with the sigma of m, so its own sigma is sqrt(2) times as
    // large, and three of those are allowed.
    EXPECT_LT(std::hypot(du, dv), 3 * std::sqrt(2.0) * m.sigma) << c.beyond << " " << c.angle;
    // Less of the edge seen, a larger sigma.
    if (c.beyond > -0.3) {
      // The factor 0.9 leaves room for noise, above all between the two cases at 0.0, which show
      // equally much of the edge.
      EXPECT_GT(m.sigma, 0.9 * previousSigma) << c.beyond;
    }
    previousSigma = m.sigma;
  }
}

TEST(PhotoVenus, MakesTheEllipseRound) {
  // The disc's radius along y is 0.97 * 400 = 388, and Venus is 194 pixels above the centre. Once
  // the disc is made round that is 194 / 388 = 0.5, the v expected below. Without the correction v
  // would come out as 0.485.
  Scene scene = WithVenus(650, 451.7 - 0.97 * 200);
  scene.squash = 0.03;
  const Measurement m = MeasureImage(Render(scene), Ratio);
  ASSERT_TRUE(m.ok) << m.problem;
  EXPECT_TRUE(m.sun.elliptical);
  EXPECT_NEAR(m.u, (650 - scene.sunX) / 400, 1e-3);
  EXPECT_NEAR(m.v, 200.0 / 400, 1e-3);
}

TEST(PhotoVenus, RefusesWhenVenusCannotBeTold) {
  struct Case {
    const char* what;
    std::vector<Spot> spots;
    const char* says;
  };
  const double r = Ratio * 400;
  // Each case must fail for its own reason, so the messages are compared too. On the limb, a
  // centre 0.5 r outside still has an edge reaching 6.1 pixels onto the disc, and one 0.8 r
  // outside only 2.44. The last spot is as black as Venus but three times too large.
  const Case cases[] = {
      {"no Venus", {{600, 400, 5, 0.2}}, "no dark round disc"},
      {"two Venuses", {{600, 400, r, 0}, {400, 500, r, 0}}, "cannot tell which"},
      {"on the limb, a little on the disc", {{498.3 + 400 + 0.5 * r, 451.7, r, 0}}, "too little"},
      {"on the limb, less on the disc", {{498.3 + 400 + 0.8 * r, 451.7, r, 0}}, "off the disc"},
      {"a big dark spot", {{600, 400, 3 * r, 0}}, "no dark round disc"},
  };
  for (const Case& c : cases) {
    Scene scene = WithVenus(0, 0);
    scene.spots = c.spots;
    const Measurement m = MeasureImage(Render(scene), Ratio);
    EXPECT_FALSE(m.ok) << c.what;
    EXPECT_NE(m.problem.find(c.says), std::string::npos) << c.what << ": " << m.problem;
  }
}

// Sky points have x towards the east and y towards the north. The image's north and east
// directions, taken through ToSky, must therefore come back as (0, 1) and (1, 0) for either
// handedness.
TEST(PhotoOrientation, NorthAndEastLieWhereTheAngleSays) {
  constexpr double Degree = std::numbers::pi / 180;
  for (const bool mirrored : {false, true}) {
    for (const double p : {0.0, 30.0, -75.0, 170.0}) {
      const Orientation o{p * Degree, mirrored};
      const SkyPoint n = NorthInImage(o);
      const SkyPoint e = EastInImage(o);
      const SkyPoint north = ToSky(n.x, n.y, o);
      const SkyPoint east = ToSky(e.x, e.y, o);
      EXPECT_NEAR(north.x, 0, 1e-12);
      EXPECT_NEAR(north.y, 1, 1e-12);
      EXPECT_NEAR(east.x, 1, 1e-12);
      EXPECT_NEAR(east.y, 0, 1e-12);
    }
  }
  // North up: east on the left; mirrored, on the right.
  EXPECT_NEAR(EastInImage({0, false}).x, -1, 1e-12);
  EXPECT_NEAR(EastInImage({0, true}).x, 1, 1e-12);
  // North at 90 degrees is to the left.
  EXPECT_NEAR(NorthInImage({90 * Degree, false}).x, -1, 1e-12);
}

TEST(PhotoOrientation, FindsTheAngleAndTheMirrorFromATrack) {
  constexpr double Degree = std::numbers::pi / 180;
  for (const bool mirrored : {false, true}) {
    for (const double p : {12.5, -140.0}) {
      const Orientation truth{p * Degree, mirrored};
      std::vector<SkyPoint> predicted;
      std::vector<SkyPoint> measured;
      for (int k = 0; k <= 20; ++k) {
        // The track runs from (-0.8, -0.45) to (0.8, -0.25) and passes the centre at a distance of
        // about 0.35. That offset tells the mirror apart: a straight track through the centre
        // would fit a turned and a mirrored image equally well.
        const SkyPoint sky{-0.8 + 0.08 * k, -0.45 + 0.01 * k};
        predicted.push_back(sky);
        // The image point that ToSky takes to the sky point: search by the inverse turn.
        const SkyPoint n = NorthInImage(truth);
        const SkyPoint e = EastInImage(truth);
        measured.push_back({sky.x * e.x + sky.y * n.x, sky.x * e.y + sky.y * n.y});
      }
      const OrientationFit fit = FitOrientation(measured, predicted, 1e-4);
      ASSERT_TRUE(fit.ok);
      EXPECT_EQ(fit.orientation.mirrored, mirrored);
      // Angles that differ by whole turns are the same direction, so the difference is reduced to
      // between -pi and pi before it is compared.
      EXPECT_NEAR(
          std::remainder(fit.orientation.northAngle - truth.northAngle, 2 * std::numbers::pi), 0,
          1e-9);
      // The wrong handedness must fit visibly worse, or the choice between the two would rest on
      // rounding.
      EXPECT_GT(fit.mirroredRms, 0.05);
      EXPECT_GT(fit.sigma, 0);
    }
  }
}

}  // namespace
}  // namespace quorvel::sky::photo
