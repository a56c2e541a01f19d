// quorvel-sky sites: the places known by name.
#include <cerrno>
#include <nlohmann/json.hpp>
#include <ostream>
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
  const std::vector<NamedPlace> places = SitesContaining(a.text);
  if (a.json) return JsonText(SitesJson(places), 2) + "\n";
  return SitesTable(places);
}

// The list, then, when the time-zone tables could not be read, why it
// lacks their cities, and status 1.
int Run(const SitesOptions& a, std::ostream& out, std::ostream& err) {
  errno = 0;
  out << Answer(a);
  const int status = Flushed(0, out, err);
  const std::string problem = GazetteerProblem(TheGazetteer());
  if (status != 0 || problem.empty()) return status;
  err << "quorvel-sky: " << problem << "\n";
  return NoAnswer;
}

}  // namespace

Runner BuildSites(CLI::App& command) {
  auto o = std::make_shared<SitesOptions>();
  command.add_option("TEXT", o->text,
                     "only those whose name or zone contains it, then the world's towns of that "
                     "name (\"Manchester, US\" narrows) with region, country and population");
  command.add_flag("--json", o->json, "a JSON list");
  return [o](std::ostream& out, std::ostream& err) { return Run(*o, out, err); };
}

}  // namespace quorvel::sky::cli
