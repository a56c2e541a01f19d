// The library's vectors and matrices, laid out as ERFA's double[3] and
// double[3][3], so that ERFA's routines take them as they are (.data()).
#pragma once

#include <array>

namespace quorvel::sky {

using Vector = std::array<double, 3>;
using Matrix = std::array<Vector, 3>;

// Given two vectors, returns their scalar product a . b (eraPdp).
double Dot(const Vector& a, const Vector& b);

// Given two vectors, returns a - b (eraPmp).
Vector Sub(const Vector& a, const Vector& b);

// Given two vectors, returns a + b (eraPpp).
Vector Add(const Vector& a, const Vector& b);

// Given a number and a vector, returns s a (eraSxp).
Vector Scale(double s, const Vector& a);

// Given a matrix and a vector, returns m v (eraRxp): a rotation, e.g. from
// the ICRS to the true equator and equinox of date by the NPB matrix.
Vector Times(const Matrix& m, const Vector& v);

// Given a matrix and a vector, returns the transpose of m times v (eraTrxp):
// the inverse of Times for a rotation.
Vector TransposeTimes(const Matrix& m, const Vector& v);

// Given a vector, returns its length (eraPm).
double Norm(const Vector& a);

// Given two vectors, returns the angle between their directions, radians, 0
// to pi (eraSepp: from the cross and the scalar product, accurate at any
// angle).
double Separation(const Vector& a, const Vector& b);

// The sky's tangent plane at right ascension `ra` and declination `dec`
// (radians, of date): unit vectors east (toward increasing right ascension)
// and north (toward the pole), in the frame of the direction they touch.
struct SkyAxes {
  Vector east;
  Vector north;
};
SkyAxes SkyAxesAt(double ra, double dec);

}  // namespace quorvel::sky
