// Chebyshev interpolation at the Chebyshev nodes, and Clenshaw's recurrence.
#include "sky/core/chebyshev.hpp"

#include <cmath>

namespace quorvel::sky {

namespace {

constexpr double Pi = 3.14159265358979323846;

// The node k as an angle: the node lies at cos(angle) on [-1, 1].
double NodeAngle(std::size_t k) {
  return Pi * (static_cast<double>(k) + 0.5) / ChebyshevTerms;
}

// Where in the span, from -1 at its start to +1 at its end.
double Unit(const ChebyshevFit& fit, double day1, double day2) {
  return ((day1 - fit.start1) + (day2 - fit.start2)) / fit.days * 2 - 1;
}

}  // namespace

double ChebyshevNode(std::size_t k, double days) {
  return (std::cos(NodeAngle(k)) + 1) / 2 * days;
}

ChebyshevFit ChebyshevFrom(double start1, double start2, double days,
                           const std::array<std::array<double, 3>, ChebyshevTerms>& samples) {
  ChebyshevFit fit;
  fit.start1 = start1;
  fit.start2 = start2;
  fit.days = days;
  for (std::size_t j = 0; j < ChebyshevTerms; ++j) {
    const double weight = (j == 0 ? 1.0 : 2.0) / ChebyshevTerms;
    for (std::size_t k = 0; k < ChebyshevTerms; ++k) {
      // T_j at the node cos(angle) is cos(j angle).
      const double t = weight * std::cos(static_cast<double>(j) * NodeAngle(k));
      for (std::size_t axis = 0; axis < 3; ++axis) {
        fit.coefficients[axis][j] += t * samples[k][axis];
      }
    }
  }
  return fit;
}

bool ChebyshevCovers(const ChebyshevFit& fit, double day1, double day2) {
  const double x = Unit(fit, day1, day2);
  return x >= -1 && x <= 1;
}

ChebyshevValue ChebyshevAt(const ChebyshevFit& fit, double day1, double day2) {
  const double x = Unit(fit, day1, day2);
  ChebyshevValue result;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    const std::array<double, ChebyshevTerms>& c = fit.coefficients[axis];
    // Clenshaw for sum c_j T_j(x), and for its derivative sum j c_j U_{j-1}(x).
    double b1 = 0;
    double b2 = 0;
    double d1 = 0;
    double d2 = 0;
    for (std::size_t j = ChebyshevTerms; j-- > 1;) {
      const double b = 2 * x * b1 - b2 + c[j];
      b2 = b1;
      b1 = b;
      const double d = 2 * x * d1 - d2 + static_cast<double>(j) * c[j];
      d2 = d1;
      d1 = d;
    }
    result.value[axis] = x * b1 - b2 + c[0];
    result.rate[axis] = d1 * 2 / fit.days;
  }
  return result;
}

}  // namespace quorvel::sky
