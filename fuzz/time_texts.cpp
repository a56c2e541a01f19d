// IntegerValue and HmsToRadians take any text the user types: no undefined
// behaviour (the sanitizers watch), no floating-point trap with the program's
// traps on, and a result in the 32-bit range whatever the digits.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "compute/conversions.hpp"
#include "trap_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  double angle = 0.0;
  const bool trapped = quorvel::fuzz::Traps([&] {
    static_cast<void>(quorvel::IntegerValue(text));
    angle = quorvel::HmsToRadians(text);
  });
  // Three parts of at most 2^31 hours, minutes and seconds: a finite angle.
  if (trapped || !std::isfinite(angle)) std::abort();
  return 0;
}
