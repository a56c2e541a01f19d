// The library's vectors and matrices, laid out as ERFA's double[3] and
// double[3][3], so that ERFA's routines take them as they are (.data()).
#pragma once

#include <array>

namespace quorvel::sky {

using Vector = std::array<double, 3>;
using Matrix = std::array<Vector, 3>;

// Given two vectors, returns their scalar product a . b (eraPdp).
double Dot(const Vector& a, const Vector& b);

// Given a vector, returns its length (eraPm).
double Norm(const Vector& a);

// Given two vectors, returns the angle between their directions, radians, 0
// to pi (eraSepp: from the cross and the scalar product, accurate at any
// angle).
double Separation(const Vector& a, const Vector& b);

}  // namespace quorvel::sky
