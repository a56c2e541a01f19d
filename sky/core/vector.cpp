/*
 * Thin wrappers let callers pass constant vectors to ERFA and get results by value instead of
 * through output arrays. The tangent axes are the exception, worked out here directly from sines
 * and cosines.
 */
#include "sky/core/vector.hpp"

#include <erfa.h>

#include <cmath>

namespace quorvel::sky {

// ERFA's prototypes take plain arrays without const; these routines only read them.

double Dot(const Vector& a, const Vector& b) {
  return eraPdp(const_cast<double*>(a.data()), const_cast<double*>(b.data()));
}

Vector Sub(const Vector& a, const Vector& b) {
  Vector r{};
  eraPmp(const_cast<double*>(a.data()), const_cast<double*>(b.data()), r.data());
  return r;
}

Vector Add(const Vector& a, const Vector& b) {
  Vector r{};
  eraPpp(const_cast<double*>(a.data()), const_cast<double*>(b.data()), r.data());
  return r;
}

Vector Scale(double s, const Vector& a) {
  Vector r{};
  eraSxp(s, const_cast<double*>(a.data()), r.data());
  return r;
}

Vector Times(const Matrix& m, const Vector& v) {
  Vector r{};
  // A nested std::array does not convert to the double[3][3] parameter, so the elements are
  // copied.
  double rows[3][3];
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j) rows[i][j] = m[i][j];
  }
  eraRxp(rows, const_cast<double*>(v.data()), r.data());
  return r;
}

Vector TransposeTimes(const Matrix& m, const Vector& v) {
  Vector r{};
  // Filled in the same row order as for Times; eraTrxp does the transposing.
  double rows[3][3];
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j) rows[i][j] = m[i][j];
  }
  eraTrxp(rows, const_cast<double*>(v.data()), r.data());
  return r;
}

double Norm(const Vector& a) {
  return eraPm(const_cast<double*>(a.data()));
}

double Separation(const Vector& a, const Vector& b) {
  return eraSepp(const_cast<double*>(a.data()), const_cast<double*>(b.data()));
}

SkyAxes SkyAxesAt(double ra, double dec) {
  const double ca = std::cos(ra);
  const double sa = std::sin(ra);
  const double cd = std::cos(dec);
  const double sd = std::sin(dec);
  // East and north are the directions in which the unit vector at (ra, dec) moves as each angle
  // grows. At ra = dec = 0 they are the y and z axes, and at a pole ra still fixes east.
  return {{-sa, ca, 0}, {-sd * ca, -sd * sa, cd}};
}

}  // namespace quorvel::sky
