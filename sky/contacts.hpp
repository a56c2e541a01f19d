// The contacts of a transit of Venus, and whether an instant lies near a
// transit.
#pragma once

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "sky/ephemeris.hpp"
#include "sky/time.hpp"

namespace quorvel::sky {

// The contacts of a transit of Venus. Times are UT instants.
struct Contacts {
  std::optional<Instant> contact1;  // external ingress (always given)
  std::optional<Instant> contact2;  // internal ingress (none for a grazing transit)
  Instant greatest;                 // least separation of the centres
  std::optional<Instant> contact3;  // internal egress (none for a grazing transit)
  std::optional<Instant> contact4;  // external egress (always given)
  double separation = 0;            // least separation of the centres, arcseconds
  // For a site: the Sun's altitude there at I, II, greatest, III and IV,
  // degrees, no refraction (none for a contact that does not occur, or for
  // the Earth's centre).
  std::array<std::optional<double>, 5> sunAltitude{};
};

// The transit of Venus that touches the UT date (contact I to IV overlaps it),
// seen from the Earth's centre or, given a site, from there; nothing when no
// transit touches that date. Times are found to a tenth of a second by
// regula falsi on the separation of the apparent centres, with the Sun's radius
// 959.63" at 1 au and Venus's 6051.8 km.
// parallaxFactor scales the site's geocentric position and velocity: the
// contacts the site would see if the solar parallax were parallaxFactor times
// the true one (the astronomical unit 1 / parallaxFactor times as long, in
// Earth radii); 1 is the site itself. The Sun's altitudes are the real
// site's. It changes nothing for the Earth's centre.
std::optional<Contacts> ContactsOn(CalendarDate date, const std::optional<Site>& site,
                                   double parallaxFactor = 1);

// The transits found so far, by date: a log asks about many instants of few
// dates, and each search of the contacts takes milliseconds.
struct TransitCache {
  std::vector<std::pair<CalendarDate, std::optional<Contacts>>> days;
};

// Whether the instant lies within a day of a transit of Venus seen from the
// Earth's centre: from a day before contact I to a day after contact IV.
bool NearTransit(const Instant& instant, TransitCache& cache);

}  // namespace quorvel::sky
