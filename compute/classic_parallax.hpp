// The parallax of one pass as quorvel computes it: the Earth a sphere of
// radius 1, geographic latitude taken as geocentric, the planet on the line
// from the Earth to the Sun. Pure arithmetic on plain inputs: the dialogue
// (ComputeParallax) and quorvel-sky's reduction both call it, so both give the
// same doubles for the same inputs.
//
// Split in what a run fixes once and what every pass brings, so that terms of
// the run can be kept between passes.
#pragma once

#include "compute/conversions.hpp"
#include "compute/vectors.hpp"

namespace quorvel {

// Fixed for a run: the Sun and the two sites.
struct ParallaxInputs {
  CartVector sunVector{};    // unit vector towards the Sun (r = 1)
  double sunRadius = 0.0;    // radians
  double siderealAt0 = 0.0;  // radians: Greenwich sidereal time at 0 h UT
  double sunDistance = 0.0;  // astronomical units
  double radiusRatio = 0.0;  // planet's over the Earth's distance from the Sun
  double lat1 = 0.0;         // radians, north positive
  double lon1 = 0.0;         // radians, east positive
  double lat2 = 0.0;
  double lon2 = 0.0;
};

// What a run fixes, and the terms of it that every pass uses: the sine and
// cosine of each site's latitude.
struct ParallaxRun {
  ParallaxInputs inputs;
  LatitudeTerms site1Latitude{};  // TermsOfLatitude(inputs.lat1)
  LatitudeTerms site2Latitude{};  // TermsOfLatitude(inputs.lat2)
};

// The run's terms, once for all its passes.
ParallaxRun PrepareParallaxRun(const ParallaxInputs& inputs);

// The dialogue's ten once-per-run answers, in the units it asks for them.
struct RunAnswers {
  double sunRa = 0.0;              // degrees
  double sunDec = 0.0;             // degrees
  double sunRadius = 0.0;          // arcminutes
  HoursMinutesSeconds sidereal{};  // Greenwich sidereal time at 0 h UT, hh:mm:ss
  double sunDistance = 0.0;        // astronomical units
  double radiusRatio = 0.0;        // planet's over the Earth's distance from the Sun
  double lat1 = 0.0;               // degrees, north positive
  double lon1 = 0.0;               // degrees, east positive
  double lat2 = 0.0;
  double lon2 = 0.0;
};

// The run's parallax inputs from the answers: angles to radians, the Sun's
// unit vector from its right ascension and declination. Every caller (the
// dialogue, quorvel-sky's classic column) gets the same doubles from the same
// answers.
ParallaxInputs ParallaxInputsOf(const RunAnswers& answers);

// The pass's time as the parallax takes it, radians (UT hours x 15 degrees),
// from the time as typed, hh.mm (HhMmToHours: a magnitude of 2^63 or more
// raises invalid-operation).
double PassTimeOf(double hhmm);

// One pass: the time and the planet's position on the disc from each site.
struct PassInputs {
  double time = 0.0;  // radians: UT hours x 15 degrees
  double x1 = 0.0;    // solar radii
  double y1 = 0.0;
  double x2 = 0.0;
  double y2 = 0.0;
};

// Everything the pass derives.
struct ParallaxResult {
  double x1 = 0.0;  // the disc positions as angles, radians
  double y1 = 0.0;
  double x2 = 0.0;
  double y2 = 0.0;
  double lst1 = 0.0;  // radians: local sidereal time of site 1
  double lst2 = 0.0;  // radians: local sidereal time of site 2
  PolarCoord observer1Polar{};
  PolarCoord observer2Polar{};
  CartVector observer1{};  // Earth radii, geocentric equatorial
  CartVector observer2{};  // Earth radii (the Earth's centre for latitude 0)
  CartVector baseline{};   // observer2 - observer1; r is the distance Delta
  double w = 0.0;          // radians: angle between the baseline and the Sun's direction
  double sinW = 0.0;       // its sine
  double beta = 0.0;       // arcseconds: parallactic displacement
  double parallax = 0.0;   // arcseconds: solar parallax at one astronomical unit
};

// The pass's displacement, baseline and parallax, in this order:
//  1. The disc positions times the Sun's radius.
//  2. Local sidereal times siderealAt0 + lon + 1.0027379093 x time, less one
//     turn when above a full turn; nothing else is reduced.
//  3. The observers on the unit sphere; a second site at latitude 0 (either
//     sign) stands for the Earth's centre.
//  4. The baseline observer2 - observer1 and w = ArcCos(baseline . Sun / Delta).
//  5. beta, the distance of the two positions in arcseconds, and the parallax
//     beta / Delta / sin(w) x (1 / radiusRatio - 1) x sunDistance.
// Inputs without a result (Delta 0, w 0, a cosine rounded past 1, radiusRatio
// 0) raise the floating-point exception of the failing operation: fatal in
// the dialogue, a NaN or infinity where no trap is on.
ParallaxResult ParallaxOfPass(const ParallaxRun& run, const PassInputs& pass);

// The same for a single pass of a run: ParallaxOfPass(PrepareParallaxRun(run), pass).
ParallaxResult ParallaxOfPass(const ParallaxInputs& run, const PassInputs& pass);

// The astronomical unit in Earth radii that a parallax (arcseconds) gives: the
// inverse of the parallax in radians. Apart from ParallaxOfPass because the
// dialogue writes the line's text first: a parallax of 0 fails after it.
double EarthRadiiPerUnit(double parallax);

}  // namespace quorvel
