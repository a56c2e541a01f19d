// Medians of samples: the statistics the robust rules and the photograph's
// levels rest on.
#pragma once

#include <vector>

namespace quorvel::sky {

// The median: the middle value, or the mean of the middle two for an even
// count; 0 for none. The centre and scale of residuals (the timings' rule).
double Median(std::vector<double> values);

// The high median: the (n/2 + 1)-th smallest value, the upper of the middle
// two for an even count, so always one of the values; 0 for none. One
// selection, no mean: for pixel levels, and for the median absolute
// deviation of a log's parallaxes (Rousseeuw and Croux's high median).
double HighMedian(std::vector<double> values);

}  // namespace quorvel::sky
