// The observer's plan: the Sun and the limb at each contact, sunrise and
// sunset, the contacts' weight for the parallax, and two sites together.
#include "sky/plan/plan.hpp"

#include <erfa.h>

#include <algorithm>
#include <cmath>

#include "sky/core/search.hpp"
#include "sky/core/vector.hpp"

namespace quorvel::sky {

namespace {

Vector Cross(const Vector& a, const Vector& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Vector Unit(const Vector& a) {
  const double n = Norm(a);
  return {a[0] / n, a[1] / n, a[2] / n};
}

// An angle in degrees from atan2, put in 0 to 360.
double Circle(double y, double x) {
  const double degrees = std::atan2(y, x) * ERFA_DR2D;
  return degrees < 0 ? degrees + 360 : degrees;
}

// A function of time sampled over a stretch, with the instants where it
// changes sign found by Crossing to `tolerance` seconds: the sign at the
// start and at the end, and the crossings, in seconds after the start.
struct Crossings {
  bool positiveAtStart = false;
  bool positiveAtEnd = false;
  std::vector<double> at;
};

template <typename Function>
Crossings FindCrossings(Function&& f, double length, double step, double tolerance) {
  Crossings c;
  double t0 = 0;
  double f0 = f(0);
  c.positiveAtStart = f0 > 0;
  while (t0 < length) {
    const double t1 = std::min(t0 + step, length);
    const double f1 = f(t1);
    if ((f0 > 0) != (f1 > 0)) c.at.push_back(Crossing(f, t0, t1, tolerance));
    t0 = t1;
    f0 = f1;
  }
  c.positiveAtEnd = f0 > 0;
  return c;
}

// The Sun's centre's altitude at the site, degrees, with the day's nutation.
double SunAltitude(const Instant& instant, const DayNutation& nutation, const Site& site) {
  return SunViewAt(EphemerisAt(instant, nutation), site).altitude;
}

}  // namespace

double UtSecondsOf(const Instant& instant) {
  // 2440587.5 is the Julian date of 1970-01-01 00:00.
  return ((instant.ut.whole - 2440587.5) + instant.ut.fraction) * SecondsPerDay;
}

SunView SunViewAt(const Ephemeris& ephemeris, const Site& site) {
  const Observer observer = ObserverAt(ephemeris, site);
  const SunAndVenus seen = Observe(ephemeris, observer);
  const Vector& s = seen.sun.direction;
  const Vector& v = seen.venus.direction;
  const Vector& zenith = observer.zenith;
  SunView view;
  view.altitude = std::asin(std::clamp(Dot(s, zenith), -1.0, 1.0)) * ERFA_DR2D;
  // The horizon's north: the pole of date brought down into the horizon.
  const Vector pole = {0, 0, 1};
  const double up = Dot(pole, zenith);
  const Vector north =
      Unit({pole[0] - up * zenith[0], pole[1] - up * zenith[1], pole[2] - up * zenith[2]});
  const Vector east = Cross(north, zenith);
  view.azimuth = Circle(Dot(s, east), Dot(s, north));
  // On the sky at the Sun's centre: north toward the pole, east toward
  // increasing right ascension.
  const double ca = std::cos(seen.sun.ra);
  const double sa = std::sin(seen.sun.ra);
  const double cd = std::cos(seen.sun.dec);
  const double sd = std::sin(seen.sun.dec);
  const Vector skyEast = {-sa, ca, 0};
  const Vector skyNorth = {-sd * ca, -sd * sa, cd};
  view.positionAngle = Circle(Dot(v, skyEast), Dot(v, skyNorth));
  // The zenith's own position angle (the parallactic angle) is where the
  // vertex angle counts from.
  const double parallactic = Circle(Dot(zenith, skyEast), Dot(zenith, skyNorth));
  view.vertexAngle = std::fmod(view.positionAngle - parallactic + 360, 360.0);
  return view;
}

SunDay SunRiseAndSet(const Site& site, const Instant& from, double hours) {
  const std::optional<DayNutation> nutation = NutationOn(from.date);
  SunDay day;
  if (!nutation) return day;
  const auto height = [&](double seconds) {
    const std::optional<Instant> at = Later(from, seconds / SecondsPerDay);
    return at ? SunAltitude(*at, *nutation, site) - SunriseAltitude : -1.0;
  };
  // Ten minutes between samples: the Sun never rises and sets again within
  // them (near the poles it grazes the horizon, and a graze shorter than the
  // step may be missed, which changes a time by less than the step).
  const Crossings c = FindCrossings(height, hours * 3600, 600, 0.5);
  bool above = c.positiveAtStart;
  for (const double t : c.at) {
    const std::optional<Instant> at = Later(from, t / SecondsPerDay);
    if (at && !above && !day.rise) day.rise = at;
    if (at && above && !day.set) day.set = at;
    above = !above;
  }
  if (c.at.empty()) {
    day.upAllDay = c.positiveAtStart;
    day.downAllDay = !c.positiveAtStart;
  }
  return day;
}

std::optional<SitePlan> PlanFor(CalendarDate date, const Site& site, double minAltitude,
                                const Conventions& conventions) {
  ContactsRequest request;
  request.conventions = conventions;
  const std::optional<Contacts> centre = PredictContacts(date, request);
  request.site = site;
  const std::optional<Contacts> local = PredictContacts(date, request);
  if (!local || !centre) return std::nullopt;
  SitePlan plan;
  plan.site = site;
  plan.contacts = *local;
  plan.minAltitude = minAltitude;
  const std::array<std::optional<Instant>, MomentCount> here = {
      local->contact1, local->contact2, local->greatest, local->contact3, local->contact4};
  const std::array<std::optional<Instant>, MomentCount> there = {
      centre->contact1, centre->contact2, centre->greatest, centre->contact3, centre->contact4};
  for (std::size_t i = 0; i < MomentCount; ++i) {
    if (!here[i]) continue;
    MomentView m;
    m.moment = static_cast<Moment>(i);
    m.instant = *here[i];
    m.sun = SunViewAt(EphemerisAt(m.instant), site);
    m.visible = m.sun.altitude > minAltitude;
    if (there[i]) m.secondsPerArcsec = SecondsBetween(*there[i], m.instant) / SolarParallaxArcsec;
    plan.moments.push_back(m);
  }
  return plan;
}

std::vector<Stretch> BothSee(const SitePlan& a, const SitePlan& b) {
  std::vector<Stretch> stretches;
  const Instant& aStart = *a.contacts.contact1;
  const Instant& bStart = *b.contacts.contact1;
  const Instant& start = SecondsBetween(aStart, bStart) > 0 ? bStart : aStart;
  const Instant& aEnd = *a.contacts.contact4;
  const Instant& bEnd = *b.contacts.contact4;
  const Instant& end = SecondsBetween(aEnd, bEnd) < 0 ? bEnd : aEnd;
  const double length = SecondsBetween(start, end);
  if (!(length > 0)) return stretches;
  const std::optional<DayNutation> nutation = NutationOn(start.date);
  if (!nutation) return stretches;
  const auto both = [&](double seconds) {
    const std::optional<Instant> at = Later(start, seconds / SecondsPerDay);
    if (!at) return -1.0;
    const Ephemeris e = EphemerisAt(*at, *nutation);
    return std::min(SunViewAt(e, a.site).altitude - a.minAltitude,
                    SunViewAt(e, b.site).altitude - b.minAltitude);
  };
  const Crossings c = FindCrossings(both, length, 300, 0.5);
  std::vector<double> edges;
  if (c.positiveAtStart) edges.push_back(0);
  edges.insert(edges.end(), c.at.begin(), c.at.end());
  if (c.positiveAtEnd) edges.push_back(length);
  for (std::size_t i = 0; i + 1 < edges.size(); i += 2) {
    const std::optional<Instant> from = Later(start, edges[i] / SecondsPerDay);
    const std::optional<Instant> to = Later(start, edges[i + 1] / SecondsPerDay);
    if (from && to) stretches.push_back({*from, *to});
  }
  return stretches;
}

}  // namespace quorvel::sky
