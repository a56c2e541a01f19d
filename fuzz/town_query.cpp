// A town's name as users type it ("Manchester, New Hampshire"): any text is
// read into a name and what narrows it, and matched against a town, without
// undefined behaviour (the sanitizers watch); the library itself is not
// opened here.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sky/towns/towns.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvel::sky;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const TownQuery query = ParseTownQuery(text);
  if (query.name.size() > text.size()) std::abort();
  const Town town{"Manchester", "England", "United Kingdom", "GB", "Europe/London", 53.48,
                  -2.24,        395515};
  const bool matches = TownMatches(town, query);
  if (matches && FoldedText(query.name) != "manchester") std::abort();
  static_cast<void>(TownFullName(town));
  return 0;
}
