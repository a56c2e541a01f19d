/*
 * Turns an instant in UT seconds into a local date and time. OpenTimeZone resolves a name into a
 * TimeZone; LocalTimeAt then takes the offset from the longitude for LMT and LAT, and otherwise
 * from the database entry, unless that entry has no standard time yet. WithOffset does the
 * calendar arithmetic for all of these, so the branches differ just in offset, abbreviation and
 * flags. The database entry is borrowed: the tz library keeps owning it.
 */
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
  // floor rather than truncation, so that instants before 1970 get the right day: 3600 s UT at
  // offset -36000 is -32400 s, day -1, which gives 1969-12-31 and 54000 s, or 15:00.
  const double days = std::floor(local / 86400);
  LocalTime time;
  time.date = GregorianFromDays(static_cast<long>(days));
  time.seconds = local - days * 86400;
  if (time.seconds >= 86400) time.seconds = 0;  // rounding just below a midnight
  time.offset = offset;
  return time;
}

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The same letters in any case; a space matches tzdata's underscore.
bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] == ' ' ? '_' : Lower(a[i]);
    const char y = b[i] == ' ' ? '_' : Lower(b[i]);
    if (x != y) return false;
  }
  return true;
}

// The zone whose city (its name's last part) the text names, or nothing:
// "paris" gives Europe/Paris, "New York" America/New_York.
std::string ZoneOfCity(std::string_view name) {
  if (name.empty() || name.size() > 64) return "";
  try {
    // The first match in the database's order wins. A name without a slash, such as UTC, has no
    // city part; America/Argentina/Buenos_Aires is compared by Buenos_Aires.
    for (const date::time_zone& zone : date::get_tzdb().zones) {
      const std::string_view full = zone.name();
      const std::size_t slash = full.rfind('/');
      if (slash == std::string_view::npos) continue;
      if (SameLetters(full.substr(slash + 1), name)) return std::string(full);
    }
  } catch (const std::exception&) {
    // OpenTimeZone calls this while handling an exception: a second failure costs the suggestion
    // and must not escape.
    return "";
  }
  return "";
}

}  // namespace

TimeZoneText OpenTimeZone(std::string_view name) {
  TimeZoneText text;
  if (SameLetters(name, "LMT")) {
    text.zone = TimeZone{"LMT", nullptr};
    return text;
  }
  if (SameLetters(name, "LAT")) {
    text.zone = TimeZone{"LAT", nullptr, true};
    return text;
  }
  // locate_zone throws for an unknown name, and the database's first reading
  // throws when the system has none.
  try {
    const date::time_zone* zone = date::locate_zone(name);
    text.zone = TimeZone{std::string(name), zone};
  } catch (const std::exception& e) {
    text.problem = std::string("'").append(name).append(
        "' is no time zone of the system's database (/usr/share/zoneinfo), nor LMT or LAT");
    const std::string zone = ZoneOfCity(name);
    if (!zone.empty()) text.problem += " (did you mean " + zone + "?)";
  }
  return text;
}

long MeanTimeOffset(double longitude) {
  // 86400 s over 360 degrees is 240 s a degree: -157.8583 gives -37886 s, which OffsetText writes
  // as UTC-10:31:26.
  return std::lround(longitude * 240);
}

LocalTime LocalTimeAt(const TimeZone& zone, double utSeconds, double longitude,
                      double equationOfTime) {
  // Tested before the null check, because a LAT zone has a null entry too and would be taken for
  // LMT.
  if (zone.apparent) {
    LocalTime time = WithOffset(utSeconds, MeanTimeOffset(longitude) + std::lround(equationOfTime));
    time.abbreviation = "LAT";
    time.apparentTime = true;
    return time;
  }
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
  // "-00": the database knows no civil time for the place then (an
  // uninhabited island before its station): the site's mean time, said so.
  if (info.abbrev == "LMT" || info.abbrev == "-00") {
    // The database's LMT offset is that of the zone's city, so the site's own longitude replaces
    // it.
    LocalTime time = WithOffset(utSeconds, MeanTimeOffset(longitude));
    time.abbreviation = "LMT";
    time.meanTime = true;
    time.noCivilTime = info.abbrev == "-00";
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
  // The sign is already written, so the digits come from the size: 19800 s is 5 h 30 min 0 s,
  // hence +5:30.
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
