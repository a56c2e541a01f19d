// The world's towns by name, from Debian's libgeonames (the GeoNames cities
// of 15,000 people or more, about 24,000, each with its region, country, time
// zone and population). The library is opened (dlopen) only when a town is
// looked up, so that nothing of it weighs on a command given coordinates.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::sky {

struct Town {
  std::string name;         // "Manchester"
  std::string region;       // "England", "New Hampshire" (may be empty)
  std::string country;      // "United Kingdom"
  std::string countryCode;  // "GB"
  std::string zone;         // "Europe/London"
  double latitude = 0;      // degrees, north positive
  double longitude = 0;     // degrees, east positive
  unsigned long population = 0;
};

// "Manchester, England, United Kingdom": the name, region and country, the
// region left out when it is empty or the name itself.
std::string TownFullName(const Town& town);

// A look-up as typed: the town's name, then what narrows it, comma-separated
// ("Manchester, New Hampshire", "Manchester, US", "Manchester, England,
// United Kingdom").
struct TownQuery {
  std::string name;
  std::vector<std::string> within;  // regions, countries or country codes
};
TownQuery ParseTownQuery(std::string_view text);

// Text compared as the gazetteer compares names (FoldName): letters in any
// case, the accents of the Latin alphabet dropped ("São Paulo" and "sao
// paulo" are one), spaces trimmed.
std::string FoldedText(std::string_view text);

// Whether the town is the one the query names: its name, and every part
// after it its region, its country or its country code.
bool TownMatches(const Town& town, const TownQuery& query);

// The towns the text names (TownMatches), the most populous first; or, with
// `containing`, those whose name contains the text. Empty when the library
// cannot be opened; `problem` then says why.
struct TownSearch {
  std::vector<Town> towns;
  std::string problem;
};
TownSearch FindTowns(std::string_view text, bool containing = false);

}  // namespace quorvel::sky
