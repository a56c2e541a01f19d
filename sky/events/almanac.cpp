// The six once-per-run answers of quorvel's dialogue.
#include <erfa.h>

#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "sky/core/constants.hpp"
#include "sky/core/vector.hpp"
#include "sky/events/almanac.hpp"

namespace quorvel::sky {

namespace {

constexpr double RadiansToHours = 12 / 3.14159265358979323846;

}  // namespace

// The caller's nutation is taken only if its year, month and day all equal those of the midnight
// found; otherwise NutationOn computes it, so a nutation kept from another date costs time but
// does not spoil the result.
std::optional<AlmanacDay> AlmanacDayOf(const Instant& instant, const DayNutation* known) {
  // 0 h UT of the instant's own date, from the calendar: subtracting the
  // time of day as a fraction of a day can land a hair before midnight, on
  // the day before.
  const std::optional<Instant> midnight = MidnightOf(instant);
  if (!midnight) return std::nullopt;
  const CalendarDate& date = midnight->date;
  const std::optional<DayNutation> nutation = known != nullptr && known->date.year == date.year &&
                                                      known->date.month == date.month &&
                                                      known->date.day == date.day
                                                  ? std::optional<DayNutation>(*known)
                                                  : NutationOn(date);
  if (!nutation) return std::nullopt;
  AlmanacDay day;
  day.date = midnight->date;
  day.nutation = *nutation;
  double npb[3][3];
  PrecessionNutation(midnight->tt.whole, midnight->tt.fraction, *nutation, npb);
  // The matrix already carries the nutation, which is what makes this the apparent sidereal time.
  // eraGst06 returns radians, and 12 h to pi turns them into hours.
  day.siderealHours = eraGst06(midnight->ut1.whole, midnight->ut1.fraction, midnight->tt.whole,
                               midnight->tt.fraction, npb) *
                      RadiansToHours;
  return day;
}

Almanac AlmanacFrom(const Ephemeris& ephemeris, const AlmanacDay& day) {
  const SunAndVenus seen = Observe(ephemeris, Geocentre());
  Almanac almanac;
  almanac.sunRa = seen.sun.ra * ERFA_DR2D;
  almanac.sunDec = seen.sun.dec * ERFA_DR2D;
  // Radians to arcseconds to arcminutes: 959.63" becomes about 15.994'.
  almanac.sunRadius = seen.sun.radius * ArcsecondsPerRadian / 60;
  almanac.sunDistance = seen.sun.distance;
  almanac.siderealHours = day.siderealHours;
  almanac.venusRa = seen.venus.ra * ERFA_DR2D;
  almanac.venusDec = seen.venus.dec * ERFA_DR2D;
  almanac.venusDistance = seen.venus.distance;
  // Both distances from the Sun at the instant itself.
  const Vector venus =
      VenusHelio(ephemeris, ephemeris.instant.tt.whole, ephemeris.instant.tt.fraction);
  // Both vectors are heliocentric at the same instant, without light time, unlike the apparent
  // distances above.
  almanac.radiusRatio = Norm(venus) / Norm(ephemeris.earthHelio);
  return almanac;
}

// The ephemeris's own nutation is offered for reuse. If the day can't be formed, the default
// AlmanacDay leaves the sidereal time at 0 while the other values are still computed.
Almanac AlmanacFrom(const Ephemeris& ephemeris) {
  const std::optional<AlmanacDay> day = AlmanacDayOf(ephemeris.instant, &ephemeris.nutation);
  return AlmanacFrom(ephemeris, day.value_or(AlmanacDay{}));
}

Almanac AlmanacAt(const Instant& instant, EphemerisTheory theory) {
  const std::optional<DayNutation> nutation = NutationOn(instant.date);
  return AlmanacFrom(EphemerisAt(instant, nutation.value_or(DayNutation{}), VenusRadius::Published,
                                 nullptr, theory));
}

// Two passes over the instants: the first counts them by date, so that the second knows, at a
// date's first instant, whether a fit will pay.
std::vector<Almanac> AlmanacBatch(const std::vector<Instant>& instants, EphemerisTheory theory) {
  // A fit costs about what 50 instants cost without it.
  constexpr std::size_t FitFrom = 50;
  struct Day {
    std::optional<AlmanacDay> almanac;
    std::optional<EphemerisFit> fit;
    std::size_t instants = 0;
  };
  // A month is below 16 and a day below 32, so different dates get different keys: 2012-06-06
  // gives (2012 * 16 + 6) * 32 + 6 = 1030342.
  const auto key = [](const CalendarDate& d) { return (d.year * 16 + d.month) * 32 + d.day; };
  std::map<int, Day> days;
  for (const Instant& instant : instants) ++days[key(instant.date)].instants;
  std::vector<Almanac> almanacs;
  almanacs.reserve(instants.size());
  for (const Instant& instant : instants) {
    Day& day = days[key(instant.date)];
    if (!day.almanac) {
      day.almanac = AlmanacDayOf(instant);
      // 49 instants on a date go without a fit, 50 get one. It is made along with the date's
      // almanac, hence once for the date.
      if (day.instants >= FitFrom) day.fit = FitAround(instant.date, theory);
    }
    const AlmanacDay& part = day.almanac.value_or(AlmanacDay{});
    // The pointer is to the fit held in the map's entry, which outlives this call; null means the
    // ephemeris is computed without a fit.
    const Ephemeris e = EphemerisAt(instant, part.nutation, VenusRadius::Published,
                                    day.fit ? &*day.fit : nullptr, theory);
    almanacs.push_back(AlmanacFrom(e, part));
  }
  return almanacs;
}

}  // namespace quorvel::sky
