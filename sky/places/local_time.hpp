// Local civil time: an instant's date and time in a time zone of the system's
// database (tzdata, read through Howard Hinnant's date/tz.h), or in the local
// mean time of a longitude where no standard time existed yet.
//
// Instants here are "UT seconds": seconds since 1970-01-01 00:00 UT, each day
// 86400 s (what POSIX time is, on the UT scale the contacts are given in).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sky/places/calendar.hpp"

namespace quorvel::sky {

struct LocalTime {
  CivilDate date;             // the local day, Gregorian
  double seconds = 0;         // after local midnight, 0 <= s < 86400
  long offset = 0;            // local time minus UT, seconds
  std::string abbreviation;   // the zone's ("HST", "CEST"), or "LMT" for mean time
  bool meanTime = false;      // local mean time of the site's longitude: the zone had
                              // no standard time yet at that instant (or LMT was asked for)
  bool noCivilTime = false;   // meanTime because the database has no civil time for the
                              // place then (its "-00", an uninhabited place)
  bool apparentTime = false;  // local apparent time (LAT was asked for)
};

// A zone of the system's database, or local mean or apparent time.
struct TimeZone {
  std::string name;            // "Pacific/Honolulu"; "LMT" or "LAT" for local mean or apparent time
  const void* zone = nullptr;  // the database's entry (a date::time_zone), or null for LMT, LAT
  bool apparent = false;       // LAT: the site's true solar time
};

struct TimeZoneText {
  std::optional<TimeZone> zone;
  std::string problem;  // why there is none
};

// The zone of that name ("Pacific/Honolulu", "UTC", "Etc/GMT+10"), or "LMT"
// for the local mean time of the site's longitude, or "LAT" for its local
// apparent time (either in any case). A name that is a zone's city
// ("Paris", "new york") is refused with the zone suggested. The first call reads the
// database's list of zones (some millions of instructions): call it only when
// local time is wanted.
TimeZoneText OpenTimeZone(std::string_view name);

// The mean solar time at a longitude (degrees east): UT plus 4 minutes per
// degree, rounded to the second.
long MeanTimeOffset(double longitude);

// The local time of an instant (UT seconds) in the zone; where the database
// has the zone on its city's mean time (tzdata's "LMT", before the zone's
// first standard time) or on no civil time at all ("-00"), the mean time of
// `longitude` (degrees east) instead, which is the site's own. For LAT, the
// mean time plus `equationOfTime` (seconds, apparent less mean solar time at
// the instant: solar_time.hpp's EquationOfTime), rounded to the second.
LocalTime LocalTimeAt(const TimeZone& zone, double utSeconds, double longitude,
                      double equationOfTime = 0);

// "UTC-10", "UTC+5:30", "UTC-10:31:26": the offset as the tables show it,
// with the Unicode minus sign when unicode is set (U+2212), ASCII otherwise.
std::string OffsetText(long offset, bool unicode);

}  // namespace quorvel::sky
