// Chebyshev interpolation of VSOP87 at the Chebyshev nodes, evaluated by
// Clenshaw's recurrence.
#include "sky/vsop87_fit.hpp"

#include <algorithm>
#include <cmath>

namespace quorvel::sky {

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr std::size_t Nodes = VsopFitTerms;

// Where in the span, from -1 at its start to +1 at its end.
double Unit(const VsopFit& fit, double tdb1, double tdb2) {
  return ((tdb1 - fit.start1) + (tdb2 - fit.start2)) / fit.days * 2 - 1;
}

// The series' value and its derivative with respect to x, by Clenshaw's
// recurrence for sum c_j T_j(x) and for sum c_j T_j'(x) = sum c_j j U_{j-1}(x).
void Evaluate(const ChebyshevSeries& c, double x, double& value, double& derivative) {
  double b1 = 0;
  double b2 = 0;
  double d1 = 0;
  double d2 = 0;
  for (std::size_t j = VsopFitTerms; j-- > 1;) {
    const double b = 2 * x * b1 - b2 + c[j];
    b2 = b1;
    b1 = b;
    // U recurrence for the derivative: sum over j >= 1 of j c_j U_{j-1}(x).
    const double d = 2 * x * d1 - d2 + static_cast<double>(j) * c[j];
    d2 = d1;
    d1 = d;
  }
  value = x * b1 - b2 + c[0];
  // After the loop d1 holds the sum with U_0 = 1 as its last step's basis.
  derivative = d1;
}

}  // namespace

VsopFit FitVsop(double tdb1, double tdb2, double days) {
  VsopFit fit;
  fit.start1 = tdb1;
  fit.start2 = tdb2;
  fit.days = std::min(days, VsopFitMaxDays);
  std::array<std::array<double, 3>, Nodes> venus{};
  std::array<std::array<double, 3>, Nodes> earth{};
  std::array<double, Nodes> x{};
  for (std::size_t k = 0; k < Nodes; ++k) {
    x[k] = std::cos(Pi * (static_cast<double>(k) + 0.5) / Nodes);
    const double offset = (x[k] + 1) / 2 * fit.days;
    venus[k] = VsopPosition(VsopPlanet::Venus, tdb1, tdb2 + offset);
    earth[k] = VsopPosition(VsopPlanet::Earth, tdb1, tdb2 + offset);
  }
  for (std::size_t j = 0; j < VsopFitTerms; ++j) {
    const double weight = (j == 0 ? 1.0 : 2.0) / Nodes;
    for (std::size_t k = 0; k < Nodes; ++k) {
      // T_j at the node cos(theta) is cos(j theta).
      const double t =
          std::cos(static_cast<double>(j) * Pi * (static_cast<double>(k) + 0.5) / Nodes);
      for (std::size_t axis = 0; axis < 3; ++axis) {
        fit.venus[axis][j] += weight * t * venus[k][axis];
        fit.earth[axis][j] += weight * t * earth[k][axis];
      }
    }
  }
  return fit;
}

bool FitCovers(const VsopFit& fit, double tdb1, double tdb2) {
  const double x = Unit(fit, tdb1, tdb2);
  return x >= -1 && x <= 1;
}

VsopState FittedStateAt(const VsopFit& fit, VsopPlanet planet, double tdb1, double tdb2) {
  const std::array<ChebyshevSeries, 3>& series =
      planet == VsopPlanet::Venus ? fit.venus : fit.earth;
  const double x = Unit(fit, tdb1, tdb2);
  VsopState state;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    double derivative = 0;
    Evaluate(series[axis], x, state.position[axis], derivative);
    state.velocity[axis] = derivative * 2 / fit.days;
  }
  return state;
}

}  // namespace quorvel::sky
