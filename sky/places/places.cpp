/*
 * Resolves a typed site in stages, stopping at the first that settles it: coordinates, then the
 * gazetteer, then the optional town search. Both kinds of named place end in the same conversion
 * to a GivenSite. A failure leaves `site` empty and the reason in the other fields.
 */
#include "sky/places/places.hpp"

#include <erfam.h>

#include <cctype>
#include <utility>

#include "sky/text/text.hpp"

namespace quorvel::sky {

namespace {

// Whether the text looks like coordinates rather than a name: it begins
// with a digit, a sign or a point.
bool LooksNumeric(std::string_view text) {
  // The cast matters for names starting with a non-ASCII byte: isdigit is undefined for negative
  // values.
  return !text.empty() && (std::isdigit(static_cast<unsigned char>(text.front())) != 0 ||
                           text.front() == '-' || text.front() == '+' || text.front() == '.');
}

}  // namespace

SiteLookUp LookUpSite(std::string_view text,
                      const std::function<const std::vector<NamedPlace>&()>& places,
                      const std::function<std::optional<NamedPlace>(std::string_view)>& town) {
  SiteLookUp result;
  SiteText coordinates = ParseSite(text);
  if (coordinates.site) {
    result.site = GivenSite{*coordinates.site, std::string(text), "", "", std::nullopt};
    return result;
  }
  if (LooksNumeric(text)) {
    result.coordinates = true;
    result.coordinatesProblem = std::move(coordinates.problem);
    return result;
  }
  result.match = FindPlace(places(), text);
  // A name that fits several places stays ambiguous; the town search does not break the tie.
  if (result.match.kind == MatchKind::Unknown && town) {
    if (std::optional<NamedPlace> found = town(text)) {
      result.match.kind = MatchKind::Found;
      result.match.place = std::move(found);
    }
  }
  if (result.match.kind == MatchKind::Found) {
    const NamedPlace& p = *result.match.place;
    // Degrees become radians here; the height passes through unchanged.
    result.site = GivenSite{Site{p.latitude * ERFA_DD2R, p.longitude * ERFA_DD2R, p.height},
                            std::string(text), p.name, p.zone, p.gregorianFrom};
  }
  return result;
}

}  // namespace quorvel::sky
