// What makes a predicted or measured position worth less than its digits:
// Venus not wholly on the disc, or the Sun low or below the horizon at a
// site. Every command that prints an instant's positions says these, with
// the same words and the same threshold.
#pragma once

#include <string>

#include "sky/events/disc.hpp"

namespace quorvel::sky {

// The Sun's altitude (degrees, its centre, no refraction) below which a
// position on its disc is flagged as taken low. Refraction lifts the lower
// limb more than the upper and squashes the disc's vertical diameter: by
// 0.4 % at 15 degrees, 0.8 % at 10, 2.4 % at 5 and 7 % at 2 (Bennett's
// formula). A position's y in solar radii moves by that fraction of its
// distance from the centre, while the whole parallax between two sites is
// about 3 % of the Sun's radius: below 15 degrees the squash alone exceeds a
// careful measurement's error.
inline constexpr double LowSunAltitude = 15;

// The Sun at a site, for the flag of every output.
enum class SunHeight {
  Up,    // at LowSunAltitude or higher
  Low,   // above the horizon but below LowSunAltitude
  Down,  // the centre below the horizon (altitude below 0, no refraction; or not a number)
};

// Given the Sun centre's altitude in degrees, its height class.
SunHeight SunHeightOf(double altitude);

// The class as one word for tables, CSV and JSON: up, low, down.
std::string SunHeightName(SunHeight height);

// The class as a row's warning: "low Sun", "Sun below the horizon"; empty
// for a Sun that is up.
std::string SunHeightWarning(SunHeight height);

// Whether a site's position is flagged: Venus not wholly on the disc, or the
// Sun low or down there.
bool Flagged(const Disc& disc);

// Why positions at this instant from these two sites cannot serve as a
// measurement (Venus not wholly on the disc, or the Sun's centre below the
// horizon, at either site), in words such as "at site 2 Venus is before
// contact I"; empty when both sites see Venus on the disc with the Sun up.
// A low Sun is no reason: it is flagged, and the position still measured.
std::string WhyNotMeasurable(const Disc& site1, const Disc& site2);

}  // namespace quorvel::sky
