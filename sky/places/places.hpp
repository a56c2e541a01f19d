// A site as a user gives it: coordinates (sky/text/text.hpp's ParseSite), or the
// name of a place the gazetteer knows (sky/places/gazetteer.hpp's FindPlace), which
// brings the place's time zone and calendar along. Pure: the gazetteer is
// the caller's, asked for only when the text is not coordinates.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sky/core/ephemeris.hpp"
#include "sky/places/calendar.hpp"
#include "sky/places/gazetteer.hpp"

namespace quorvel::sky {

// A site and, when it was given by name, the place's name and zone.
struct GivenSite {
  Site site;                               // radians, metres
  std::string text;                        // as typed
  std::string name;                        // the place's name; empty for coordinates
  std::string zone;                        // the place's tz zone; empty for coordinates
  std::optional<CivilDate> gregorianFrom;  // the place's switch to the Gregorian calendar
};

// What a site's text turned out to be.
struct SiteLookUp {
  std::optional<GivenSite> site;
  // When there is no site, why: the text looks like coordinates (it begins
  // with a digit, a sign or a point) and ParseSite's problem says what is
  // wrong with them; or else it is a name and `match` says whether it fits
  // several places or none (with the candidates).
  bool coordinates = false;
  std::string coordinatesProblem;
  PlaceMatch match;
};

// The site the text names: coordinates as ParseSite takes them, else a
// place's name as FindPlace matches it among `places()`, which is called
// only then (and at most once); else, when `town` is given and the name
// fits none of them, the place `town(text)` finds (a town of the world). A
// place's degrees become the site's radians.
SiteLookUp LookUpSite(
    std::string_view text, const std::function<const std::vector<NamedPlace>&()>& places,
    const std::function<std::optional<NamedPlace>(std::string_view)>& town = nullptr);

}  // namespace quorvel::sky
