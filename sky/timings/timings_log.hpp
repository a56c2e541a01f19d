// A log of contact timings: who timed which contact of a transit of Venus,
// where, when and how well. One CSV (or TSV) text with a header row; read
// whole, before anything is computed, so that a bad line stops the run.
//
//   observer,lat,lon,height,contact,time,sigma,clock
//   Hell,70:22,31:06,10,II,1769-06-03T21:37:15,5,apparent
//
// Names are case-insensitive and in any order; `utc` may name the time
// column; unknown columns are ignored; observer, height, sigma and clock may
// be missing. A line whose first non-blank character is # is a comment, a
// blank line is skipped, a UTF-8 byte-order mark before the header is
// tolerated, lines may end with LF, CR LF or CR, and a field may be quoted
// ("Cook, J.") with "" for a quote. A header with a tab makes the log TSV;
// one with neither tab nor comma but a semicolon separates fields by
// semicolons, and its numbers (and fractions of seconds) may have a decimal
// comma.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sky/core/ephemeris.hpp"
#include "sky/events/solar_time.hpp"

namespace quorvel::sky {

// The four contacts of a transit: I and IV external, II and III internal.
enum class ContactKind { I, II, III, IV };
inline constexpr std::size_t ContactKinds = 4;

// "I", "II", "III" or "IV".
std::string_view ContactName(ContactKind contact);

// One timing as the log gives it.
struct Timing {
  std::size_t line = 0;  // the log's line, counted from 1 (the header is line 1 unless
                         // comments come before it)
  std::string observer;  // as typed; "LAT LON" as typed when the log has no observer
  Site site;             // latitude and longitude in radians (east positive), height in metres
  ContactKind contact = ContactKind::I;
  std::string time;             // as typed
  CalendarDate date;            // the date the clock showed
  double clockSeconds = 0;      // the clock's reading, seconds after 0 h of `date`, [0, 86400)
  std::optional<double> sigma;  // the timing's uncertainty, seconds (> 0)
  std::optional<Clock> clock;   // none: the run's clock
};

// The whole log, or what is wrong with it: the first line that is wrong, or
// the log as a whole (no line).
struct TimingLog {
  std::vector<Timing> timings;
  std::size_t problemLine = 0;  // 0 when the problem is the whole log's, or there is none
  std::string problem;  // "column NAME: what is wrong", what is wrong with the line, or with
                        // the log: empty, no header, no timing
};

// Largest sigma accepted, seconds: an hour is no timing.
inline constexpr double MaxTimingSigma = 3600;
// Smallest, seconds: no contact was ever timed to a thousandth of a second
// (the black drop alone blurs it by seconds), and far smaller sigmas only
// drive the fit's weights beyond what a double holds.
inline constexpr double MinTimingSigma = 0.001;

// Reads a log. Requires the columns lat, lon, contact and time (or utc);
// the header may have other columns, every row as many fields as the header.
//   lat, lon   an angle as ParseAngle reads it (decimal degrees or D:M:S),
//              |lat| <= 90, |lon| <= 360, east positive
//   height     metres, -1000 to 100000; empty is 0
//   contact    I, II, III or IV, or 1 to 4 (case-insensitive)
//   time       YYYY-MM-DDThh:mm:ss with optional fractions of the second
//              (a space may stand for the T), hours 0 to 23
//   sigma      seconds, MinTimingSigma to MaxTimingSigma; empty is none
//   clock      utc, lmt or apparent; empty is none
TimingLog ReadTimingLog(std::string_view text);

}  // namespace quorvel::sky
