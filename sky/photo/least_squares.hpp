// Small linear least squares for the fits of the limb and of Venus's edge:
// the normal equations of at most five unknowns, solved with their inverse
// (the unknowns' covariance up to the residuals' variance).
#pragma once

#include <array>
#include <cstddef>

namespace quorvel::sky::photo {

inline constexpr std::size_t MaxUnknowns = 5;

struct NormalEquations {
  std::size_t n = 0;  // unknowns
  std::array<std::array<double, MaxUnknowns>, MaxUnknowns> a{};
  std::array<double, MaxUnknowns> b{};
};

// Adds one equation row . p = value.
void AddRow(NormalEquations& equations, const std::array<double, MaxUnknowns>& row, double value);

// Solves them: the solution in `p`, the inverse of the normal matrix in
// `inverse`; false when the matrix is singular (or nearly so).
bool Solve(const NormalEquations& equations, std::array<double, MaxUnknowns>& p,
           std::array<std::array<double, MaxUnknowns>, MaxUnknowns>& inverse);

}  // namespace quorvel::sky::photo
