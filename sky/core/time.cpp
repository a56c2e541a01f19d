// The one place where UT becomes UT1 and TT.
#include <erfa.h>

#include <cmath>

#include "sky/core/constants.hpp"
#include "sky/core/time.hpp"

namespace quorvel::sky {

std::optional<Instant> InstantAt(CalendarDate date, double utSeconds,
                                 std::optional<double> deltaT) {
  if (!std::isfinite(utSeconds) || (deltaT && !std::isfinite(*deltaT))) return std::nullopt;
  double mjdZero = 0;
  double mjd = 0;
  // A year of slack at each end, because utSeconds may still carry the date into the range; the
  // strict limits are applied below to the day actually reached.
  if (date.year < FirstYear - 1 || date.year > LastYear + 1 ||
      eraCal2jd(date.year, date.month, date.day, &mjdZero, &mjd) != 0) {
    return std::nullopt;
  }
  // The calendar day the instant falls on, and the seconds within it.
  const double days = std::floor(utSeconds / SecondsPerDay);
  // With utSeconds = -3600, days is -1 and 82800 s remain: 23:00 on the day before.
  double seconds = utSeconds - days * SecondsPerDay;
  if (seconds >= SecondsPerDay) seconds = 0;  // rounding of a tiny negative value
  mjd += days;
  Instant instant;
  double fraction = 0;
  // The date is read back from the shifted day number, so the calendar routine handles carries
  // across months and years.
  if (eraJd2cal(ERFA_DJM0, mjd, &instant.date.year, &instant.date.month, &instant.date.day,
                &fraction) != 0 ||
      instant.date.year < FirstYear || instant.date.year > LastYear) {
    return std::nullopt;
  }
  instant.utSeconds = seconds;

  // UTC where TT - UT1 was observed: there TT follows from the leap seconds
  // exactly, and UT1 from the observed Delta T.
  const ObservedDays observed = ObservedDeltaTDays();
  // A given Delta T goes to the UT1 branch even on days that have observed values.
  if (!deltaT && mjd >= observed.first && mjd <= observed.last) {
    instant.scale = TimeScale::Utc;
    // eraDtf2d takes clock fields, so the seconds are split: 3725.5 s becomes 1 h, 2 min and 5.5
    // s.
    const int hours = static_cast<int>(seconds / 3600);
    const int minutes = static_cast<int>((seconds - hours * 3600.0) / 60);
    const double secs = seconds - hours * 3600.0 - minutes * 60.0;
    double tai1 = 0;
    double tai2 = 0;
    eraDtf2d("UTC", instant.date.year, instant.date.month, instant.date.day, hours, minutes, secs,
             &instant.ut.whole, &instant.ut.fraction);
    eraUtctai(instant.ut.whole, instant.ut.fraction, &tai1, &tai2);
    eraTaitt(tai1, tai2, &instant.tt.whole, &instant.tt.fraction);
    const DeltaT observedDeltaT = DeltaTAt(mjd + seconds / SecondsPerDay);
    instant.deltaT = observedDeltaT.seconds;
    instant.source = observedDeltaT.source;
    // Here UT1 is worked back from TT, the reverse of the branch below. The correction goes into
    // the small fraction, where it loses less to rounding than in the whole part.
    instant.ut1 = {instant.tt.whole, instant.tt.fraction - instant.deltaT / SecondsPerDay};
    return instant;
  }
  instant.scale = TimeScale::Ut1;
  instant.ut = {ERFA_DJM0 + mjd, seconds / SecondsPerDay};
  instant.ut1 = instant.ut;
  if (deltaT) {
    instant.deltaT = *deltaT;
    // MidnightOf and Later test this mark to decide whether to hand the same Delta T on.
    instant.source = DeltaTOrigin::Given;
  } else {
    const DeltaT model = DeltaTAt(mjd + seconds / SecondsPerDay);
    instant.deltaT = model.seconds;
    instant.source = model.source;
  }
  // At noon with Delta T = 64.8 s the fraction becomes 0.5 + 0.00075 = 0.50075.
  instant.tt = {instant.ut1.whole, instant.ut1.fraction + instant.deltaT / SecondsPerDay};
  return instant;
}

double DaysBetween(const Instant& from, const Instant& to) {
  return (to.ut.whole - from.ut.whole) + (to.ut.fraction - from.ut.fraction);
}

double SecondsBetween(const Instant& from, const Instant& to) {
  return DaysBetween(from, to) * SecondsPerDay;
}

std::optional<CalendarDate> DateAfter(CalendarDate date, int days) {
  double mjdZero = 0;
  double mjd = 0;
  if (eraCal2jd(date.year, date.month, date.day, &mjdZero, &mjd) != 0) return std::nullopt;
  CalendarDate after;
  double fraction = 0;
  if (eraJd2cal(ERFA_DJM0, mjd + days, &after.year, &after.month, &after.day, &fraction) != 0 ||
      after.year < FirstYear - 1 || after.year > LastYear + 1) {
    return std::nullopt;
  }
  return after;
}

std::optional<Instant> MidnightOf(const Instant& instant) {
  // Unless Delta T was given, it is looked up again for midnight, and the time scale is chosen
  // again with it.
  return InstantAt(
      instant.date, 0,
      instant.source == DeltaTOrigin::Given ? std::optional<double>(instant.deltaT) : std::nullopt);
}

std::optional<Instant> Later(const Instant& instant, double days) {
  // InstantAt carries the excess seconds into the date: 1.5 days after 06:00 is 151200 s, which is
  // 18:00 on the next day.
  return InstantAt(
      instant.date, instant.utSeconds + days * SecondsPerDay,
      instant.source == DeltaTOrigin::Given ? std::optional<double>(instant.deltaT) : std::nullopt);
}

}  // namespace quorvel::sky
