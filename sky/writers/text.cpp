#include "sky/writers/text.hpp"

#include <erfam.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "sky/text/text.hpp"

namespace quorvel::sky::writers {

namespace {

// printf into a string (the patterns are this file's own literals).
template <typename... Values>
std::string Format(const char* pattern, Values... values) {
  char buffer[256];
  const int n = std::snprintf(buffer, sizeof buffer, pattern, values...);
  return std::string(buffer, n < 0 ? 0 : std::min(static_cast<std::size_t>(n), sizeof buffer - 1));
}

// The day after a date of the Gregorian calendar.
CalendarDate NextDay(CalendarDate date) {
  const bool leap = (date.year % 4 == 0 && date.year % 100 != 0) || date.year % 400 == 0;
  constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int last = date.month == 2 && leap ? 29 : Days[date.month - 1];
  if (++date.day <= last) return date;
  date.day = 1;
  if (++date.month <= 12) return date;
  date.month = 1;
  ++date.year;
  return date;
}

std::string ClockText(double seconds) {
  const long s = std::lround(seconds);
  return Format("%02ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
}

constexpr const char* MomentKeyNames[MomentCount] = {"I", "II", "greatest", "III", "IV"};

}  // namespace

std::string SiderealText(double hours) {
  long seconds = std::lround(hours * 3600) % 86400;
  if (seconds < 0) seconds += 86400;
  return Format("%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

std::string IsoText(const Instant& instant) {
  long s = std::lround(instant.utSeconds);
  CalendarDate date = instant.date;
  if (s >= 86400) {
    // The last half second of a day is shown as 0 h of the next, even past
    // the range's end (a caller that shows it checks the range on it).
    s -= 86400;
    date = NextDay(date);
  }
  return DateText(date) + Format("T%02ld:%02ld:%02ld%s", s / 3600, s / 60 % 60, s % 60,
                                 instant.scale == TimeScale::Utc ? "Z" : "");
}

std::string TimeScaleName(TimeScale scale) {
  return scale == TimeScale::Utc ? "UTC" : "UT1";
}

std::string CivilDateText(const CivilDate& d) {
  return Format("%04d-%02d-%02d", d.year, d.month, d.day);
}

const char* MomentKey(Moment moment) {
  return MomentKeyNames[static_cast<std::size_t>(moment)];
}

std::string LocalIsoText(const LocalTime& local) {
  return CivilDateText(local.date) + "T" + ClockText(local.seconds);
}

std::string CoordinatesText(const Site& site) {
  const double latitude = site.latitude / ERFA_DD2R;
  double longitude = std::remainder(site.longitude / ERFA_DD2R, 360.0);
  return Format("%.3f\u00b0 %c, %.3f\u00b0 %c", std::fabs(latitude), latitude < 0 ? 'S' : 'N',
                std::fabs(longitude), longitude < 0 ? 'W' : 'E');
}

std::string SiteLabel(const GivenSite& site) {
  return site.name.empty() ? CoordinatesText(site.site) : site.name;
}

}  // namespace quorvel::sky::writers
