#include "sky/text/time_text.hpp"

#include <cmath>

#include "sky/core/constants.hpp"
#include "sky/text/format.hpp"

namespace quorvel::sky {

std::string DateText(const CalendarDate& date) {
  return Format("%04d-%02d-%02d", date.year, date.month, date.day);
}

std::string IsoText(const Instant& instant) {
  long s = std::lround(instant.utSeconds);
  CalendarDate date = instant.date;
  if (s >= 86400) {
    // The last half second of a day is shown as 0 h of the next, even past
    // the range's end (a caller that shows it checks the range on it).
    s -= 86400;
    date = DateAfter(date, 1).value_or(date);
  }
  return DateText(date) + Format("T%02ld:%02ld:%02ld%s", s / 3600, s / 60 % 60, s % 60,
                                 instant.scale == TimeScale::Utc ? "Z" : "");
}

std::string IsoTenths(CalendarDate day, double seconds, std::optional<double> deltaT) {
  std::optional<Instant> instant = InstantAt(day, seconds, deltaT);
  if (!instant) return "";
  // Rounded on the instant's own day, which the rounding may end.
  const double tenths = std::round(instant->utSeconds * 10);
  instant = InstantAt(instant->date, tenths / 10, deltaT);
  if (!instant) return "";
  const long whole = std::lround(instant->utSeconds * 10);
  // Z marks UTC, as every other time of the program's: UT1 has no mark.
  return Format("%04d-%02d-%02dT%02ld:%02ld:%02ld.%ld%s", instant->date.year, instant->date.month,
                instant->date.day, whole / 36000, whole / 600 % 60, whole / 10 % 60, whole % 10,
                instant->scale == TimeScale::Utc ? "Z" : "");
}

std::string TimeScaleName(TimeScale scale) {
  return scale == TimeScale::Utc ? "UTC" : "UT1";
}

std::string ClockText(double seconds) {
  const long s = std::lround(seconds);
  return Format("%02ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
}

std::string ClockHundredthsText(double seconds) {
  const long hundredths = std::lround(seconds * 100);
  return Format("%02ld:%02ld:%02ld.%02ld", hundredths / 360000, hundredths / 6000 % 60,
                hundredths / 100 % 60, hundredths % 100);
}

std::string ClockMinutesText(double seconds) {
  constexpr long MinutesPerDay = 1440;
  long minutes = std::lround(seconds / 60.0) % MinutesPerDay;
  if (minutes < 0) minutes += MinutesPerDay;
  return Format("%02ld:%02ld", minutes / 60 % 100, minutes % 60);
}

std::string SiderealText(double hours) {
  long seconds = std::lround(hours * 3600) % 86400;
  if (seconds < 0) seconds += 86400;
  return ClockText(static_cast<double>(seconds));
}

}  // namespace quorvel::sky
