// The gazetteer's lists read: tzdata's two tables from the system, the
// stations from the program itself. Kept apart from gazetteer.cpp, which is
// pure, so that the parsers can be fuzzed and tested on fixtures.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "sky/places/gazetteer.hpp"

namespace quorvel::sky {

namespace {

// The whole file, or nothing when it cannot be read (errno says why).
std::optional<std::string> FileText(const std::string& path) {
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

// errno's words after a failed read, when it has any.
std::string Why() {
  return errno != 0 ? std::string(": ") + std::strerror(errno) : std::string();
}

}  // namespace

Gazetteer LoadGazetteer(std::string_view folder) {
  const std::string base(folder);
  Gazetteer gazetteer;
  std::vector<NamedPlace> zone1970;
  std::vector<NamedPlace> zone;
  if (const std::optional<std::string> text = FileText(base + "/zone1970.tab")) {
    zone1970 = ZoneTabPlaces(*text, "tzdata zone1970.tab");
  } else {
    gazetteer.problem = "cannot read " + base + "/zone1970.tab" + Why();
  }
  if (const std::optional<std::string> text = FileText(base + "/zone.tab")) {
    zone = ZoneTabPlaces(*text, "tzdata zone.tab");
  } else if (gazetteer.problem.empty()) {
    gazetteer.problem = "cannot read " + base + "/zone.tab" + Why();
  }
  gazetteer.places = MergePlaces(StationPlaces(ShippedStations()), std::move(zone1970), zone);
  return gazetteer;
}

}  // namespace quorvel::sky
