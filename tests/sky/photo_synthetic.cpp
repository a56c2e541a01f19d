/*
 * Paints a test picture in one pass over its pixels. Each gets the Sun's brightness above the sky,
 * dimmed by the spots, weighted by the part the disc covers and added back to the sky. Noise comes
 * last, drawn in pixel order, so the same scene gives the same picture on every call.
 */
#include "photo_synthetic.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>

namespace quorvel::sky::photo::testing {

namespace {

// The part of pixel (i, j) inside the circle: exact enough by 8 x 8 points
// in the pixels its edge crosses.
double Coverage(double i, double j, double cx, double cy, double radius) {
  const double d = std::hypot(i - cx, j - cy);
  // Half a pixel's diagonal is 0.707, so at 0.75 from the edge a pixel lies wholly on one side.
  if (d < radius - 0.75) return 1;
  if (d > radius + 0.75) return 0;
  int in = 0;
  for (int a = 0; a < 8; ++a) {
    for (int b = 0; b < 8; ++b) {
      if (std::hypot(i - 0.4375 + a / 8.0 - cx, j - 0.4375 + b / 8.0 - cy) < radius) ++in;
    }
  }
  return in / 64.0;
}

}  // namespace

GreyImage Render(const Scene& scene) {
  GreyImage image;
  image.width = scene.width;
  image.height = scene.height;
  image.value.resize(static_cast<std::size_t>(scene.width) *
                     static_cast<std::size_t>(scene.height));
  std::mt19937 random(scene.seed);
  std::normal_distribution<double> gauss(0, 1);
  for (int j = 0; j < scene.height; ++j) {
    for (int i = 0; i < scene.width; ++i) {
      const double dx = i - scene.sunX;
      const double dy = (j - scene.sunY) / (1 - scene.squash);
      const double r = std::hypot(dx, dy);
      const double rho = std::min(1.0, r / scene.sunRadius);
      const double mu = std::sqrt(1 - rho * rho);
      // This is the excess over the sky: at the centre a spot of brightness 0 cuts 200 - 10 = 190
      // to 0, which leaves the sky's 10, not 0.
      double disc = scene.centre * (1 - scene.darkening * (1 - mu)) - scene.sky;
      for (const Spot& s : scene.spots) {
        const double cover = Coverage(i, j, s.x, s.y, s.radius);
        disc *= 1 - cover * (1 - s.brightness);
      }
      // A squashed disc gets a ramp one pixel wide instead, at one half where r equals sunRadius.
      const double edge = scene.squash == 0
                              ? Coverage(i, j, scene.sunX, scene.sunY, scene.sunRadius)
                              : std::clamp(scene.sunRadius - r + 0.5, 0.0, 1.0);
      double v = scene.sky + disc * edge;
      if (scene.noise > 0) v += scene.noise * gauss(random);
      image.value[static_cast<std::size_t>(j) * static_cast<std::size_t>(scene.width) +
                  static_cast<std::size_t>(i)] = static_cast<float>(v);
    }
  }
  return image;
}

}  // namespace quorvel::sky::photo::testing
