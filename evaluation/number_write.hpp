// The results' numbers written straight into the console's output buffer, in
// FormatFixed's form (compute/number_format.hpp).
#pragma once

#include <string_view>

namespace quorvel {

// FormatFixed(value, width, decimals)'s text, written to the output buffer.
void WriteFixed(double value, int width, int decimals);

// lead, then WriteFixed's text, in one piece of the output buffer as a rule.
void WriteFixedAfter(std::string_view lead, double value, int width, int decimals);

}  // namespace quorvel
