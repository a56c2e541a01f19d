// The contacts of one transit at many sites, and for parallaxes scaled from
// the true one, in microseconds each: what a reduction of thousands of
// timings asks for (every site three times, for the sensitivity).
//
// The geocentric apparent Sun and Venus are computed once, on the Chebyshev
// nodes of the transit's span, and fitted; a site sees them displaced by its
// own position of date (scaled), and their radii scaled by their distances.
// Left out against ContactsOn, which observes from each site: the diurnal
// aberration (about 0.3", the same for both bodies, so 1e-3" on their
// separation) and the site's share of the light time (20 ms); the times agree
// with ContactsOn's within its own tenth of a second (tests show it).
#pragma once

#include <array>
#include <optional>

#include "sky/core/chebyshev.hpp"
#include "sky/core/conventions.hpp"
#include "sky/core/ephemeris.hpp"
#include "sky/core/time.hpp"

namespace quorvel::sky {

// One transit, fitted.
struct TransitTrack {
  CalendarDate day;  // the UT date whose 0 h the times below count from
  double start = 0;  // the span fitted: seconds after 0 h UT of `day`
  double end = 0;
  ChebyshevFit sun;      // geocentric apparent position of date, au; time in days after 0 h
  ChebyshevFit venus;    // UT of `day`, split as (0, days)
  double sunRadius = 0;  // apparent radius times distance, radians x au
  double venusRadius = 0;
  double gast = 0;      // Greenwich apparent sidereal time at `start`, radians
  double gastRate = 0;  // its rate, radians per second of UT (constant over the span to 1e-9)
  std::array<std::optional<double>, 4> geocentric{};  // contacts I to IV from the Earth's
                                                      // centre, seconds after 0 h UT of `day`
  Conventions conventions;                            // the radii and Delta T it was made with
};

// The transit of Venus that touches the UT date, fitted from three hours
// before its geocentric contact I to three after IV, with the conventions
// given (Delta T from its series unless given; the times are then UT1);
// nothing when none does.
std::optional<TransitTrack> TrackTransit(CalendarDate date, const Conventions& conventions = {});

// The contacts seen from a site.
struct SiteContactTimes {
  std::array<std::optional<double>, 4> times{};  // I to IV: seconds after 0 h UT of the track's
                                                 // day; none for a contact that does not happen
  std::array<double, 4> sunAltitude{};           // the Sun centre's altitude at each, degrees, no
                                                 // refraction
};

// The contacts I to IV seen from the site when its geocentric position is
// scaled by `factor` (0 is the Earth's centre, 1 the site itself; the solar
// parallax is factor times the true one), found to a millisecond near the
// geocentric ones (within two hours of them).
SiteContactTimes SiteContactsAt(const TransitTrack& track, const Site& site, double factor);

// The altitude of the Sun's centre seen from the site, degrees, no
// refraction, at `seconds` after 0 h UT of the track's day (within its span;
// NaN outside).
double SunAltitudeAt(const TransitTrack& track, const Site& site, double seconds);

}  // namespace quorvel::sky
