// Numbers of the results block.
#pragma once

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

// FormatFixed's text written straight into the output buffer.
void WriteFixed(double value, int width, int decimals);

// FormatFixed formed the straightforward way: the 18 significant digits that
// std::to_chars prints, then the rounding on that digit string. FormatFixed and
// WriteFixed reach the same text with one multiplication wherever that settles
// the rounding (every value of a usual results block), and take this route for
// all other values; tests compare the two routes.
std::string FormatFixedFromDigits(double value, int width, int decimals);

}  // namespace quorvel
