// ReadTimingLog takes any bytes a campaign might send: no undefined behaviour
// (the sanitizers watch), and either timings that keep the log's promises or
// one problem on a line that exists.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sky/timings/timings_log.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const quorvel::sky::TimingLog log = quorvel::sky::ReadTimingLog(text);
  // Lines end at LF, CR LF or CR: at most one per CR or LF.
  std::size_t lines = 1;
  for (const char c : text) lines += c == '\n' || c == '\r';
  if (log.problemLine != 0 && log.problem.empty()) std::abort();
  if (log.problem.empty() == log.timings.empty()) std::abort();  // timings, or a problem
  if (log.problemLine > lines) std::abort();
  std::size_t previous = 0;
  for (const quorvel::sky::Timing& t : log.timings) {
    const bool placed = t.line > previous && t.line <= lines;
    const bool site = std::fabs(t.site.latitude) <= 1.5708 &&
                      std::fabs(t.site.longitude) <= 6.2832 && t.site.height >= -1000 &&
                      t.site.height <= 100000;
    const bool time = t.clockSeconds >= 0 && t.clockSeconds < 86400;
    const bool sigma = !t.sigma || (*t.sigma >= quorvel::sky::MinTimingSigma &&
                                    *t.sigma <= quorvel::sky::MaxTimingSigma);
    if (!placed || !site || !time || !sigma || t.observer.empty()) std::abort();
    previous = t.line;
  }
  return 0;
}
