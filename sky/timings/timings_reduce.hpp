// A log of contact timings reduced: each timing's clock turned into UT, the
// transit it belongs to found, each site's contacts predicted, and the solar
// parallax fitted (timings_fit.hpp). What the timings subcommand and its
// figure show.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "sky/core/conventions.hpp"
#include "sky/events/site_contacts.hpp"
#include "sky/timings/timings_fit.hpp"
#include "sky/timings/timings_log.hpp"

namespace quorvel::sky {

struct TimingsOptions {
  TimingFitOptions fit;
  std::optional<double> sigma;  // seconds, for the timings whose log gives none
  Clock clock = Clock::Utc;     // for the timings whose log gives none
  Conventions conventions;      // of the predictions; a Delta T given makes the UT of the
                                // log and of the results UT1
};

// One timing, reduced.
struct ReducedTiming {
  const Timing* timing = nullptr;  // the log's line
  Clock clock = Clock::Utc;        // the clock it was read in
  double sigma = 0;                // seconds, as used
  double observed = 0;             // UT, seconds after 0 h UT of the transit's day
  double predicted = 0;            // at SolarParallaxArcsec, the same axis
  double residual = 0;             // observed - predicted, seconds
  double sensitivity = 0;          // seconds per arcsecond of parallax
  double sunAltitude = 0;          // at the predicted contact, degrees
  TimingResidual fit;              // after the fit
};

// What stops a reduction, so that each caller can add its own advice (the
// option or parameter that gives a sigma is the caller's).
enum class TimingsStop {
  None,
  NoTimings,   // the log has none
  NoSigma,     // a timing has no sigma, and none is given for it
  OutOfYears,  // a timing's UT lies outside the years covered
  NoTransit,   // no transit within a day of the first timing
  OffTrack,    // a timing lies off the transit's span
  Unsolved,    // the fit cannot be made (TimingFit's problem)
};

struct TimingsReduction {
  TimingsStop stop = TimingsStop::None;
  std::size_t problemLine = 0;  // a line of the log that stops the reduction (0: none)
  std::string problem;          // what is wrong (with that line, or with the whole log)
  CalendarDate day;             // the transit's day, whose 0 h UT the seconds count from
  std::array<std::optional<double>, 4> geocentric{};  // the geocentric contacts, same axis
  std::size_t observers = 0;
  std::size_t sites = 0;
  TimingFit fit;  // rows and iau are per timing, in the log's order
  std::vector<ReducedTiming> timings;
};

// Reduces the log's timings (read by ReadTimingLog; they must outlive the
// result). A problem, and no fit, when a timing has no sigma, when its UT is
// out of the years covered, when no transit lies within three hours of it
// (FILE:LINE names the first such), when its site does not see its contact,
// or when the fit cannot be made (TimingFit's problems).
TimingsReduction ReduceTimingLog(const std::vector<Timing>& timings, const TimingsOptions& options);

// What ReduceTimingLog would say of the timing against the transit's track
// (no sigma, a UT out of the years, or a UT not within three hours of the
// contacts), without the fit; empty when it would take it. For checking one
// timing at a time as it comes, the track made once.
std::string TimingAgainstTrack(const Timing& timing, const TransitTrack& track,
                               const TimingsOptions& options);

}  // namespace quorvel::sky
