#include "sky/writers/sites.hpp"

#include <mutex>
#include <vector>

#include "sky/text/text.hpp"
#include "sky/towns/towns.hpp"

namespace quorvel::sky::writers {

namespace {

std::string Names(const std::vector<NamedPlace>& places) {
  std::string names;
  for (const NamedPlace& p : places) {
    if (!names.empty()) names += "; ";
    names += p.name;
    if (!p.zone.empty() && p.source.rfind("tzdata", 0) == 0) names += " (" + p.zone + ")";
  }
  return names;
}

// The world's towns searched one caller at a time: the server looks sites up
// from several threads, and the towns' library is not known to allow more.
TownSearch SearchTowns(std::string_view text, bool containing = false) {
  static std::mutex one;
  const std::lock_guard<std::mutex> lock(one);
  return FindTowns(text, containing);
}

// A town as a named place: its full name, the source and its population.
NamedPlace TownPlace(const Town& t) {
  NamedPlace p;
  p.name = TownFullName(t);
  p.latitude = t.latitude;
  p.longitude = t.longitude;
  p.zone = t.zone;
  p.countries = t.countryCode;
  p.source = "GeoNames (libgeonames)";
  p.note = "population " + std::to_string(t.population);
  return p;
}

// The most populous town the text names, from the world's towns.
std::optional<NamedPlace> MostPopulousTown(std::string_view text) {
  const TownSearch found = SearchTowns(text);
  if (found.towns.empty()) return std::nullopt;
  return TownPlace(found.towns.front());
}

}  // namespace

const Gazetteer& TheGazetteer() {
  static const Gazetteer gazetteer = LoadGazetteer();
  return gazetteer;
}

std::string GazetteerProblem(const Gazetteer& gazetteer) {
  if (gazetteer.problem.empty()) return "";
  return "the time-zone tables' cities are missing: " + gazetteer.problem +
         " (the tzdata package holds them)";
}

GivenSiteText LookUpSite(std::string_view text) {
  return LookUpSite(text, TheGazetteer());
}

GivenSiteText LookUpSite(std::string_view text, const Gazetteer& gazetteer) {
  const SiteLookUp found = sky::LookUpSite(
      text, [&gazetteer]() -> const std::vector<NamedPlace>& { return gazetteer.places; },
      MostPopulousTown);
  if (found.site) return {found.site, ""};
  const std::string quoted = "\"" + ShownText(text) + "\": ";
  const std::string examples = "e.g. " + std::string(SiteExamples) + " or Honolulu";
  if (found.coordinates)
    return {std::nullopt, quoted + found.coordinatesProblem + " (" + examples + ")"};
  const std::vector<NamedPlace>& candidates = found.match.candidates;
  if (found.match.kind == MatchKind::Ambiguous) {
    return {std::nullopt, quoted + "fits several places: " + Names(candidates) +
                              (candidates.size() == MaxCandidates ? "; ..." : "") +
                              " (type more of the name)"};
  }
  std::string problem = quoted + "neither coordinates nor a place quorvel-sky knows";
  if (!gazetteer.problem.empty())
    return {std::nullopt, problem + "; " + GazetteerProblem(gazetteer)};
  if (candidates.empty()) {
    problem += " (quorvel-sky sites lists them; " + examples + ")";
  } else {
    problem += "; perhaps: " + Names(candidates) + " (quorvel-sky sites lists them)";
  }
  return {std::nullopt, problem};
}

std::vector<NamedPlace> SitesContaining(std::string_view text) {
  std::vector<NamedPlace> places = PlacesContaining(TheGazetteer().places, text);
  if (text.empty()) return places;
  // A name as typed first ("Manchester, US" narrows), else every town whose
  // name contains the text.
  TownSearch found = SearchTowns(text);
  if (found.towns.empty() && text.find(',') == std::string_view::npos && text.size() >= 3) {
    found = SearchTowns(text, true);
  }
  for (const Town& t : found.towns) places.push_back(TownPlace(t));
  return places;
}

}  // namespace quorvel::sky::writers
