/*
 * Converts civil days between the two calendars by way of one count of days, date::sys_days, which
 * the library's types for both calendars convert to and from. ParseCivilDate checks the day it
 * reads; the conversions take theirs as valid, so a CivilDate filled in by other means must be
 * checked before it reaches them. Before compares the fields alone, so it has meaning only within
 * one calendar.
 */
#include "sky/places/calendar.hpp"

#include <date/date.h>
#include <date/julian.h>

namespace quorvel::sky {

namespace {

date::year_month_day Gregorian(const CivilDate& d) {
  return date::year{d.year} / date::month{static_cast<unsigned>(d.month)} /
         date::day{static_cast<unsigned>(d.day)};
}

julian::year_month_day Julian(const CivilDate& d) {
  return julian::year{d.year} / julian::month{static_cast<unsigned>(d.month)} /
         julian::day{static_cast<unsigned>(d.day)};
}

CivilDate From(const date::year_month_day& d) {
  return {static_cast<int>(d.year()), static_cast<int>(static_cast<unsigned>(d.month())),
          static_cast<int>(static_cast<unsigned>(d.day()))};
}

CivilDate From(const julian::year_month_day& d) {
  return {static_cast<int>(d.year()), static_cast<int>(static_cast<unsigned>(d.month())),
          static_cast<int>(static_cast<unsigned>(d.day()))};
}

// Must hold before a date is handed to the library: it keeps negative months and days from being
// cast to unsigned, and the year within the library's 16-bit range. The 31st of a short month
// still passes here and is left to ok().
bool InRange(const CivilDate& d) {
  return d.year >= -30000 && d.year <= 30000 && d.month >= 1 && d.month <= 12 && d.day >= 1 &&
         d.day <= 31;
}

// Whether the day exists in the calendar (February 29th of 1700 does in the
// Julian calendar, not in the Gregorian).
bool IsGregorianDate(const CivilDate& date) {
  return InRange(date) && Gregorian(date).ok();
}

bool IsJulianDate(const CivilDate& date) {
  return InRange(date) && Julian(date).ok();
}

}  // namespace

// 1970-01-02 gives 1 and 1969-12-31 gives -1.
long DaysFromGregorian(const CivilDate& date) {
  return date::sys_days{Gregorian(date)}.time_since_epoch().count();
}

CivilDate GregorianFromDays(long days) {
  return From(date::year_month_day{date::sys_days{date::days{days}}});
}

// Julian 1700-02-29, which has no Gregorian namesake, becomes 1700-03-11.
CivilDate GregorianFromJulian(const CivilDate& julian) {
  return From(date::year_month_day{date::sys_days{Julian(julian)}});
}

CivilDate JulianFromGregorian(const CivilDate& gregorian) {
  return From(julian::year_month_day{date::sys_days{Gregorian(gregorian)}});
}

bool Before(const CivilDate& a, const CivilDate& b) {
  if (a.year != b.year) return a.year < b.year;
  if (a.month != b.month) return a.month < b.month;
  return a.day < b.day;
}

std::optional<CivilDate> ParseCivilDate(std::string_view text, bool julian) {
  // The fixed length and dashes make the offsets below valid; with four digits at most, no field
  // can overflow.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  int fields[3] = {0, 0, 0};
  const std::size_t starts[3] = {0, 5, 8};
  const std::size_t lengths[3] = {4, 2, 2};
  for (std::size_t f = 0; f < 3; ++f) {
    for (std::size_t i = starts[f]; i < starts[f] + lengths[f]; ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      fields[f] = fields[f] * 10 + (text[i] - '0');
    }
  }
  const CivilDate date{fields[0], fields[1], fields[2]};
  if (date.year < 1) return std::nullopt;
  // 1900-02-29 passes with julian set and fails without it.
  if (julian ? !IsJulianDate(date) : !IsGregorianDate(date)) return std::nullopt;
  return date;
}

}  // namespace quorvel::sky
