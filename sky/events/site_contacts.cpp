// The contacts of one transit at many sites, from fitted geocentric places.
#include "sky/events/site_contacts.hpp"

#include "sky/core/constants.hpp"
#include "sky/core/search.hpp"
#include "sky/core/vector.hpp"
#include "sky/events/contacts.hpp"
#include "sky/events/sun_view.hpp"

#include <erfa.h>
#include <erfam.h>

#include <cmath>
#include <limits>

namespace quorvel::sky {

namespace {

constexpr double Margin = 3 * 3600;  // seconds fitted before contact I and after IV
constexpr double Reach = 2 * 3600;   // how far from the geocentric contact a site's may lie
constexpr double Tolerance = 1e-3;   // seconds

// A site in the terrestrial frame, au.
struct Terrestrial {
  double x = 0;
  double y = 0;
  double z = 0;
};

Terrestrial TerrestrialOf(const Site& site) {
  double itrs[3] = {0, 0, 0};
  eraGd2gc(1, site.longitude, site.latitude, site.height, itrs);  // 1: WGS84
  return {itrs[0] / ERFA_DAU, itrs[1] / ERFA_DAU, itrs[2] / ERFA_DAU};
}

// The limb distances at an instant: the separation of the centres less the
// sum (outer) or the difference (inner) of the radii, radians; and the Sun's
// altitude, degrees.
struct Limbs {
  double outer = std::numeric_limits<double>::quiet_NaN();
  double inner = std::numeric_limits<double>::quiet_NaN();
  double sunAltitude = 0;
};

Limbs LimbsAt(const TransitTrack& track, const Terrestrial& site, const Site& where, double factor,
              double seconds) {
  if (!(seconds >= track.start && seconds <= track.end)) return {};
  const double days = seconds / SecondsPerDay;
  const ChebyshevValue sun = ChebyshevAt(track.sun, 0, days);
  const ChebyshevValue venus = ChebyshevAt(track.venus, 0, days);
  const double theta = track.gast + track.gastRate * (seconds - track.start);
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  const Vector position = {factor * (c * site.x - s * site.y), factor * (s * site.x + c * site.y),
                           factor * site.z};
  const Vector toSun = {sun.value[0] - position[0], sun.value[1] - position[1],
                        sun.value[2] - position[2]};
  const Vector toVenus = {venus.value[0] - position[0], venus.value[1] - position[1],
                          venus.value[2] - position[2]};
  const double separation = Separation(toSun, toVenus);
  const double sunDistance = Norm(toSun);
  const double sunRadius = track.sunRadius / sunDistance;
  const double venusRadius = track.venusRadius / Norm(toVenus);
  Limbs limbs;
  limbs.outer = separation - (sunRadius + venusRadius);
  limbs.inner = separation - (sunRadius - venusRadius);
  limbs.sunAltitude = AltitudeOf(toSun, ZenithAt(where, theta), sunDistance);
  return limbs;
}

// The instant near `guess` where the limb distance crosses zero falling
// (ingress) or rising (egress): the secant from the guess, and when that
// strays, the crossing nearest the guess in the two hours either side,
// scanned every minute.
std::optional<double> Crossing(const TransitTrack& track, const Terrestrial& site,
                               const Site& where, double factor, double guess, bool inner,
                               bool ingress) {
  const auto excess = [&](double t) {
    const Limbs l = LimbsAt(track, site, where, factor, t);
    return inner ? l.inner : l.outer;
  };
  const Slope slope = ingress ? Slope::Falling : Slope::Rising;
  if (const std::optional<double> t =
          SecantCrossing(excess, guess, guess + 30, Reach, Tolerance, slope)) {
    return t;
  }
  return NearestCrossing(excess, guess, Reach, 60, Tolerance, slope);
}

std::array<double, 3> PositionAt(CalendarDate day, const DayNutation& nutation, double days,
                                 bool venus, const Conventions& conventions) {
  const std::optional<Instant> instant = InstantAt(day, days * SecondsPerDay, conventions.deltaT);
  if (!instant) return {0, 0, 0};
  const SunAndVenus seen =
      Observe(EphemerisAt(*instant, nutation, conventions.venusRadius, nullptr, conventions.theory),
              Geocentre());
  const Place& p = venus ? seen.venus : seen.sun;
  return {p.direction[0] * p.distance, p.direction[1] * p.distance, p.direction[2] * p.distance};
}

}  // namespace

std::optional<TransitTrack> TrackTransit(CalendarDate date, const Conventions& conventions) {
  ContactsRequest request;
  request.conventions = conventions;
  const std::optional<Contacts> contacts = PredictContacts(date, request);
  const std::optional<DayNutation> nutation = NutationOn(date);
  if (!contacts || !contacts->contact1 || !contacts->contact4 || !nutation) return std::nullopt;
  const std::optional<double> deltaT = conventions.deltaT;
  const std::optional<Instant> midnight = InstantAt(date, 0, deltaT);
  if (!midnight) return std::nullopt;
  const auto secondsOf = [&midnight](const Instant& i) { return SecondsBetween(*midnight, i); };
  TransitTrack track;
  track.day = date;
  track.conventions = conventions;
  track.start = secondsOf(*contacts->contact1) - Margin;
  track.end = secondsOf(*contacts->contact4) + Margin;
  const std::optional<Instant> first = InstantAt(date, track.start, deltaT);
  const std::optional<Instant> last = InstantAt(date, track.end, deltaT);
  if (!first || !last) return std::nullopt;
  const double days = (track.end - track.start) / SecondsPerDay;
  const auto fit = [&](bool venus) {
    return FitChebyshev(0, track.start / SecondsPerDay, days, [&](double d1, double d2) {
      return PositionAt(date, *nutation, d1 + d2, venus, conventions);
    });
  };
  track.sun = fit(false);
  track.venus = fit(true);
  const Ephemeris middle = EphemerisAt(contacts->greatest, *nutation, conventions.venusRadius,
                                       nullptr, conventions.theory);
  const SunAndVenus seen = Observe(middle, Geocentre());
  track.sunRadius = seen.sun.radius * seen.sun.distance;
  track.venusRadius = seen.venus.radius * seen.venus.distance;
  const double gastStart = EphemerisAt(*first, *nutation).gast;
  double turn = EphemerisAt(*last, *nutation).gast - gastStart;
  // The Earth turns about 1.0027 times a day: whole turns from the UT span.
  const double turns =
      std::round((track.end - track.start) / SecondsPerDay * EarthTurnsPerDay - turn / ERFA_D2PI);
  turn += turns * ERFA_D2PI;
  track.gast = gastStart;
  track.gastRate = turn / (track.end - track.start);

  // The geocentric contacts on the fit itself, from ContactsOn's.
  const Site centre;
  const Terrestrial none;
  const std::optional<Instant> found[4] = {contacts->contact1, contacts->contact2,
                                           contacts->contact3, contacts->contact4};
  for (std::size_t k = 0; k < 4; ++k) {
    if (!found[k]) continue;
    track.geocentric[k] =
        Crossing(track, none, centre, 0, secondsOf(*found[k]), k == 1 || k == 2, k < 2);
  }
  return track;
}

SiteContactTimes SiteContactsAt(const TransitTrack& track, const Site& site, double factor) {
  SiteContactTimes result;
  const Terrestrial where = TerrestrialOf(site);
  for (std::size_t k = 0; k < 4; ++k) {
    // A grazing transit's internal contacts may happen at some sites only:
    // look near the external contact's own.
    std::optional<double> guess = track.geocentric[k];
    if (!guess) guess = track.geocentric[k < 2 ? 0 : 3];
    if (!guess) continue;
    result.times[k] = Crossing(track, where, site, factor, *guess, k == 1 || k == 2, k < 2);
    if (result.times[k]) {
      result.sunAltitude[k] = LimbsAt(track, where, site, factor, *result.times[k]).sunAltitude;
    }
  }
  return result;
}

double SunAltitudeAt(const TransitTrack& track, const Site& site, double seconds) {
  if (!(seconds >= track.start && seconds <= track.end)) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  return LimbsAt(track, TerrestrialOf(site), site, 1, seconds).sunAltitude;
}

}  // namespace quorvel::sky
