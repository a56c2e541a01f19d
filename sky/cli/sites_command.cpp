// quorvel-sky sites: the places known by name.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "sky/cli/json.hpp"
#include "sky/cli/places.hpp"
#include "sky/cli/subcommand.hpp"

namespace quorvel::sky::cli {

namespace {

struct SitesOptions {
  std::string text;  // only the places whose name or zone contains it
  bool json = false;
};

std::string Answer(const SitesOptions& a) {
  const std::vector<NamedPlace> places = PlacesContaining(TheGazetteer().places, a.text);
  if (a.json) return JsonText(SitesJson(places), 2) + "\n";
  return SitesTable(places);
}

}  // namespace

Runner BuildSites(CLI::App& command) {
  auto o = std::make_shared<SitesOptions>();
  command.add_option("TEXT", o->text, "only those whose name or zone contains it");
  command.add_flag("--json", o->json, "a JSON list");
  return TextRunner(o, Answer);
}

}  // namespace quorvel::sky::cli
