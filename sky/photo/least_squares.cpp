/*
 * Accumulates normal equations row by row and solves them by inverting the matrix. The caller sets
 * n, at most MaxUnknowns, before the first AddRow; only the first n entries are read or written.
 */
#include "sky/photo/least_squares.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "sky/core/linear.hpp"

namespace quorvel::sky::photo {

void AddRow(NormalEquations& equations, const std::array<double, MaxUnknowns>& row, double value) {
  for (std::size_t i = 0; i < equations.n; ++i) {
    for (std::size_t j = 0; j < equations.n; ++j) equations.a[i][j] += row[i] * row[j];
    equations.b[i] += row[i] * value;
  }
}

bool Solve(const NormalEquations& equations, std::array<double, MaxUnknowns>& p,
           std::array<std::array<double, MaxUnknowns>, MaxUnknowns>& inverse) {
  const std::size_t n = equations.n;
  // Packed to n by n, row after row, without the unused columns.
  std::vector<double> a(n * n);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) a[i * n + j] = equations.a[i][j];
  }
  const std::optional<std::vector<double>> inverted = Inverse(std::move(a), n);
  // On failure p and inverse keep what they held.
  if (!inverted) return false;
  for (std::size_t i = 0; i < n; ++i) {
    p[i] = 0;
    for (std::size_t j = 0; j < n; ++j) {
      inverse[i][j] = (*inverted)[i * n + j];
      p[i] += inverse[i][j] * equations.b[j];
    }
  }
  return true;
}

}  // namespace quorvel::sky::photo
