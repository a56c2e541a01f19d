/*
 * Reads an image at points between pixels and tests whether a point keeps clear of the frame;
 * sampling needs an image of at least one pixel.
 */
#include "sky/photo/image.hpp"

#include <algorithm>
#include <cmath>

namespace quorvel::sky::photo {

double Sample(const GreyImage& image, double x, double y) {
  // Held at width - 2 so that a right neighbour exists: at width 4, x = 3 gives i = 2 and fx = 1,
  // all of column 3.
  const int i = std::clamp(static_cast<int>(std::floor(x)), 0, std::max(0, image.width - 2));
  const int j = std::clamp(static_cast<int>(std::floor(y)), 0, std::max(0, image.height - 2));
  const double fx = std::clamp(x - i, 0.0, 1.0);
  const double fy = std::clamp(y - j, 0.0, 1.0);
  const int i1 = std::min(i + 1, image.width - 1);
  const int j1 = std::min(j + 1, image.height - 1);
  const double top = image.At(i, j) * (1 - fx) + image.At(i1, j) * fx;
  const double bottom = image.At(i, j1) * (1 - fx) + image.At(i1, j1) * fx;
  return top * (1 - fy) + bottom * fy;
}

bool Inside(const GreyImage& image, double x, double y, double margin) {
  return x >= margin && y >= margin && x <= image.width - 1 - margin &&
         y <= image.height - 1 - margin;
}

}  // namespace quorvel::sky::photo
