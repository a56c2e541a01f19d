// An observing log: a CSV or TSV text with a header row, holding line by line
// the positions of Venus on the disc measured at two sites at the same
// instant. A line whose first non-blank character is # is a comment, a blank
// line is skipped.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "sky/core/time.hpp"

namespace quorvel::sky {

enum class LogColumn { Date, Time, X1, Y1, X2, Y2, Sigma };
inline constexpr std::size_t LogColumnCount = 7;
inline constexpr std::size_t NoField = static_cast<std::size_t>(-1);

// Where the columns stand in the log.
struct LogLayout {
  char separator = ',';                             // ',', a tab or ';'
  std::size_t fields = 0;                           // fields of the header, and of every row
  std::array<std::size_t, LogColumnCount> field{};  // the field of each column; NoField for a
                                                    // missing sigma (the others are required)
};

// What was read, or the column that is wrong and what is wrong with it.
struct LogProblem {
  std::string column;  // the column's name; empty for the line as a whole
  std::string what;
};

struct LogHeaderText {
  std::optional<LogLayout> layout;
  LogProblem problem;  // when there is no layout
};

// The header row. A tab anywhere makes it TSV, otherwise a comma CSV, and
// without a comma a semicolon separates (as spreadsheets in many languages
// write CSV, with decimal commas, which its rows may then have). Names may be
// in either case, surrounded by blanks or quoted ("date"), as may every
// field; other columns than the seven are allowed and ignored (predict --csv
// writes the Sun's altitude and the phases too). A missing column's message
// shows the names the header has.
LogHeaderText ReadLogHeader(std::string_view line);

// One row of the log.
struct Observation {
  std::string date;    // as typed: YYYY-MM-DD
  std::string time;    // as typed: hh:mm or hh:mm:ss, UT
  CalendarDate day;    // the date
  double seconds = 0;  // the time, seconds after 0 h UT of the date
  double x1 = 0;       // Venus from site 1, solar radii, x toward increasing right
  double y1 = 0;       // ascension (east), y north
  double x2 = 0;       // ... from site 2
  double y2 = 0;
  std::optional<double> sigma;  // measuring uncertainty of each coordinate, solar radii
};

struct ObservationText {
  std::optional<Observation> observation;
  LogProblem problem;  // when there is no observation
};

// A row after the header: the number of fields must be the header's; date
// and time as ParseDate and ParseTime take them; x1 to y2 decimal numbers
// (std::from_chars: the correctly rounded double, as quorvel reads them) of
// magnitude at most MaxDiscCoordinate; sigma, when there, a number above 0
// (an empty sigma field is no sigma). A trailing CR is ignored.
inline constexpr double MaxDiscCoordinate = 1.5;
// A sigma of a position, solar radii, lies from MinSigma to MaxSigma: above
// the Sun's radius it says nothing of a position on the disc, and far below
// any measurement (a subnormal, say) its weight 1 / sigma^2 overflows.
inline constexpr double MinSigma = 1e-12;
inline constexpr double MaxSigma = 1;
// A sigma as typed: a decimal number (as in a log: no hex, no infinity) from
// MinSigma to MaxSigma; nothing otherwise.
std::optional<double> ParseSigma(std::string_view text);
ObservationText ReadObservation(std::string_view line, const LogLayout& layout);

}  // namespace quorvel::sky
