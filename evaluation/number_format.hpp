// Numbers of the results block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel {

// The value in fixed-point notation with `decimals` digits after the point (no
// point for 0 decimals), right-aligned in a field of `width` characters.
//   1. The digits are those of the value's decimal expansion to 18 significant
//      digits, rounded half away from zero at the last decimal shown
//      (0.25 -> "0.3" with one decimal, 2.5 -> "3" with none). Digits beyond
//      the 18th significant one are written as zeros.
//   2. A minus sign is written whenever the sign bit is set, even when every
//      digit shown is zero (-0.04 -> "-0.0", -0.0 -> "-0").
//   3. A number wider than the field is written in full.
std::string FormatFixed(double value, int width, int decimals);

// FormatFixed's text written straight into the output buffer (the program's
// console output; the function alone is not pure).
void WriteFixed(double value, int width, int decimals);

// FormatFixed's short route, in two steps, for writers that place the text
// themselves (WriteFixed):
// The magnitude rounded as FormatFixed rounds it, as a whole number of units
// of the last decimal shown, when one multiplication settles it; returns
// false otherwise (FormatFixedFromDigits then decides; in a results block that
// happens for exact halves like 0.25).
bool RoundByMultiplication(double magnitude, int decimals, std::uint64_t& units);
// Room the short route's text needs besides the field's blanks: a sign, at
// most 16 digits and the point.
inline constexpr std::size_t FixedDirectRoom = 24;
// Writes the rounded magnitude (units of 10^-decimals) with its sign,
// right-aligned in width; out has room for max(width, FixedDirectRoom) bytes.
// Returns the length.
std::size_t WriteDirect(bool negative, std::uint64_t units, int width, int decimals, char* out);

// lead, then WriteFixed's text, in one piece of the output buffer as a rule
// (also the console's).
void WriteFixedAfter(std::string_view lead, double value, int width, int decimals);

// FormatFixed formed the straightforward way: the 18 significant digits that
// std::to_chars prints, then the rounding on that digit string. FormatFixed and
// WriteFixed reach the same text with one multiplication wherever that settles
// the rounding (every value of a usual results block), and take this route for
// all other values; tests compare the two routes.
std::string FormatFixedFromDigits(double value, int width, int decimals);

}  // namespace quorvel
