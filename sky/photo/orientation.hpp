// Which way the sky lies in a photograph. The image's axes are u (right) and
// v (up); the sky's are x (east) and y (north), in solar radii, as the
// observing log has them. The north angle P is the position angle of
// celestial north in the image, counted from the image's up towards its
// left. Seen directly (a telescope, a camera lens) east lies 90 degrees
// further on, to the left of north; an odd number of mirrors (a star
// diagonal) flips it to the right.
#pragma once

#include <cstddef>
#include <vector>

namespace quorvel::sky::photo {

struct Orientation {
  double northAngle = 0;  // P, radians
  bool mirrored = false;
};

struct SkyPoint {
  double x = 0;  // east
  double y = 0;  // north
};

// A point in the image's axes (u right, v up) turned into the sky's.
SkyPoint ToSky(double u, double v, const Orientation& orientation);
// The sky's directions north and east as image axes (u, v): unit vectors.
SkyPoint NorthInImage(const Orientation& orientation);
SkyPoint EastInImage(const Orientation& orientation);

struct OrientationFit {
  bool ok = false;
  Orientation orientation;
  double sigma = 0;        // of the north angle, radians
  double rms = 0;          // the points' scatter from the path once turned, solar radii
  double mirroredRms = 0;  // ... and turned the other way round (mirrored or not)
};

// The north angle (and whether the image is mirrored) that best puts the
// measured points (u, v) on the predicted ones (x, y), by least squares over
// all the points. The mirror is the way of the two that fits better; with
// fewer than two points, or points all at the centre, no fit. Sigma from the
// scatter, or from the points' own sigma (each coordinate) when larger.
OrientationFit FitOrientation(const std::vector<SkyPoint>& measured,
                              const std::vector<SkyPoint>& predicted, double pointSigma);

}  // namespace quorvel::sky::photo
