// Civil days in the Gregorian and Julian calendars, and counting them: what
// local times and historical dates need. Pure arithmetic, on Howard Hinnant's
// date library (date/date.h, date/julian.h).
#pragma once

#include <optional>
#include <string_view>

namespace quorvel::sky {

// A day of a calendar; which one is said where it is used.
struct CivilDate {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
};

// Days from 1970-01-01 (Gregorian) to a Gregorian day, and back. The date
// must be valid (IsGregorianDate) and its year within +-30000.
long DaysFromGregorian(const CivilDate& date);
CivilDate GregorianFromDays(long days);

// The same day in the other calendar (1761-05-26 Julian is 1761-06-06
// Gregorian). The date must be valid in its calendar, year within +-30000.
CivilDate GregorianFromJulian(const CivilDate& julian);
CivilDate JulianFromGregorian(const CivilDate& gregorian);

// Whether a is before b (same calendar).
bool Before(const CivilDate& a, const CivilDate& b);

// YYYY-MM-DD, four-digit year (1 to 9999); nothing for other text or a day
// the Gregorian (or, with julian, the Julian) calendar lacks.
std::optional<CivilDate> ParseCivilDate(std::string_view text, bool julian);

}  // namespace quorvel::sky
