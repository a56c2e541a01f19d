// The one place where UT becomes UT1 and TT.
#include <erfa.h>

#include <cmath>

#include "sky/constants.hpp"
#include "sky/time.hpp"

namespace quorvel::sky {

namespace {

// TT - UT1 in seconds for a decimal year, from the polynomials of F. Espenak
// and J. Meeus, "Five Millennium Canon of Solar Eclipses: -1999 to +3000"
// (NASA/TP-2006-214141), as published on NASA's eclipse web pages
// ("Polynomial expressions for Delta T"). y is year + (month - 0.5) / 12.
double EspenakMeeusDeltaT(double y) {
  if (y < 1700) {
    const double t = y - 1600;
    return 120 - 0.9808 * t - 0.01532 * t * t + t * t * t / 7129;
  }
  if (y < 1800) {
    const double t = y - 1700;
    return 8.83 + 0.1603 * t - 0.0059285 * t * t + 0.00013336 * t * t * t - t * t * t * t / 1174000;
  }
  if (y < 1860) {
    const double t = y - 1800;
    return 13.72 - 0.332447 * t + 0.0068612 * std::pow(t, 2) + 0.0041116 * std::pow(t, 3) -
           0.00037436 * std::pow(t, 4) + 0.0000121272 * std::pow(t, 5) -
           0.0000001699 * std::pow(t, 6) + 0.000000000875 * std::pow(t, 7);
  }
  if (y < 1900) {
    const double t = y - 1860;
    return 7.62 + 0.5737 * t - 0.251754 * std::pow(t, 2) + 0.01680668 * std::pow(t, 3) -
           0.0004473624 * std::pow(t, 4) + std::pow(t, 5) / 233174;
  }
  if (y < 1920) {
    const double t = y - 1900;
    return -2.79 + 1.494119 * t - 0.0598939 * std::pow(t, 2) + 0.0061966 * std::pow(t, 3) -
           0.000197 * std::pow(t, 4);
  }
  if (y < 1941) {
    const double t = y - 1920;
    return 21.20 + 0.84493 * t - 0.076100 * std::pow(t, 2) + 0.0020936 * std::pow(t, 3);
  }
  if (y < 1961) {
    const double t = y - 1950;
    return 29.07 + 0.407 * t - std::pow(t, 2) / 233 + std::pow(t, 3) / 2547;
  }
  if (y < 1986) {
    const double t = y - 1975;
    return 45.45 + 1.067 * t - std::pow(t, 2) / 260 - std::pow(t, 3) / 718;
  }
  if (y < 2005) {
    const double t = y - 2000;
    return 63.86 + 0.3345 * t - 0.060374 * std::pow(t, 2) + 0.0017275 * std::pow(t, 3) +
           0.000651814 * std::pow(t, 4) + 0.00002373599 * std::pow(t, 5);
  }
  if (y < 2050) {
    const double t = y - 2000;
    return 62.92 + 0.32217 * t + 0.005589 * t * t;
  }
  const double u = (y - 1820) / 100;
  if (y < 2150) return -20 + 32 * u * u - 0.5628 * (2150 - y);
  return -20 + 32 * u * u;
}

}  // namespace

std::optional<Instant> InstantAt(CalendarDate date, double utSeconds) {
  if (!std::isfinite(utSeconds)) return std::nullopt;
  double mjdZero = 0;
  double mjd = 0;
  if (date.year < FirstYear - 1 || date.year > LastYear + 1 ||
      eraCal2jd(date.year, date.month, date.day, &mjdZero, &mjd) != 0) {
    return std::nullopt;
  }
  // The calendar day the instant falls on, and the seconds within it.
  const double days = std::floor(utSeconds / SecondsPerDay);
  double seconds = utSeconds - days * SecondsPerDay;
  if (seconds >= SecondsPerDay) seconds = 0;  // rounding of a tiny negative value
  mjd += days;
  Instant instant;
  double fraction = 0;
  if (eraJd2cal(ERFA_DJM0, mjd, &instant.date.year, &instant.date.month, &instant.date.day,
                &fraction) != 0 ||
      instant.date.year < FirstYear || instant.date.year > LastYear) {
    return std::nullopt;
  }
  instant.utSeconds = seconds;

  // ERFA flags the years before UTC and those too far past its table as
  // dubious; the table serves from 1962 until then.
  double taiMinusUtc = 0;
  const bool table =
      instant.date.year >= 1962 && eraDat(instant.date.year, instant.date.month, instant.date.day,
                                          seconds / SecondsPerDay, &taiMinusUtc) == 0;
  if (table) {
    instant.source = DeltaTSource::LeapSeconds;
    const int hours = static_cast<int>(seconds / 3600);
    const int minutes = static_cast<int>((seconds - hours * 3600.0) / 60);
    const double secs = seconds - hours * 3600.0 - minutes * 60.0;
    double tai1 = 0;
    double tai2 = 0;
    eraDtf2d("UTC", instant.date.year, instant.date.month, instant.date.day, hours, minutes, secs,
             &instant.ut.whole, &instant.ut.fraction);
    eraUtctai(instant.ut.whole, instant.ut.fraction, &tai1, &tai2);
    eraTaitt(tai1, tai2, &instant.tt.whole, &instant.tt.fraction);
    eraUtcut1(instant.ut.whole, instant.ut.fraction, 0.0, &instant.ut1.whole,
              &instant.ut1.fraction);
    instant.deltaT = taiMinusUtc + ERFA_TTMTAI;
  } else {
    instant.source = DeltaTSource::Model;
    instant.ut = {ERFA_DJM0 + mjd, seconds / SecondsPerDay};
    instant.ut1 = instant.ut;
    instant.deltaT = EspenakMeeusDeltaT(instant.date.year + (instant.date.month - 0.5) / 12);
    instant.tt = {instant.ut1.whole, instant.ut1.fraction + instant.deltaT / SecondsPerDay};
  }
  return instant;
}

double DaysBetween(const Instant& from, const Instant& to) {
  return (to.ut.whole - from.ut.whole) + (to.ut.fraction - from.ut.fraction);
}

double SecondsBetween(const Instant& from, const Instant& to) {
  return DaysBetween(from, to) * SecondsPerDay;
}

std::optional<Instant> Later(const Instant& instant, double days) {
  return InstantAt(instant.date, instant.utSeconds + days * SecondsPerDay);
}

}  // namespace quorvel::sky
