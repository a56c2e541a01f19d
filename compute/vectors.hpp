#pragma once

// Positions on the celestial and terrestrial sphere, in polar and in
// cartesian form, and the few vector operations the parallax needs.

namespace quorvel {

// A position given by distance and two angles. For the Sun only the
// direction matters (r = 1); for an observer the Earth is a sphere of
// radius 1, and r = 0 stands for the Earth's centre.
struct PolarCoord {
  double r;    // distance from the origin: Earth radii for an observer, 1 for the Sun's direction
  double lon;  // radians: right ascension of the Sun, local sidereal time of an observer
  double lat;  // radians: declination of the Sun, geographic latitude of an observer
};

// A cartesian vector in the equatorial frame that carries its length along.
struct CartVector {
  double r;  // length: Earth radii for observers and the baseline, 1 for the Sun's direction
  double x;  // same unit as r, towards lon = 0, lat = 0: the vernal equinox
  double y;  // same unit as r, towards lon = 90 degrees, lat = 0
  double z;  // same unit as r, towards lat = +90 degrees: the celestial north pole
};

// Given a polar position (angles in radians), returns the same point as a
// cartesian vector in the unit of p.r.
//  1. r is copied from p.r, not recomputed: a negative p.r stays negative
//     (and points the vector through the origin).
//  2. Any finite input is accepted; a pole gives x and y of rounding size.
CartVector PolarToCart(const PolarCoord& p);

// The sine and cosine of a latitude (radians), kept for the positions at that
// latitude: a site's latitude is fixed for a run, its longitude turns with
// the sidereal time.
struct LatitudeTerms {
  double sine;
  double cosine;
};
LatitudeTerms TermsOfLatitude(double lat);

// PolarToCart for a p.lat whose terms are given: the same vector, bit for bit.
CartVector PolarToCart(const PolarCoord& p, const LatitudeTerms& lat);

// Given two vectors, returns a - b with its length in r.
//  1. The r fields of a and b are not read; only the components count.
CartVector VecDiff(const CartVector& a, const CartVector& b);

// Given two vectors, returns the plain sum of the component products.
//  1. Nothing is divided by the lengths: only for unit vectors is this
//     the cosine of the angle between them. The r fields are not read.
double ScalarProduct(const CartVector& a, const CartVector& b);

// Given a cosine, returns its angle in radians, from 0 to pi.
//  1. An argument outside [-1, 1] has no angle and is not clamped: it
//     raises the floating-point invalid-operation exception (fatal in the
//     program, a NaN result when traps are off). Rounding can push the
//     cosine of a baseline parallel to the Sun's direction just past 1;
//     that case is meant to fail.
double ArcCos(double x);

}  // namespace quorvel
