/*
 * Picks middle values out of its own copy of the samples by partial ordering, without a full sort.
 */
#include "sky/core/statistics.hpp"

#include <algorithm>
#include <cstddef>

namespace quorvel::sky {

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  double m = *middle;
  // Everything before middle is now no larger than it, so the lower middle value is that part's
  // maximum: 4, 1, 3, 2 gives (3 + 2) / 2 = 2.5.
  if (values.size() % 2 == 0) m = (m + *std::max_element(values.begin(), middle)) / 2;
  return m;
}

double HighMedian(std::vector<double> values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

}  // namespace quorvel::sky
