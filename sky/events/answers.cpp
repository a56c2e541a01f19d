#include "sky/events/answers.hpp"

#include <erfa.h>
#include <erfam.h>

#include <cmath>

#include "compute/number_format.hpp"

namespace quorvel::sky {

namespace {

// The sidereal time at 0 h UT as typed, hh:mm:ss: rounded to the nearest
// second, 24:00:00 as 00:00:00.
HoursMinutesSeconds SiderealAnswer(double hours) {
  long seconds = std::lround(hours * 3600) % 86400;
  if (seconds < 0) seconds += 86400;
  return {static_cast<std::int32_t>(seconds / 3600), static_cast<std::int32_t>(seconds / 60 % 60),
          static_cast<std::int32_t>(seconds % 60)};
}

}  // namespace

double SecondSiteLatitude(const Site& site2) {
  const double latitude = site2.latitude * ERFA_DR2D;
  return std::fabs(latitude) < EquatorBand ? EquatorLatitude : latitude;
}

RunAnswers TypedAnswers(const Almanac& almanac, const Site& site1, const Site& site2) {
  RunAnswers a;
  a.sunRa = RoundedToDecimals(almanac.sunRa, AngleDecimals);
  a.sunDec = RoundedToDecimals(almanac.sunDec, AngleDecimals);
  a.sunRadius = RoundedToDecimals(almanac.sunRadius, RadiusDecimals);
  a.sidereal = SiderealAnswer(almanac.siderealHours);
  a.sunDistance = RoundedToDecimals(almanac.sunDistance, DistanceDecimals);
  a.radiusRatio = RoundedToDecimals(almanac.radiusRatio, DistanceDecimals);
  a.lat1 = RoundedToDecimals(site1.latitude * ERFA_DR2D, AngleDecimals);
  a.lon1 = RoundedToDecimals(site1.longitude * ERFA_DR2D, AngleDecimals);
  const double latitude2 = SecondSiteLatitude(site2);
  a.lat2 = latitude2 == EquatorLatitude ? latitude2 : RoundedToDecimals(latitude2, AngleDecimals);
  a.lon2 = RoundedToDecimals(site2.longitude * ERFA_DR2D, AngleDecimals);
  return a;
}

double TypedHhMm(double seconds) {
  // Whole microseconds of a minute are as fine as any time quorvel can use.
  const double magnitude = std::round(std::fabs(seconds) * 1e6) / 1e6;
  const double hours = std::floor(magnitude / 3600);
  const double minutes = (magnitude - hours * 3600) / 60;
  // hh.mmffffff as one whole number of 10^-8 hours-and-minutes digits: exact,
  // so that the one division gives the double nearest the decimal.
  const double millionths = std::round(RoundedToDecimals(minutes, 6) * 1e6);
  const double value = (hours * 1e8 + millionths) / 1e8;
  return seconds < 0 ? -value : value;
}

}  // namespace quorvel::sky
