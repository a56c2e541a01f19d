// The Sun's limb and Venus's disc measured on a photograph: arithmetic on the
// pixels alone (the image readers are quorvel-sky-measure's).
//
// The limb: the disc is told from the sky by the threshold that best splits
// the image's values in two (Otsu's); rows scanned across it give a first
// circle; rays cast from its centre find the limb to a fraction of a pixel as
// the steepest fall of the brightness; a circle (or, where the image is
// measurably squashed, an ellipse) is fitted to them by least squares,
// setting aside again and again the points far from it: Venus's notch at
// ingress and egress, a sunspot or a cloud on the limb. Rays that meet the
// frame's edge before the limb give no point.
//
// Venus: on a copy of the image shrunk to a few pixels across Venus, each
// pixel's darkness against the limb-darkened disc (the disc's brightness
// ring by ring) marks the dark patches; Venus is the one of the expected size
// (from the ephemeris), round and black (a sunspot's umbra keeps a quarter of
// the light, its penumbra most of it). Its centre is then fitted at full
// resolution to the points where rays from it cross half-way from its core to
// the disc around it. On the limb, between the first and second contacts or
// the third and fourth (or so near it that its edge touches the limb's
// blur), its radius is held at the expected one and only the points of its
// edge on the disc, clear of the limb, are fitted; with less than 100
// degrees of its edge there it is refused.
#pragma once

#include <string>

#include "sky/photo/image.hpp"

namespace quorvel::sky::photo {

// The Sun's disc in pixels (x right, y down, pixel centres at whole numbers).
struct SunFit {
  double x = 0;  // the centre
  double y = 0;
  double radius = 0;  // the mean radius (for an ellipse, the square root of its axes' product)
  double sigmaX = 0;
  double sigmaY = 0;
  double sigmaRadius = 0;
  // The ellipse, when the image is squashed by more than its noise allows:
  // radius * (1 + oblateness) along the angle, radius * (1 - oblateness)
  // across it.
  bool elliptical = false;
  double oblateness = 0;
  double sigmaOblateness = 0;
  double axisAngle = 0;  // radians from the image's x axis towards its y (down)
  int points = 0;        // limb points found
  int used = 0;          // ... and kept by the fit
  double rms = 0;        // their scatter about the fit, pixels
  double sky = 0;        // the sky's value and the disc's at its centre
  double disc = 0;
};

struct VenusFit {
  double x = 0;  // the centre, pixels
  double y = 0;
  double radius = 0;
  double sigmaX = 0;
  double sigmaY = 0;
  double sigmaRadius = 0;
  double darkness = 0;  // 1 - the core's brightness over the disc's around it (sky at 0)
  int points = 0;
  int used = 0;
  double rms = 0;
  // On the limb (or touching it): the centre fitted with the radius held at
  // the expected one, to the part of the edge on the disc, `arc` degrees of
  // it.
  bool onLimb = false;
  double arc = 0;
};

struct Measurement {
  bool ok = false;
  std::string problem;  // when not ok: one line, lower case, no full stop
  SunFit sun;
  VenusFit venus;
  // Venus's centre relative to the Sun's, in solar radii, in the image's own
  // axes (u right, v up), the ellipse made round, with its sigma (each
  // coordinate).
  double u = 0;
  double v = 0;
  double sigma = 0;
};

// The limb alone; ok false with the reason when no disc is found (a blank,
// uniform or non-finite image, a disc too small or too little of it seen).
bool FitSun(const GreyImage& image, SunFit& sun, std::string& problem);

// The whole measurement. `venusRatio` is Venus's apparent radius over the
// Sun's for the image's date (about 0.03 at a transit).
Measurement MeasureImage(const GreyImage& image, double venusRatio);

}  // namespace quorvel::sky::photo
