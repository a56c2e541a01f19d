#pragma once

// Conversion constants and the two time formats the user types: hh.mm for
// the time of observation and h:m:s for the sidereal time.

#include <cstdint>
#include <string_view>

namespace quorvel {

inline constexpr double DegToRad = 0.017453292519943295769;  // pi / 180; divide by it for degrees
inline constexpr double HoursToDegrees = 15;                 // the sky turns 15 degrees per hour
inline constexpr double MinutesPerHour = 60;
inline constexpr double SecondsPerMinute = 60;
inline constexpr double ArcminutesPerDegree = 60;    // the Sun's radius is typed in arcminutes
inline constexpr double ArcsecondsPerDegree = 3600;  // results are shown in arcseconds
inline constexpr double HhMmDivisor = 0.6;  // .mm holds minutes / 100, hours need minutes / 60
inline constexpr double SiderealRate = 1.0027379093;  // sidereal time gained per unit of solar time
inline constexpr double TwoPi = 6.283185307179586477;

// Given a time written as hh.mm (1.45 is 1 h 45 min), returns decimal hours
// (1.75). The whole part is truncated toward zero, so a negative time is
// negative in both parts: -1.30 gives -1.5.
//  1. The minutes are not checked: 1.75 reads as 1 h 75 min, 2.25 hours.
//  2. For a magnitude of 2^63 or more (or a NaN) the whole part cannot be
//     formed: this raises the floating-point invalid-operation exception
//     (fatal in the program) and returns NaN when traps are off.
double HhMmToHours(double v);

// Given a text, returns the whole number at its start, never an error:
// leading blanks (byte 32) are skipped, then either an optional sign with
// decimal digits, or a hexadecimal prefix ($, x, X, 0x, 0X) with hexadecimal
// digits in either case.
//  1. Digits running to the end of the text give the number, negated for a
//     minus sign.
//  2. A character that does not fit stops the conversion, and the result is
//     the value of the digits read so far without the sign: "-5x" gives 5,
//     "5 " gives 5, "-$10" gives 0 (a sign never takes a hexadecimal prefix).
//  3. No digits at all (empty text, blanks, a bare sign or prefix) give 0.
//  4. Out of the 32-bit range, decimal numbers saturate: to 2147483647, or
//     to -2147483648 for a negative number running to the end; digits cut
//     short saturate to 2147483647, as they have no sign. Hexadecimal
//     numbers keep their low 32 bits as two's complement, as 32-bit
//     arithmetic wraps: $FFFFFFFF and $1FFFFFFFF both give -1.
std::int32_t IntegerValue(std::string_view text);

// A time typed as h:m:s, each part a whole number as IntegerValue reads it.
struct HoursMinutesSeconds {
  std::int32_t hours = 0;
  std::int32_t minutes = 0;
  std::int32_t seconds = 0;
};

// Given a time text h, h:m or h:m:s, returns its three parts.
//  1. The hours part ends at the first colon and the minutes part at the
//     second; the seconds part is all the rest, further colons included
//     (1:2:3:4 has the seconds part "3:4", which reads as 3).
//  2. Each part is read by IntegerValue, so nothing is rejected: a missing
//     or empty part counts 0 and a malformed one what its digits give
//     ("16h59m14" is 16 hours). Values past 23 or 59 are kept unchanged.
//  3. A sign belongs to its own part only: -1:30 is -1 h + 30 min = -0.5 h.
HoursMinutesSeconds HmsParts(std::string_view text);

// Given the parts of a time, returns the angle the sky turns in that time,
// in radians (16:59:14 gives 4.447244 rad).
double HmsToRadians(const HoursMinutesSeconds& time);

// HmsToRadians(HmsParts(text)).
double HmsToRadians(std::string_view text);

}  // namespace quorvel
