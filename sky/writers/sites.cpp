#include "sky/writers/sites.hpp"

#include <vector>

#include "sky/text/text.hpp"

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

}  // namespace

const Gazetteer& TheGazetteer() {
  static const Gazetteer gazetteer = LoadGazetteer();
  return gazetteer;
}

GivenSiteText LookUpSite(std::string_view text) {
  const SiteLookUp found = sky::LookUpSite(
      text, []() -> const std::vector<NamedPlace>& { return TheGazetteer().places; });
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
  if (candidates.empty()) {
    problem += " (quorvel-sky sites lists them; " + examples + ")";
  } else {
    problem += "; perhaps: " + Names(candidates) + " (quorvel-sky sites lists them)";
  }
  return {std::nullopt, problem};
}

}  // namespace quorvel::sky::writers
