/*
 * Row operations that turn the working copy of the matrix into the identity are applied in step to
 * a second matrix that starts as the identity and so ends as the inverse.
 */
#include "sky/core/linear.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace quorvel::sky {

std::optional<std::vector<double>> Inverse(std::vector<double> a, std::size_t p) {
  std::vector<double> inverse(p * p, 0.0);
  double largest = 0;
  for (std::size_t i = 0; i < p; ++i) {
    inverse[i * p + i] = 1;
    largest = std::max(largest, std::fabs(a[i * p + i]));
  }
  if (!(largest > 0) || !std::isfinite(largest)) return std::nullopt;
  for (std::size_t c = 0; c < p; ++c) {
    std::size_t pivot = c;
    for (std::size_t r = c + 1; r < p; ++r) {
      if (std::fabs(a[r * p + c]) > std::fabs(a[pivot * p + c])) pivot = r;
    }
    // The negated comparison also rejects a NaN pivot, which would pass a plain less-than test.
    if (!(std::fabs(a[pivot * p + c]) > 1e-12 * largest)) return std::nullopt;
    for (std::size_t k = 0; k < p; ++k) {
      std::swap(a[c * p + k], a[pivot * p + k]);
      std::swap(inverse[c * p + k], inverse[pivot * p + k]);
    }
    const double scale = 1 / a[c * p + c];
    for (std::size_t k = 0; k < p; ++k) {
      a[c * p + k] *= scale;
      inverse[c * p + k] *= scale;
    }
    for (std::size_t r = 0; r < p; ++r) {
      if (r == c) continue;
      // Taken before the loop, which overwrites this element at k = c. Rows above the pivot are
      // cleared too, so no back substitution follows.
      const double factor = a[r * p + c];
      if (factor == 0) continue;
      for (std::size_t k = 0; k < p; ++k) {
        a[r * p + k] -= factor * a[c * p + k];
        inverse[r * p + k] -= factor * inverse[c * p + k];
      }
    }
  }
  return inverse;
}

}  // namespace quorvel::sky
