// The towns of libgeonames, opened at the first look-up.
#include "sky/towns/towns.hpp"

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <utility>

#include "sky/places/gazetteer.hpp"
#include "sky/text/lines.hpp"

namespace quorvel::sky {

namespace {

// libgeonames's functions, as its header declares them (a city is a
// GVariant, handled only through them).
struct Library {
  // No dlclose is made on it, so the function pointers below stay good until the process ends.
  void* handle = nullptr;
  // Doubles as the sign that the library can be used: FindTowns tests this pointer alone before it
  // calls any of the others.
  int (*count)() = nullptr;
  void* (*city)(int) = nullptr;
  void (*free)(void*) = nullptr;
  const char* (*name)(void*) = nullptr;
  const char* (*state)(void*) = nullptr;
  const char* (*country)(void*) = nullptr;
  const char* (*countryCode)(void*) = nullptr;
  const char* (*timezone)(void*) = nullptr;
  double (*latitude)(void*) = nullptr;
  double (*longitude)(void*) = nullptr;
  unsigned (*population)(void*) = nullptr;
  std::string problem;
};

// F is deduced from the member passed in, so the cast takes whatever signature Library declares;
// the compiler cannot check that against the library. On failure the function is left as it was.
template <typename F>
bool Bind(void* handle, const char* symbol, F& function) {
  void* address = dlsym(handle, symbol);
  if (address == nullptr) return false;
  function = reinterpret_cast<F>(address);  // NOLINT: dlsym's result is a function
  return true;
}

// The static local is filled once, at the first call, even with several threads calling. A failure
// is kept as well: later calls return the same problem and do not try to open the library again.
const Library& TheLibrary() {
  static const Library library = [] {
    Library l;
    l.handle = dlopen("libgeonames.so.0", RTLD_NOW | RTLD_LOCAL);
    if (l.handle == nullptr) {
      l.problem = "the towns' list (libgeonames.so.0, Debian's libgeonames0) cannot be opened";
      return l;
    }
    const bool bound = Bind(l.handle, "geonames_get_n_cities", l.count) &&
                       Bind(l.handle, "geonames_get_city", l.city) &&
                       Bind(l.handle, "geonames_city_free", l.free) &&
                       Bind(l.handle, "geonames_city_get_name", l.name) &&
                       Bind(l.handle, "geonames_city_get_state", l.state) &&
                       Bind(l.handle, "geonames_city_get_country", l.country) &&
                       Bind(l.handle, "geonames_city_get_country_code", l.countryCode) &&
                       Bind(l.handle, "geonames_city_get_timezone", l.timezone) &&
                       Bind(l.handle, "geonames_city_get_latitude", l.latitude) &&
                       Bind(l.handle, "geonames_city_get_longitude", l.longitude) &&
                       Bind(l.handle, "geonames_city_get_population", l.population);
    if (!bound) {
      l.problem = "the towns' list (libgeonames.so.0) lacks a function it should have";
      // The count is bound first, so it is already set when a later symbol is missing; without
      // this reset FindTowns would go on to call a null pointer.
      l.count = nullptr;
    }
    return l;
  }();
  return library;
}

// Makes a copy, so that the text outlives the city it was read from; null becomes empty.
std::string Text(const char* text) {
  return text == nullptr ? std::string() : std::string(text);
}

}  // namespace

std::string FoldedText(std::string_view text) {
  return FoldName(TrimBlanks(text));
}

std::string TownFullName(const Town& town) {
  std::string name = town.name;
  // A region spelt exactly as the town is left out: Geneva, Geneva, Switzerland becomes "Geneva,
  // Switzerland".
  if (!town.region.empty() && town.region != town.name) name += ", " + town.region;
  if (!town.country.empty()) name += ", " + town.country;
  return name;
}

TownQuery ParseTownQuery(std::string_view text) {
  TownQuery query;
  std::size_t start = 0;
  bool first = true;
  // The test is <= so that an empty text still gets one pass. For "Paris" the end, 5, stands in
  // for the comma, start becomes 6 and the loop ends.
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    const std::string part(TrimBlanks(text.substr(start, comma - start)));
    // The first part is the name even when empty, so ", France" does not turn France into the
    // name. Later empty parts are dropped: "Paris, , France" gives Paris within France.
    if (first) {
      query.name = part;
      first = false;
    } else if (!part.empty()) {
      query.within.push_back(part);
    }
    start = comma + 1;
  }
  return query;
}

// Each part after the name must equal, once folded, the region, the country or the country code,
// in no set order; with no such parts the name alone decides.
bool TownMatches(const Town& town, const TownQuery& query) {
  if (FoldedText(town.name) != FoldedText(query.name)) return false;
  const std::array<std::string, 3> places = {FoldedText(town.region), FoldedText(town.country),
                                             FoldedText(town.countryCode)};
  return std::all_of(query.within.begin(), query.within.end(), [&](const std::string& part) {
    const std::string p = FoldedText(part);
    return std::find(places.begin(), places.end(), p) != places.end() ||
           (p == "usa" && places[2] == "us") || (p == "uk" && places[2] == "gb");
  });
}

TownSearch FindTowns(std::string_view text, bool containing) {
  TownSearch search;
  const Library& l = TheLibrary();
  if (l.count == nullptr) {
    search.problem = l.problem;
    return search;
  }
  const TownQuery query = ParseTownQuery(text);
  const std::string folded = FoldedText(query.name);
  // An empty name finds nothing here, and that is no problem to report. With containing set the
  // search goes on, and as an empty string is found in every name, all the towns are returned.
  if (folded.empty() && !containing) return search;
  const int count = l.count();
  for (int i = 0; i < count; ++i) {
    void* city = l.city(i);
    if (city == nullptr) continue;
    const std::string name = Text(l.name(city));
    const std::string foldedName = FoldedText(name);
    if (containing ? foldedName.find(folded) != std::string::npos : foldedName == folded) {
      Town town;
      town.name = name;
      town.region = Text(l.state(city));
      town.country = Text(l.country(city));
      town.countryCode = Text(l.countryCode(city));
      town.zone = Text(l.timezone(city));
      town.latitude = l.latitude(city);
      town.longitude = l.longitude(city);
      town.population = l.population(city);
      // With containing set, the parts after the first comma are not looked at.
      if (containing || TownMatches(town, query)) search.towns.push_back(std::move(town));
    }
    // Reached on both outcomes of the name test; a continue added above, past the null check,
    // would have to free the city first.
    l.free(city);
  }
  // Largest population first; towns with equal populations keep the library's order.
  std::stable_sort(search.towns.begin(), search.towns.end(),
                   [](const Town& a, const Town& b) { return a.population > b.population; });
  return search;
}

}  // namespace quorvel::sky
