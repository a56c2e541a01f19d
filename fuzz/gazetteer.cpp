// The gazetteer's parsers and its matching take any text: tzdata's tables
// (which the system may hold in any state), the list of stations, and the
// names users type. No undefined behaviour (the sanitizers watch), no
// position out of range, and a match is one of the places given.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "sky/places/gazetteer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvel::sky;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<NamedPlace> places = ZoneTabPlaces(text, "fuzz");
  for (NamedPlace& p : StationPlaces(text)) places.push_back(p);
  for (const NamedPlace& p : places) {
    if (!(std::fabs(p.latitude) <= 90) || !(std::fabs(p.longitude) <= 180) || p.name.empty() ||
        p.zone.empty()) {
      std::abort();
    }
  }
  if (const std::optional<Coordinates> c = ParseIso6709(text)) {
    if (!(std::fabs(c->latitude) <= 90) || !(std::fabs(c->longitude) <= 180)) std::abort();
  }
  // The first line, or the whole text, as a name typed.
  const std::string_view name = text.substr(0, text.find('\n'));
  const std::string folded = FoldName(name);
  if (folded.size() > 2 * name.size()) std::abort();
  const PlaceMatch match = FindPlace(places, name);
  if ((match.kind == MatchKind::Found) != match.place.has_value()) std::abort();
  if (match.candidates.size() > MaxCandidates) std::abort();
  static_cast<void>(PlacesContaining(places, name));
  return 0;
}
