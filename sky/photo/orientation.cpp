/*
 * Turns points from a photograph's axes to the sky's, and finds by least squares the turn and the
 * mirroring that lay measured points on predicted ones. FitOrientation tries both ways with
 * BestTurn, keeps the one that leaves less, and stores the angle in the sense ToSky applies it.
 * NorthInImage and EastInImage undo ToSky for the two unit vectors, so a change of sign in one
 * must be carried through to the others.
 */
#include "sky/photo/orientation.hpp"

#include <cmath>

namespace quorvel::sky::photo {

// Unmirrored (x, y) is (-u, v) turned by P; mirrored, (u, v) turned by -P.
SkyPoint ToSky(double u, double v, const Orientation& orientation) {
  const double c = std::cos(orientation.northAngle);
  const double s = std::sin(orientation.northAngle);
  if (orientation.mirrored) return {u * c + v * s, -u * s + v * c};
  return {-u * c - v * s, -u * s + v * c};
}

// A mirror flips east alone, so no case is needed here: ToSky takes this vector to (0, 1) either
// way.
SkyPoint NorthInImage(const Orientation& orientation) {
  return {-std::sin(orientation.northAngle), std::cos(orientation.northAngle)};
}

SkyPoint EastInImage(const Orientation& orientation) {
  const double c = std::cos(orientation.northAngle);
  const double s = std::sin(orientation.northAngle);
  if (orientation.mirrored) return {c, s};
  return {-c, -s};
}

namespace {

struct Turn {
  double angle = 0;
  double squares = 0;
  double weight = 0;  // the sum of |a|^2
};

// The angle that turns the points a onto p best, and the squares left.
Turn BestTurn(const std::vector<SkyPoint>& a, const std::vector<SkyPoint>& p) {
  double dot = 0;
  double cross = 0;
  Turn t;
  for (std::size_t i = 0; i < a.size(); ++i) {
    dot += a[i].x * p[i].x + a[i].y * p[i].y;
    cross += a[i].x * p[i].y - a[i].y * p[i].x;
    t.weight += a[i].x * a[i].x + a[i].y * a[i].y;
  }
  // The squares are least where dot * cos + cross * sin is greatest, which is at this angle. A
  // single a = (1, 0) with p = (0, 1) gives dot 0, cross 1 and a quarter turn.
  t.angle = std::atan2(cross, dot);
  const double c = std::cos(t.angle);
  const double s = std::sin(t.angle);
  for (std::size_t i = 0; i < a.size(); ++i) {
    const double x = a[i].x * c - a[i].y * s;
    const double y = a[i].x * s + a[i].y * c;
    t.squares += (x - p[i].x) * (x - p[i].x) + (y - p[i].y) * (y - p[i].y);
  }
  return t;
}

}  // namespace

OrientationFit FitOrientation(const std::vector<SkyPoint>& measured,
                              const std::vector<SkyPoint>& predicted, double pointSigma) {
  OrientationFit fit;
  const std::size_t n = measured.size();
  if (n < 2 || predicted.size() != n) return fit;
  // The measured points hold (u, v) in x and y.
  std::vector<SkyPoint> direct(n);
  for (std::size_t i = 0; i < n; ++i) direct[i] = {-measured[i].x, measured[i].y};
  const Turn straight = BestTurn(direct, predicted);
  const Turn flipped = BestTurn(measured, predicted);
  // Negating u leaves |a|^2 unchanged, so one weight serves both turns. Written this way round,
  // the test stops NaN as well as zero.
  if (!(straight.weight > 0)) return fit;
  const bool mirrored = flipped.squares < straight.squares;
  const Turn& best = mirrored ? flipped : straight;
  const Turn& other = mirrored ? straight : flipped;
  // Two coordinates for each point, less the one angle fitted.
  const double dof = std::fmax(1.0, 2.0 * static_cast<double>(n) - 1);
  fit.rms = std::sqrt(best.squares / static_cast<double>(n));
  fit.mirroredRms = std::sqrt(other.squares / static_cast<double>(n));
  const double scatter = std::sqrt(best.squares / dof);
  const double perPoint = std::fmax(scatter, pointSigma);
  fit.sigma = perPoint / std::sqrt(best.weight);
  // ToSky turns mirrored points by -P, so the angle found for them changes sign to become P.
  double angle = mirrored ? -best.angle : best.angle;
  angle = std::remainder(angle, 2 * 3.14159265358979323846);
  fit.orientation = {angle, mirrored};
  fit.ok = std::isfinite(angle);
  return fit;
}

}  // namespace quorvel::sky::photo
