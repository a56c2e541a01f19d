#include <algorithm>
#include <cmath>
#include <cstdint>

#include "compute/number_format.hpp"
#include "console/output.hpp"
#include "evaluation/number_write.hpp"

namespace quorvel {
namespace {

// WriteFixedAfter's other route, kept out of line: the usual one then needs
// no room for a string on the stack.
[[gnu::noinline]] void WriteFixedFromDigits(std::string_view lead, double value, int width,
                                            int decimals) {
  Write(lead);
  Write(FormatFixedFromDigits(value, width, decimals));
}

}  // namespace

void WriteFixed(double value, int width, int decimals) {
  WriteFixedAfter({}, value, width, decimals);
}

void WriteFixedAfter(std::string_view lead, double value, int width, int decimals) {
  decimals = std::max(decimals, 0);
  std::uint64_t units = 0;
  const std::size_t room = std::max(static_cast<std::size_t>(std::max(width, 0)), FixedDirectRoom);
  if (lead.size() + room <= OutputSpaceMax &&
      RoundByMultiplication(std::fabs(value), decimals, units)) {
    char* out = OutputSpace(lead.size() + room);
    out = PutText(out, lead);
    CommitOutput(lead.size() + WriteDirect(std::signbit(value), units, width, decimals, out));
    return;
  }
  WriteFixedFromDigits(lead, value, width, decimals);
}

}  // namespace quorvel
