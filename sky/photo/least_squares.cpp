#include "sky/photo/least_squares.hpp"

#include <cmath>
#include <utility>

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
  std::array<std::array<double, MaxUnknowns>, MaxUnknowns> m = equations.a;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) inverse[i][j] = i == j ? 1 : 0;
  }
  double largest = 0;
  for (std::size_t i = 0; i < n; ++i) largest = std::fmax(largest, std::fabs(m[i][i]));
  if (!(largest > 0) || !std::isfinite(largest)) return false;
  // Gauss-Jordan with partial pivoting.
  for (std::size_t col = 0; col < n; ++col) {
    std::size_t pivot = col;
    for (std::size_t r = col + 1; r < n; ++r) {
      if (std::fabs(m[r][col]) > std::fabs(m[pivot][col])) pivot = r;
    }
    if (!(std::fabs(m[pivot][col]) > largest * 1e-13)) return false;
    std::swap(m[pivot], m[col]);
    std::swap(inverse[pivot], inverse[col]);
    const double d = m[col][col];
    for (std::size_t j = 0; j < n; ++j) {
      m[col][j] /= d;
      inverse[col][j] /= d;
    }
    for (std::size_t r = 0; r < n; ++r) {
      if (r == col) continue;
      const double f = m[r][col];
      if (f == 0) continue;
      for (std::size_t j = 0; j < n; ++j) {
        m[r][j] -= f * m[col][j];
        inverse[r][j] -= f * inverse[col][j];
      }
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    p[i] = 0;
    for (std::size_t j = 0; j < n; ++j) p[i] += inverse[i][j] * equations.b[j];
  }
  return true;
}

}  // namespace quorvel::sky::photo
