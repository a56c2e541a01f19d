// The contacts of a transit of Venus, and whether an instant lies near a
// transit.
#pragma once

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "sky/core/conventions.hpp"
#include "sky/core/ephemeris.hpp"
#include "sky/core/time.hpp"
#include "sky/events/uncertainty.hpp"

namespace quorvel::sky {

// The contacts of a transit of Venus. Times are UT instants.
struct Contacts {
  std::optional<Instant> contact1;  // external ingress (always given)
  std::optional<Instant> contact2;  // internal ingress (none for a grazing transit)
  Instant greatest;                 // least separation of the centres
  std::optional<Instant> contact3;  // internal egress (none for a grazing transit)
  std::optional<Instant> contact4;  // external egress (always given)
  double separation = 0;            // least separation of the centres, arcseconds
  // At I, II, greatest, III and IV (none for a contact that does not occur):
  // where Venus's centre stands on the Sun's disc seen from the site (or the
  // Earth's centre), as the position angle from the Sun's centre, degrees
  // from the north point of the limb towards the east (0 to 360), of date.
  std::array<std::optional<double>, 5> positionAngle{};
  // For a site: the Sun's altitude and azimuth there (degrees; azimuth from
  // the north towards the east, 0 to 360; no refraction); none for the Earth's
  // centre.
  std::array<std::optional<double>, 5> sunAltitude{};
  std::array<std::optional<double>, 5> sunAzimuth{};
  // At I, II, III and IV: the time's one-sigma uncertainty, seconds
  // (uncertainty.hpp); none for the greatest transit and a contact that does
  // not occur.
  std::array<std::optional<TimeUncertainty>, 5> uncertainty{};
};

// What a prediction of contacts is asked for.
struct ContactsRequest {
  std::optional<Site> site;  // none: the Earth's centre
  Conventions conventions;   // the radii, and Delta T when given
  // The solar parallax over SolarParallaxArcsec: the site's distance from the
  // Earth's centre in au is multiplied by it. 1 is the true parallax; a
  // reduction of contact timings asks which scale its times fit.
  double parallaxScale = 1;
};

// The transit of Venus that touches the UT date (contact I to IV overlaps it),
// seen as the request says; nothing when no transit touches that date (or the
// scale is negative or not a number; 0 puts the site at the Earth's centre). Times are found to a
// tenth of a second by regula falsi on the separation of the apparent centres. Pure: the same
// request gives the same answer, and nothing is kept between calls.
std::optional<Contacts> PredictContacts(CalendarDate date, const ContactsRequest& request);

// The same from the Earth's centre or a site, with the published conventions
// and Delta T from its series; parallaxFactor is the request's parallaxScale
// (1: the site itself; it changes nothing for the Earth's centre).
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
