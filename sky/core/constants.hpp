// The library's constants: its range of dates and the IAU's figures for the
// Earth (the radii of the Sun and Venus are conventions: conventions.hpp). ERFA's own (ERFA_DR2D,
// ERFA_DAU, ERFA_DJM0, ERFA_TTMTAI, ...) are used as ERFA names them, from <erfam.h>.
#pragma once

#include <erfam.h>

namespace quorvel::sky {

inline constexpr int FirstYear = 1600;           // dates from 1600-01-01 ...
inline constexpr int LastYear = 2200;            // ... to 2200-12-31 are in range
inline constexpr double AuKm = ERFA_DAU / 1000;  // km (IAU 2012)
inline constexpr double SecondsPerDay = ERFA_DAYSEC;
inline constexpr double ArcsecondsPerRadian = ERFA_DR2AS;
inline constexpr double EarthRadiusKm = 6378.1366;  // equatorial radius (IAU)

}  // namespace quorvel::sky
