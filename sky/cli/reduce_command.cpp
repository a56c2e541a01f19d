// quorvel-sky reduce: the astronomical unit from an observing log.
#include <fstream>
#include <optional>

#include "sky/cli/reduce.hpp"
#include "sky/cli/subcommand.hpp"

namespace quorvel::sky::cli {

namespace {

struct ReduceOptions {
  SiteOptions sites;
  std::optional<std::string> sigma;  // as typed
  bool keepAll = false;              // the residual rule sets nothing aside
  bool csv = false;
  bool json = false;
  std::vector<std::string> logs;  // a paired log, or two sites' tracks
  ConventionOptions conventions;
};

// The log is read and the results written as it goes; only a usage error
// or a log that does not open ends it with Stop.
int Run(const ReduceOptions& o, std::ostream& out, std::ostream& err) {
  ReduceRequest request;
  const std::vector<GivenSite> sites = SitesArgument(o.sites, "reduce", 2, 2);
  request.site1 = sites[0].site;
  request.site2 = sites[1].site;
  RequireTwoPlaces(request.site1, request.site2);
  request.sigma = SigmaArgument(o.sigma);
  const Conventions conventions = ConventionsOf(o.conventions);
  request.deltaT = conventions.deltaT;
  request.theory = conventions.theory;
  request.format = o.csv ? ReduceFormat::Csv : o.json ? ReduceFormat::Json : ReduceFormat::Table;
  request.keepAll = o.keepAll;
  if (o.logs.size() == 2) return ReduceTracks(o.logs[0], o.logs[1], request, out, err);
  std::ifstream file;
  std::istream& in = LogStream(o.logs[0], file);
  return ReduceLog(in, o.logs[0], request, out, err);
}

}  // namespace

Runner BuildReduce(CLI::App& command) {
  auto o = std::make_shared<ReduceOptions>();
  AddSiteOptions(command, o->sites, "Twice: site 1, then site 2, as the log's columns have them");
  command
      .add_option("--sigma", o->sigma,
                  "uncertainty of each coordinate, solar radii, for lines without their own")
      ->check(SigmaValidator());
  command.add_flag("--keep-all", o->keepAll,
                   "combine every line: the residual rule sets none aside (each is still flagged)");
  CLI::Option* csv = command.add_flag("--csv", o->csv, "CSV, one row per observation");
  command.add_flag("--json", o->json, "one JSON object")->excludes(csv);
  AddConventionOptions(command, o->conventions);
  command
      .add_option("LOG", o->logs,
                  "CSV or TSV: date,time,x1,y1,x2,y2[,sigma] (UT; solar radii, x east, y north); "
                  "- reads standard input. Or two tracks, date,time,x,y[,sigma] each (measure "
                  "--csv), of site 1 then site 2: paired at common instants")
      ->required()
      ->expected(1, 2);
  return [o](std::ostream& out, std::ostream& err) { return Run(*o, out, err); };
}

}  // namespace quorvel::sky::cli
