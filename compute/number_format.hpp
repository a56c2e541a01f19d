// Numbers of the results block, as text: pure, free of any output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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

// The double that the value written with `decimals` digits after the point
// (as printf's %.Nf writes it) reads back as: the value rounded to the
// nearest multiple of 10^-decimals, an exact half to the even last digit,
// then the double nearest that decimal. What a program's answer becomes once
// typed into the dialogue.
//   1. decimals from 0 to 22. A value whose rounded digits would reach 2^53
//      units of the last decimal (or is not finite) is returned unchanged:
//      its doubles are already at least as coarse as the decimals.
//   2. A negative value that rounds to zero gives -0.0, as "-0.000" reads.
double RoundedToDecimals(double value, int decimals);

// FormatFixed's short route, in two steps, for writers that place the text
// themselves (the dialogue's WriteFixed):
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

// FormatFixed formed the straightforward way: the 18 significant digits that
// std::to_chars prints, then the rounding on that digit string. FormatFixed and
// the dialogue's WriteFixed reach the same text with one multiplication wherever that settles
// the rounding (every value of a usual results block), and take this route for
// all other values; tests compare the two routes.
std::string FormatFixedFromDigits(double value, int width, int decimals);

}  // namespace quorvel
