#include "sky/cli/reduce.hpp"

#include <cerrno>
#include <string>
#include <vector>

#include "io/write_file.hpp"
#include "sky/cli/held_text.hpp"
#include "sky/cli/log_read.hpp"
#include "sky/cli/reduce_writers.hpp"

namespace quorvel::sky::cli {

namespace {

ReduceWriter WriterOf(ReduceFormat format) {
  switch (format) {
    case ReduceFormat::Table: return TableWriter();
    case ReduceFormat::Csv: return CsvWriter();
    case ReduceFormat::Json: return JsonWriter();
  }
  return TableWriter();
}

}  // namespace

bool Flagged(const DiscPair& discs) {
  return Flagged(discs.site1) || Flagged(discs.site2);
}

int ReduceLog(std::istream& in, const std::string& name, const ReduceRequest& request,
              std::ostream& out, std::ostream& err) {
  const ReduceWriter writer = WriterOf(request.format);
  HeldText held;
  writer.head(held.text);
  LogReduction log;
  log.site1 = request.site1;
  log.site2 = request.site2;
  log.sigma = request.sigma;
  log.deltaT = request.deltaT;
  log.theory = request.theory;
  // The solved lines' parallaxes, for the residual rule at the end: 24 bytes
  // a line are all a log's length costs.
  std::vector<LineParallax> solved;
  std::size_t flagged = 0;
  const std::string problem = ReadLog(in, name, log, [&](const LineReduction& r) -> std::string {
    writer.row(held.text, *r.observation, r.result, r.discs, log.observations == 1);
    if (Flagged(r.discs)) ++flagged;
    if (r.result.rigorous.solved) {
      solved.push_back({r.result.rigorous.parallax, r.result.rigorous.parallaxSigma});
    }
    if (held.text.size() > BufferMax && !Spill(held)) {
      return name + ": no room for a temporary file to hold the results";
    }
    return "";
  });
  if (!problem.empty()) {
    err << "quorvel-sky: " << EscapedControls(problem) << "\n";
    return 1;
  }
  const LogCombined combined = CombineLog(solved, request.keepAll);
  Conventions conventions;
  conventions.deltaT = request.deltaT;
  conventions.theory = request.theory;
  writer.end(held.text, combined, log.spread.Representatives(), conventions, flagged);
  std::size_t next = 0;
  const auto verdict = [&]() {
    return next < combined.lines.size() ? writer.verdict(combined.lines[next++]) : std::string();
  };
  errno = 0;
  if (Release(held, out, verdict)) return 0;
  err << "quorvel-sky: " << OutputProblem() << "\n";
  return 1;
}

}  // namespace quorvel::sky::cli
