// Synthetic photographs of the Sun for the measuring's tests: a
// limb-darkened disc (linear law), Venus as a black disc and sunspots as
// grey ones, every edge anti-aliased by the part of each pixel it covers, and Gaussian
// noise from a fixed seed. bench/synthetic_sun.py makes fuller ones (blur,
// JPEG, clouds) for the benchmark. Compiled optimised, unlike the tests: a
// picture of some megapixels takes most of a second at -O0.
#pragma once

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

// The scene's pixels: pixel (i, j) is centred on (i, j), row j counted
// from the top.
GreyImage Render(const Scene& scene);

}  // namespace quorvel::sky::photo::testing
