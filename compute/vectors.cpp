#include "compute/vectors.hpp"

#include <cmath>
#include <limits>

#include "compute/trigonometry.hpp"

namespace quorvel {

static_assert(std::numeric_limits<double>::is_iec559,
              "ArcCos relies on IEEE arithmetic to signal an argument outside [-1, 1]");

CartVector PolarToCart(const PolarCoord& p) {
  return PolarToCart(p, TermsOfLatitude(p.lat));
}

LatitudeTerms TermsOfLatitude(double lat) {
  const double cosine = Cosine(lat);
  return LatitudeTerms{Sine(lat), cosine};
}

CartVector PolarToCart(const PolarCoord& p, const LatitudeTerms& lat) {
  double sinLon = 0.0;
  double cosLon = 0.0;
  SineCosine(p.lon, sinLon, cosLon);
  const double c = lat.cosine * p.r;
  return CartVector{p.r, cosLon * c, sinLon * c, lat.sine * p.r};
}

CartVector VecDiff(const CartVector& a, const CartVector& b) {
  const double x = a.x - b.x;
  const double y = a.y - b.y;
  const double z = a.z - b.z;
  return CartVector{std::sqrt(x * x + y * y + z * z), x, y, z};
}

double ScalarProduct(const CartVector& a, const CartVector& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

double ArcCos(double x) {
  // The textbook route through atan(sqrt(1/x^2 - 1)) overflows or divides
  // by zero for cosines near 0, which ArcCosine handles exactly. It also
  // raises invalid-operation for |x| > 1, which is precisely the failure
  // wanted there.
  return ArcCosine(x);
}

}  // namespace quorvel
