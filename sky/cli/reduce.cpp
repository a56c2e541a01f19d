/*
 * Turns an observing log, or two tracks, into a finished report. A line's residual is known only
 * once all lines are combined, so ReduceLog writes each row as it is read, leaves a mark in the
 * solved ones, and has the marks filled in when the held text is released. The format's
 * ReduceWriter supplies the pieces of text, and HeldText keeps them until the log has been read
 * without a problem. ReduceTracks pairs its two inputs into log text and passes that to ReduceLog,
 * so both kinds of input share one path.
 */
#include "sky/cli/reduce.hpp"

#include <cerrno>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "io/write_file.hpp"
#include "sky/cli/held_text.hpp"
#include "sky/cli/log_read.hpp"
#include "sky/cli/reduce_writers.hpp"
#include "sky/reduction/track.hpp"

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
    // The last argument tells the writer whether this is the first row; the JSON writer puts a
    // comma before the others.
    writer.row(held.text, *r.observation, r.result, r.discs, log.observations == 1);
    if (Flagged(r.discs)) ++flagged;
    // The writers put a mark only in the rows of solved lines, so this list must grow under the
    // same condition and in the same order for each verdict to reach its own row.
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
  // Hands out the next verdict at each call, in log order, and an empty string once they run out.
  const auto verdict = [&]() {
    return next < combined.lines.size() ? writer.verdict(combined.lines[next++]) : std::string();
  };
  // Cleared so that a value left over from reading the log cannot pass for the cause of a failed
  // write.
  errno = 0;
  if (Release(held, out, verdict)) return 0;
  err << "quorvel-sky: " << OutputProblem() << "\n";
  return 1;
}

namespace {

// A track's whole text (tracks are short: a measurement an image); nothing
// when it cannot be read or exceeds MaxTrackBytes.
constexpr std::size_t MaxTrackBytes = 64 << 20;

std::optional<std::string> TrackFileText(const std::string& name, std::string& problem) {
  std::ifstream file;
  std::istream* in = &std::cin;
  if (name != "-") {
    file.open(name, std::ios::binary);
    if (!file) {
      problem = name + ": cannot be opened";
      return std::nullopt;
    }
    in = &file;
  }
  std::string text;
  char block[65536];
  // The last block is usually short: read then fails, but gcount is above zero and its bytes are
  // still taken. The next read gets nothing and ends the loop.
  while (in->read(block, sizeof block) || in->gcount() > 0) {
    text.append(block, static_cast<std::size_t>(in->gcount()));
    // Checked after each block, so at most one block beyond the limit is held; exactly 64 MiB is
    // accepted.
    if (text.size() > MaxTrackBytes) {
      problem = name + ": longer than a track of 64 MiB";
      return std::nullopt;
    }
  }
  if (in->bad()) {
    problem = name + ": cannot be read";
    return std::nullopt;
  }
  return text;
}

}  // namespace

int ReduceTracks(const std::string& track1, const std::string& track2, const ReduceRequest& request,
                 std::ostream& out, std::ostream& err) {
  if (track1 == "-" && track2 == "-") {
    err << "quorvel-sky: standard input (-) can be one of the tracks, not both\n";
    return 1;
  }
  std::vector<TrackPoint> tracks[2];
  const std::string names[2] = {track1, track2};
  for (std::size_t k = 0; k < 2; ++k) {
    std::string problem;
    const std::optional<std::string> text = TrackFileText(names[k], problem);
    if (!text) {
      err << "quorvel-sky: " << problem << "\n";
      return 1;
    }
    TrackText track = ReadTrack(*text, names[k]);
    if (!track.problem.empty()) {
      err << "quorvel-sky: " << track.problem << "\n";
      return 1;
    }
    tracks[k] = std::move(track.points);
  }
  const Pairing pairing = PairTracks(tracks[0], tracks[1]);
  if (!pairing.problem.empty()) {
    err << "quorvel-sky: " << track1 << " and " << track2 << ": " << pairing.problem << "\n";
    return 1;
  }
  std::istringstream log(PairedLogText(pairing));
  return ReduceLog(log, track1 + " and " + track2 + " paired", request, out, err);
}

}  // namespace quorvel::sky::cli
