// quorvel-sky timings: a log of contact timings reduced to the solar
// parallax, written as a table, CSV or JSON.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

#include "sky/timings_reduce.hpp"

namespace quorvel::sky::cli {

struct TimingsArguments {
  std::string log;  // a file, or - for standard input
  std::string method = "delisle";
  bool keepAll = false;
  bool contactOffsets = false;
  std::optional<double> sigma;  // seconds
  std::string clock = "utc";
  bool csv = false;
  bool json = false;
};

// The subcommand's options and LOG, bound to `a`.
void AddTimingsOptions(CLI::App& command, TimingsArguments& a);

// What the run writes: the text for standard output, or (status 1 or 2) the
// one line for standard error, without the program's name.
struct TimingsOutput {
  int status = 0;
  std::string text;
  std::string message;
};

// Reads the log whole, reduces it, and formats the result; a bad log or
// option writes nothing but the message.
TimingsOutput RunTimings(const TimingsArguments& a);

// contacts --site --csv: one row per contact the site sees, with a timing
// log's seven columns first (observer, lat, lon, height, contact, time to a
// tenth of a second, UT; sigma empty), then sun_altitude_deg and sun (up,
// low or down, sky/caveats.hpp): a class's
// campaign to add noise to and reduce.
std::string ContactsLogCsv(const Contacts& contacts, const std::string& observer, const Site& site);

// The formats, from a reduction that succeeded.
std::string TimingsTable(const TimingsReduction& r, const TimingsOptions& options);
std::string TimingsCsv(const TimingsReduction& r);
std::string TimingsJson(const TimingsReduction& r, const TimingsOptions& options);

}  // namespace quorvel::sky::cli
