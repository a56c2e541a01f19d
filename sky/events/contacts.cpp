// The contacts of a transit of Venus: searches on the separation of the
// apparent centres of Venus and the Sun.
#include <cmath>
#include <limits>

#include "sky/core/constants.hpp"
#include "sky/core/search.hpp"
#include "sky/core/vector.hpp"
#include "sky/events/contacts.hpp"
#include "sky/events/sun_view.hpp"

namespace quorvel::sky {

namespace {

constexpr double Hour = 3600;      // seconds
constexpr double Precision = 0.1;  // seconds: the times are given to the second

// The apparent separation of the centres and the two radii, radians.
struct Geometry {
  double separation = std::numeric_limits<double>::infinity();
  double sunRadius = 0;
  double venusRadius = 0;
};

struct Search {
  CalendarDate date;
  DayNutation nutation;
  const EphemerisFit* fit = nullptr;
  const ContactsRequest* request = nullptr;

  std::optional<Instant> InstantAfter(double seconds) const {
    return InstantAt(date, seconds, request->conventions.deltaT);
  }
  Ephemeris EphemerisOf(const Instant& instant) const {
    return EphemerisAt(instant, nutation, request->conventions.venusRadius, fit,
                       request->conventions.theory);
  }
  Observer ObserverOf(const Ephemeris& e) const {
    return request->site ? ObserverAt(e, *request->site, request->parallaxScale) : Geocentre();
  }

  // At `seconds` after 0 h UT of the date; infinite separation outside the range.
  Geometry At(double seconds) const {
    const std::optional<Instant> instant = InstantAfter(seconds);
    if (!instant) return {};
    const Ephemeris e = EphemerisOf(*instant);
    const SunAndVenus seen = Observe(e, ObserverOf(e));
    return {Separation(seen.sun.direction, seen.venus.direction), seen.sun.radius,
            seen.venus.radius};
  }

  // Separation less the limit (the radii summed, or inner: the Sun's less
  // Venus's), radians.
  double Excess(double seconds, bool inner) const {
    const Geometry g = At(seconds);
    return g.separation - (inner ? g.sunRadius - g.venusRadius : g.sunRadius + g.venusRadius);
  }

  // The instant in [from, to] where separation - limit changes sign;
  // `inner` picks the limit radius of the Sun less Venus's.
  double Crossing(double from, double to, bool inner) const {
    const auto excess = [this, inner](double seconds) { return Excess(seconds, inner); };
    return sky::Crossing(excess, from, to, Precision);
  }
};

}  // namespace

std::optional<Contacts> ContactsOn(CalendarDate date, const std::optional<Site>& site,
                                   double parallaxFactor) {
  ContactsRequest request;
  request.site = site;
  request.parallaxScale = parallaxFactor;
  return PredictContacts(date, request);
}

std::optional<Contacts> PredictContacts(CalendarDate date, const ContactsRequest& request) {
  if (!(request.parallaxScale >= 0) || !std::isfinite(request.parallaxScale)) return std::nullopt;
  const std::optional<Instant> midnight = InstantAt(date, 0, request.conventions.deltaT);
  if (!midnight) return std::nullopt;
  const std::optional<DayNutation> nutation = NutationOn(date);
  const std::optional<EphemerisFit> fit = FitAround(date, request.conventions.theory);
  if (!nutation || !fit) return std::nullopt;
  const Search search{nutation->date, *nutation, &*fit, &request};

  // A transit lasts less than nine hours, so one touching the date has its
  // middle within half a day of it. Near a conjunction the separation has a
  // single minimum over these two days: bracket it every two hours, then
  // narrow it.
  const std::optional<double> least =
      LeastAlong([&search](double seconds) { return search.At(seconds).separation; }, -12 * Hour,
                 36 * Hour, 2 * Hour, Precision);
  if (!least) return std::nullopt;
  const double middle = *least;
  const Geometry closest = search.At(middle);
  if (!(closest.separation < closest.sunRadius + closest.venusRadius)) return std::nullopt;

  // Venus is off the disc six hours from the middle of any transit.
  const double first = search.Crossing(middle - 6 * Hour, middle, false);
  const double last = search.Crossing(middle, middle + 6 * Hour, false);
  // Only a transit that touches the date counts.
  if (!(first < 24 * Hour && last > 0)) return std::nullopt;

  Contacts contacts;
  const auto instant = [&search](double seconds) { return search.InstantAfter(seconds); };
  // Seconds after 0 h of I to IV (II and III, if any).
  std::array<std::optional<double>, 5> at = {first, std::nullopt, middle, std::nullopt, last};
  if (closest.separation < closest.sunRadius - closest.venusRadius) {
    at[1] = search.Crossing(first, middle, true);
    at[3] = search.Crossing(middle, last, true);
  }
  contacts.contact1 = instant(first);
  contacts.contact4 = instant(last);
  contacts.greatest = instant(middle).value_or(Instant{});
  contacts.separation = closest.separation * ArcsecondsPerRadian;
  if (at[1] && at[3]) {
    contacts.contact2 = instant(*at[1]);
    contacts.contact3 = instant(*at[3]);
  }
  if (!contacts.contact1 || !contacts.contact4 || !instant(middle)) return std::nullopt;
  const std::optional<Instant> all[5] = {contacts.contact1, contacts.contact2, contacts.greatest,
                                         contacts.contact3, contacts.contact4};
  // Each contact's uncertainty, from its rate (arcseconds a second) over ten
  // seconds either side.
  for (const std::size_t i : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{4}}) {
    if (!all[i] || !at[i]) continue;
    const bool inner = i == 1 || i == 3;
    constexpr double Step = 10;
    const double rate =
        (search.Excess(*at[i] + Step, inner) - search.Excess(*at[i] - Step, inner)) / (2 * Step) *
        ArcsecondsPerRadian;
    contacts.uncertainty[i] = ContactUncertainty(*all[i], rate, request.conventions.theory);
  }
  for (std::size_t i = 0; i < 5; ++i) {
    if (!all[i]) continue;
    const Ephemeris e = search.EphemerisOf(*all[i]);
    const Observer observer = search.ObserverOf(e);
    const SunAndVenus seen = Observe(e, observer);
    if (request.site) {
      const SunView view = ViewOf(seen, observer.zenith);
      contacts.positionAngle[i] = view.positionAngle;
      contacts.sunAltitude[i] = view.altitude;
      contacts.sunAzimuth[i] = view.azimuth;
    } else {
      contacts.positionAngle[i] = PositionAngleOf(seen.sun, seen.venus.direction);
    }
  }
  return contacts;
}

}  // namespace quorvel::sky
