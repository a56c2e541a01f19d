#include "sky/places/local_time.hpp"

#include <date/tz.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>

namespace quorvel::sky {

namespace {

LocalTime WithOffset(double utSeconds, long offset) {
  const double local = utSeconds + static_cast<double>(offset);
  const double days = std::floor(local / 86400);
  LocalTime time;
  time.date = GregorianFromDays(static_cast<long>(days));
  time.seconds = local - days * 86400;
  if (time.seconds >= 86400) time.seconds = 0;  // rounding just below a midnight
  time.offset = offset;
  return time;
}

}  // namespace

TimeZoneText OpenTimeZone(std::string_view name) {
  TimeZoneText text;
  if (name == "LMT") {
    text.zone = TimeZone{"LMT", nullptr};
    return text;
  }
  // locate_zone throws for an unknown name, and the database's first reading
  // throws when the system has none.
  try {
    const date::time_zone* zone = date::locate_zone(name);
    text.zone = TimeZone{std::string(name), zone};
  } catch (const std::exception& e) {
    text.problem = std::string("'").append(name).append(
        "' is no time zone of the system's database (/usr/share/zoneinfo), nor LMT");
  }
  return text;
}

long MeanTimeOffset(double longitude) {
  return std::lround(longitude * 240);
}

LocalTime LocalTimeAt(const TimeZone& zone, double utSeconds, double longitude) {
  if (zone.zone == nullptr) {
    LocalTime time = WithOffset(utSeconds, MeanTimeOffset(longitude));
    time.abbreviation = "LMT";
    time.meanTime = true;
    return time;
  }
  const auto* tz = static_cast<const date::time_zone*>(zone.zone);
  const date::sys_seconds instant{
      std::chrono::seconds{static_cast<long long>(std::floor(utSeconds))}};
  const date::sys_info info = tz->get_info(instant);
  if (info.abbrev == "LMT") {
    LocalTime time = WithOffset(utSeconds, MeanTimeOffset(longitude));
    time.abbreviation = "LMT";
    time.meanTime = true;
    return time;
  }
  LocalTime time = WithOffset(utSeconds, static_cast<long>(info.offset.count()));
  time.abbreviation = info.abbrev;
  return time;
}

std::string OffsetText(long offset, bool unicode) {
  std::string text = "UTC";
  if (offset == 0) return text;
  text += offset < 0 ? (unicode ? "\u2212" : "-") : "+";
  const long size = std::labs(offset);
  char digits[32];
  const long hours = size / 3600;
  const long minutes = size / 60 % 60;
  const long seconds = size % 60;
  if (seconds != 0) {
    std::snprintf(digits, sizeof digits, "%ld:%02ld:%02ld", hours, minutes, seconds);
  } else if (minutes != 0) {
    std::snprintf(digits, sizeof digits, "%ld:%02ld", hours, minutes);
  } else {
    std::snprintf(digits, sizeof digits, "%ld", hours);
  }
  return text + digits;
}

}  // namespace quorvel::sky
