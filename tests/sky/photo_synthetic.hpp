// Synthetic photographs of the Sun for the measuring's tests: a
// limb-darkened disc (linear law), Venus as a black disc and sunspots as
// grey ones, every edge anti-aliased by the part of each pixel it covers, and Gaussian
// noise from a fixed seed. bench/synthetic_sun.py makes fuller ones (blur,
// JPEG, clouds) for the benchmark.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "sky/photo/image.hpp"

namespace quorvel::sky::photo::testing {

struct Spot {
  double x = 0;
  double y = 0;
  double radius = 0;
  double brightness = 0;  // of the photosphere's: 0 is black
};

struct Scene {
  int width = 400;
  int height = 300;
  double sunX = 200;
  double sunY = 150;
  double sunRadius = 120;
  double squash = 0;  // the disc's radius along y is sunRadius * (1 - squash)
  double sky = 10;
  double centre = 200;      // the disc's brightness at its centre
  double darkening = 0.6;   // linear limb darkening: I = centre (1 - u (1 - mu))
  std::vector<Spot> spots;  // Venus is a spot of brightness 0
  double noise = 0;         // Gaussian sigma, per pixel
  unsigned seed = 1;
};

// The part of pixel (i, j) inside the circle: exact enough by 8 x 8 points
// in the pixels its edge crosses.
inline double Coverage(double i, double j, double cx, double cy, double radius) {
  const double d = std::hypot(i - cx, j - cy);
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

inline GreyImage Render(const Scene& scene) {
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
      double disc = scene.centre * (1 - scene.darkening * (1 - mu)) - scene.sky;
      for (const Spot& s : scene.spots) {
        const double cover = Coverage(i, j, s.x, s.y, s.radius);
        disc *= 1 - cover * (1 - s.brightness);
      }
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
