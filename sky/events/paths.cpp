#include "sky/events/paths.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "sky/events/contacts.hpp"
#include "sky/events/disc.hpp"

namespace quorvel::sky {

namespace {

constexpr double MinuteSeconds = 60;

PathPoint PointFrom(const Ephemeris& ephemeris, const std::optional<Site>& site, double seconds) {
  const Disc disc = DiscSeen(ephemeris, site ? ObserverAt(ephemeris, *site) : Geocentre());
  return {seconds, disc.x, disc.y, disc.sunAltitude};
}

// One observer's contacts as seconds after the origin.
struct Span {
  std::optional<Site> site;
  Contacts contacts;
  double first = 0;  // contact I
  double last = 0;   // contact IV
};

}  // namespace

std::optional<Transit> TransitOn(CalendarDate date, const Site& site1, const Site& site2,
                                 const Conventions& conventions) {
  const std::optional<Instant> origin = InstantAt(date, 0, conventions.deltaT);
  const std::optional<DayNutation> nutation = NutationOn(date);
  const std::optional<EphemerisFit> fit = FitAround(date, conventions.theory);
  if (!origin || !nutation || !fit) return std::nullopt;
  std::vector<Span> spans;
  // This order fixes the indices used below: 0 is the Earth's centre, 1 and 2 are the sites.
  for (const std::optional<Site>& site :
       {std::optional<Site>(), std::optional(site1), std::optional(site2)}) {
    ContactsRequest request;
    request.site = site;
    request.conventions = conventions;
    const std::optional<Contacts> contacts = PredictContacts(date, request);
    if (!contacts || !contacts->contact1 || !contacts->contact4) return std::nullopt;
    spans.push_back({site, *contacts, SecondsBetween(*origin, *contacts->contact1),
                     SecondsBetween(*origin, *contacts->contact4)});
  }

  // Each path: its contacts, and whole minutes between contact I and IV. One
  // ephemeris serves the three observers at each minute; the day's nutation
  // serves every instant of a transit, which lasts less than a day.
  const auto ephemerisOf = [&](const Instant& instant) {
    return EphemerisAt(instant, *nutation, conventions.venusRadius, &*fit, conventions.theory);
  };
  const auto at = [&](double seconds) {
    return ephemerisOf(InstantAt(date, seconds, conventions.deltaT).value());
  };
  std::vector<Path> paths(spans.size());
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const Contacts& c = spans[i].contacts;
    int number = 1;
    for (const std::optional<Instant>& contact : {c.contact1, c.contact2, c.contact3, c.contact4}) {
      if (contact) {
        const double seconds = SecondsBetween(*origin, *contact);
        paths[i].contacts.push_back(
            {number, PointFrom(ephemerisOf(*contact), spans[i].site, seconds)});
      }
      // The number advances past a missing contact too, so a grazing transit's contacts are
      // numbered 1 and 4.
      ++number;
    }
    paths[i].points.push_back(paths[i].contacts.front().at);
  }
  const auto earliest = std::min_element(spans.begin(), spans.end(),
                                         [](auto& a, auto& b) { return a.first < b.first; });
  const auto latest = std::max_element(spans.begin(), spans.end(),
                                       [](auto& a, auto& b) { return a.last < b.last; });
  // Starts at the first whole minute strictly after the earliest contact I: 125 s gives
  // floor(2.08) + 1 = 3, so 180 s. The floor also holds before 0 h, where -90 s gives minute -1,
  // so -60 s.
  for (long minute = std::lround(std::floor(earliest->first / MinuteSeconds)) + 1;
       static_cast<double>(minute) * MinuteSeconds < latest->last; ++minute) {
    const double seconds = static_cast<double>(minute) * MinuteSeconds;
    const Ephemeris ephemeris = at(seconds);
    for (std::size_t i = 0; i < spans.size(); ++i) {
      // The loop spans all observers, so each takes only the minutes inside its own contacts. The
      // strict comparisons keep a contact that falls on a whole minute from being entered twice,
      // which would give PointAt a zero interval.
      if (seconds > spans[i].first && seconds < spans[i].last) {
        paths[i].points.push_back(PointFrom(ephemeris, spans[i].site, seconds));
      }
    }
  }
  for (Path& path : paths) path.points.push_back(path.contacts.back().at);

  Transit transit;
  transit.date = date;
  transit.site1 = site1;
  transit.site2 = site2;
  transit.geocentre = paths[0];
  transit.path1 = paths[1];
  transit.path2 = paths[2];
  const Instant& greatest = spans[0].contacts.greatest;
  transit.greatest = SecondsBetween(*origin, greatest);
  const SunAndVenus seen = Observe(ephemerisOf(greatest), Geocentre());
  transit.venusRadius = seen.venus.radius / seen.sun.radius;
  return transit;
}

std::optional<PathPoint> PointAt(const Path& path, double seconds) {
  const std::vector<PathPoint>& p = path.points;
  if (p.empty() || seconds < p.front().seconds || seconds > p.back().seconds) return std::nullopt;
  // The first point not earlier than the time asked for; the range check above means there is one.
  const auto after = std::lower_bound(p.begin(), p.end(), seconds,
                                      [](const PathPoint& a, double s) { return a.seconds < s; });
  // Only the time of the first point itself leads here, and it has no earlier neighbour to
  // interpolate from.
  if (after == p.begin()) return *after;
  const PathPoint& a = *std::prev(after);
  const PathPoint& b = *after;
  // The share of the interval gone by: 135 s between points at 120 s and 180 s gives 0.25.
  const double f = (seconds - a.seconds) / (b.seconds - a.seconds);
  return PathPoint{seconds, a.x + f * (b.x - a.x), a.y + f * (b.y - a.y),
                   a.sunAltitude + f * (b.sunAltitude - a.sunAltitude)};
}

}  // namespace quorvel::sky
