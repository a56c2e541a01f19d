// What --projection may say, on every input: what is accepted is a PROJ
// string of plain parameters with one +proj and no parameter that names a
// file, a grid or a step, built of the text's own tokens; what is refused
// says why in one line.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "sky/maps/projection_text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvel::sky::maps;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::variant<Projection, std::string> read = ReadProjection(text);
  if (const auto* problem = std::get_if<std::string>(&read)) {
    if (problem->empty() || problem->find('\n') != std::string::npos) std::abort();
    return 0;
  }
  const Projection& p = std::get<Projection>(read);
  if (p.definition.rfind("+proj=", 0) != 0 || !std::isfinite(p.centralLongitude) ||
      std::fabs(p.centralLongitude) > 360) {
    std::abort();
  }
  if (p.definition != text && p.definition != "+proj=" + std::string(text)) std::abort();
  for (const char c : p.definition) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '_' || c == '.' || c == '-' || c == '+' || c == ',' || c == '=' ||
                       c == ' ';
    if (!plain) std::abort();
  }
  std::size_t at = 0;
  while (at < p.definition.size()) {
    std::size_t end = p.definition.find(' ', at);
    if (end == std::string::npos) end = p.definition.size();
    const std::string_view token = std::string_view(p.definition).substr(at, end - at);
    const std::string_view key = token.substr(1, token.find('=') - 1);
    for (const char* refused : {"init", "nadgrids", "geoidgrids", "grids", "step", "inv"}) {
      if (key == refused) std::abort();
    }
    if (token == "+proj=pipeline") std::abort();
    at = end + 1;
  }
  return 0;
}
