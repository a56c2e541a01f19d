// An observing log's header and rows: the first line as the header, every
// further line as a row of it. No undefined behaviour (the sanitizers watch);
// a header gives a layout or names the column that is wrong, a row gives an
// observation that keeps the log's promises or says what is wrong with it.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sky/all.hpp"

namespace {

using namespace quorvel::sky;

void CheckRow(std::string_view line, const LogLayout& layout) {
  const ObservationText read = ReadObservation(line, layout);
  if (!read.observation) {
    if (read.problem.what.empty()) std::abort();
    return;
  }
  const Observation& o = *read.observation;
  for (const double v : {o.x1, o.y1, o.x2, o.y2}) {
    if (!(std::fabs(v) <= MaxDiscCoordinate)) std::abort();
  }
  if (o.sigma && !(*o.sigma > 0 && std::isfinite(*o.sigma))) std::abort();
  if (!(o.seconds >= 0 && o.seconds < 48 * 3600.0)) std::abort();
  if (!ParseDate(o.date) || !ParseTime(o.time)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t end = text.find('\n');
  const std::string_view first = text.substr(0, end);
  const LogHeaderText header = ReadLogHeader(first);
  if (header.layout.has_value() == !header.problem.what.empty()) std::abort();
  if (!header.layout) return 0;
  const LogLayout& layout = *header.layout;
  for (std::size_t k = 0; k < LogColumnCount; ++k) {
    const bool optional = static_cast<LogColumn>(k) == LogColumn::Sigma;
    if (layout.field[k] == NoField ? !optional : layout.field[k] >= layout.fields) std::abort();
  }
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  while (!text.empty()) {
    const std::size_t at = text.find('\n');
    const std::string_view line = text.substr(0, at);
    if (!IsBlankOrComment(line)) CheckRow(line, layout);
    text.remove_prefix(at == std::string_view::npos ? text.size() : at + 1);
  }
  return 0;
}
