// quorvel-sky timings: a log of contact timings reduced to the solar
// parallax, written as a table, CSV or JSON.
#pragma once

#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <string>

#include "sky/cli/subcommand.hpp"
#include "sky/timings/timings_reduce.hpp"
#include "sky/writers/timings.hpp"

namespace quorvel::sky::cli {

struct TimingsArguments {
  std::string log;  // a file, or - for standard input
  std::string method = "delisle";
  bool keepAll = false;
  bool contactOffsets = false;
  std::optional<double> sigma;  // seconds
  std::string clock = "utc";
  bool julian = false;  // the log's dates are in the Julian calendar
  bool csv = false;
  bool json = false;
  ConventionOptions conventions;  // --delta-t, --venus-radius
};

// The subcommand's options and LOG, bound to `a`.
void AddTimingsOptions(CLI::App& command, TimingsArguments& a);

// A log of timings read whole and reduced as the arguments ask: what
// timings prints and plot --timings draws, from one and the same reduction.
struct ReducedTimingsLog {
  TimingsOptions options;
  std::unique_ptr<TimingLog> log;  // the reduction's timings point into it
  TimingsReduction reduction;
};

// Throws Stop: a usage error for a sigma out of range (`sigmaOption` names
// the option that gave it) or a bad Delta T; no answer, with FILE:LINE where
// there is one, for a log that cannot be read or reduced.
ReducedTimingsLog ReduceTimingsArguments(const TimingsArguments& a, const std::string& sigmaOption);

// The subcommand's whole text: the table, CSV or JSON of the reduction.
std::string RunTimings(const TimingsArguments& a);

// contacts --site --csv: one row per contact the site sees, with a timing
// log's seven columns first (observer, lat, lon, height, contact, time to a
// tenth of a second, UT; sigma empty), then sun_altitude_deg and sun (up,
// low or down, sky/events/caveats.hpp): a class's
// campaign to add noise to and reduce.
std::string ContactsLogCsv(const Contacts& contacts, const std::string& observer, const Site& site);

// The JSON of a reduction that succeeded (its object is shared with the
// server: sky/writers/timings.hpp; its text here says when a string was
// mended, JsonText).
std::string TimingsJson(const TimingsReduction& r, const TimingsOptions& options);

}  // namespace quorvel::sky::cli
