// The dialogue's answers from the ephemeris: what quorvel reads when the
// almanac's values and the sites are typed into it with the decimals that
// almanac --answers and predict --dialogue write. reduce's classic column is
// the classic parallax of these answers.
#pragma once

#include "compute/classic_parallax.hpp"
#include "sky/core/ephemeris.hpp"
#include "sky/events/almanac.hpp"

namespace quorvel::sky {

// The decimals each answer is written, and so typed, with.
inline constexpr int AngleDecimals = 6;     // right ascension, declination, latitude, longitude
inline constexpr int RadiusDecimals = 5;    // the Sun's radius, arcminutes
inline constexpr int DistanceDecimals = 7;  // the Sun's distance (au) and the distance ratio
inline constexpr int PositionDecimals = 7;  // Venus on the disc, solar radii

// The latitude written for a second site on the equator: quorvel takes a
// second site at latitude 0 for the Earth's centre, so a site within half a
// unit of the sixth decimal of it is moved a tenth of a millimetre north.
inline constexpr double EquatorLatitude = 0.000000001;  // degrees
inline constexpr double EquatorBand = 5e-7;             // degrees

// The ten answers of the almanac and the two sites, each rounded as typed.
RunAnswers TypedAnswers(const Almanac& almanac, const Site& site1, const Site& site2);

// The second site's latitude in degrees as written (EquatorLatitude near the
// equator, otherwise the latitude itself, rounded later to AngleDecimals).
double SecondSiteLatitude(const Site& site2);

// A time after 0 h UT as typed at quorvel's time prompt, hh.mm with the
// fraction of a minute in further digits, to a millionth of a minute:
// 5430 s is 1.30, 5430.6 s is 1.3001. The same number quorvel reads from the
// text predict --dialogue writes.
double TypedHhMm(double seconds);

}  // namespace quorvel::sky
