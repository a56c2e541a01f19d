// Small dense linear algebra for the library's least squares: the inverse of
// a normal matrix, which gives both the solution and the unknowns'
// covariance.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace quorvel::sky {

// The inverse of the p x p matrix `a` (row-major) by Gauss-Jordan elimination
// with partial pivoting; nothing when a pivot falls below 1e-12 of the
// largest diagonal element (the unknowns cannot be told apart) or the
// diagonal is not finite.
std::optional<std::vector<double>> Inverse(std::vector<double> a, std::size_t p);

}  // namespace quorvel::sky
