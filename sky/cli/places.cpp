#include "sky/cli/places.hpp"

#include <erfam.h>

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "sky/cli/json.hpp"
#include "sky/text/text.hpp"
#include "sky/text/utf8.hpp"
#include "sky/towns/towns.hpp"

namespace quorvel::sky::cli {

namespace {

std::string Format(const char* format, double a, char ha, double b, char hb) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, ha, b, hb);
  return text;
}

std::string Names(const std::vector<NamedPlace>& places) {
  std::string names;
  for (const NamedPlace& p : places) {
    if (!names.empty()) names += "; ";
    names += p.name;
    if (!p.zone.empty() && p.source.rfind("tzdata", 0) == 0) names += " (" + p.zone + ")";
  }
  return names;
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
  const TownSearch found = FindTowns(text);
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

std::string CoordinatesText(const Site& site) {
  const double latitude = site.latitude / ERFA_DD2R;
  double longitude = std::remainder(site.longitude / ERFA_DD2R, 360.0);
  return Format("%.3f\u00b0 %c, %.3f\u00b0 %c", std::fabs(latitude), latitude < 0 ? 'S' : 'N',
                std::fabs(longitude), longitude < 0 ? 'W' : 'E');
}

std::string SiteLabel(const GivenSite& site) {
  return site.name.empty() ? CoordinatesText(site.site) : site.name;
}

std::string SitesTable(const std::vector<NamedPlace>& places) {
  std::size_t width = 4;
  for (const NamedPlace& p : places) {
    width = std::max(width, DisplayWidth(p.name));
  }
  std::string text;
  for (const NamedPlace& p : places) {
    text += p.name + std::string(width - DisplayWidth(p.name) + 2, ' ');
    char position[64];
    std::snprintf(position, sizeof position, "%7.3f %c %8.3f %c %6.0f m  ", std::fabs(p.latitude),
                  p.latitude < 0 ? 'S' : 'N', std::fabs(p.longitude), p.longitude < 0 ? 'W' : 'E',
                  p.height);
    text += position;
    text += p.zone + std::string(p.zone.size() < 30 ? 30 - p.zone.size() : 1, ' ') + p.source;
    if (!p.note.empty()) text += "; " + p.note;
    text += "\n";
  }
  if (places.empty()) text = "no place known by that name\n";
  return text;
}

std::vector<NamedPlace> TownsContaining(std::string_view text) {
  std::vector<NamedPlace> places;
  // A name as typed first ("Manchester, US" narrows), else every town whose
  // name contains the text.
  TownSearch found = FindTowns(text);
  if (found.towns.empty() && text.find(',') == std::string_view::npos && text.size() >= 3) {
    found = FindTowns(text, true);
  }
  for (const Town& t : found.towns) places.push_back(TownPlace(t));
  return places;
}

nlohmann::ordered_json SitesJson(const std::vector<NamedPlace>& places) {
  return places;
}

}  // namespace quorvel::sky::cli
