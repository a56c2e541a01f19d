#include <algorithm>
#include <cmath>
#include <cstdint>

#include "console/output.hpp"
#include "evaluation/number_format.hpp"

namespace quorvel {

void WriteFixed(double value, int width, int decimals) {
  decimals = std::max(decimals, 0);
  std::uint64_t units = 0;
  if (width <= static_cast<int>(OutputSpaceMax) &&
      RoundByMultiplication(std::fabs(value), decimals, units)) {
    const std::size_t room =
        std::max(static_cast<std::size_t>(std::max(width, 0)), FixedDirectRoom);
    char* out = OutputSpace(room);
    CommitOutput(WriteDirect(std::signbit(value), units, width, decimals, out));
    return;
  }
  Write(FormatFixedFromDigits(value, width, decimals));
}

}  // namespace quorvel
