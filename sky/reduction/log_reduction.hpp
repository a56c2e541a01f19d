// A log reduced line by line, each observation twice: the classic way (what
// quorvel's dialogue prints for it, from the answers as typed) and
// rigorously, with the running combination of all lines. Memory stays
// bounded however long the log; the reading of its lines and the messages
// about them are the command line's (sky/cli/log_read.hpp).
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "compute/classic_parallax.hpp"
#include "sky/core/ephemeris.hpp"
#include "sky/core/time.hpp"
#include "sky/events/almanac.hpp"
#include "sky/events/contacts.hpp"
#include "sky/events/disc.hpp"
#include "sky/reduction/log.hpp"
#include "sky/reduction/reduction.hpp"

namespace quorvel::sky {

// What quorvel's dialogue prints for an observation: beta, the parallax and
// the astronomical unit. Where quorvel would stop with its fatal report (a
// baseline parallel to the Sun, a zero parallax) a value is not finite.
struct Classic {
  double beta = 0;      // arcseconds
  double parallax = 0;  // arcseconds
  double au = 0;        // Earth radii
  // The rigorous sigma in proportion (both results scale as one over the
  // measured separation), when the rigorous solution has one.
  std::optional<double> auSigma;  // Earth radii
};

// What serves every observation at one instant.
struct InstantReduction {
  Instant instant;
  ReductionGeometry geometry;
  // quorvel's once-per-run inputs from the almanac's answers at the instant
  // and the two sites, and the instant's time, each as typed (sky/events/answers.hpp).
  ParallaxInputs classicRun;
  double classicTime = 0;  // radians
  // Where the ephemeris puts Venus from each site, and the Sun's altitude
  // there: what a measured line is flagged by (sky/events/caveats.hpp).
  DiscPair discs;
};

// What serves every instant of one UT date: its nutation, the almanac's part
// of the date, and the ephemeris fitted around it.
struct ReductionDay {
  DayNutation nutation;
  std::optional<AlmanacDay> almanac;
  std::optional<EphemerisFit> fit;
  EphemerisTheory theory = EphemerisTheory::De405;
};

struct ObservationResult {
  Classic classic;
  Rigorous rigorous;
};

// A log being reduced line after line: what the lines so far have settled.
// Memory stays bounded however long the log: the instants' geometry is kept
// for the last InstantsKept instants only.
struct InstantKey {
  CalendarDate date;
  double seconds = 0;
  bool operator==(const InstantKey&) const = default;
};
struct InstantKeyHash {
  std::size_t operator()(const InstantKey& key) const;
};
inline constexpr std::size_t InstantsKept = 4096;

// The instants of a log, in constant memory: those of least and greatest
// Delta T, and one of each origin of Delta T and time scale.
struct InstantSpread {
  Instant low;
  Instant high;
  std::vector<Instant> instants;  // one per origin and scale met
  void Add(const Instant& instant);
  std::vector<Instant> Representatives() const;
};

struct LogReduction {
  Site site1;
  Site site2;
  std::optional<double> sigma;      // for lines without their own
  std::optional<LogLayout> layout;  // once the header has been read
  std::optional<double> deltaT;     // TT - UT1 for every line, when given
  EphemerisTheory theory = EphemerisTheory::De405;
  TransitCache transits;
  // A deque: the cached instants' ephemerides point into their day's fit,
  // which must stay where it is as days are added.
  std::deque<ReductionDay> days;
  InstantSpread spread;
  std::unordered_map<InstantKey, InstantReduction, InstantKeyHash> instants;
  Combination combination;  // of the lines so far
  std::size_t observations = 0;
};

// What one line of the log was.
enum class LineKind {
  Skipped,      // blank or a comment
  Header,       // the header row: the layout is now known
  Observation,  // an observation, reduced
  Problem,      // not a valid line: the log is bad
};
struct LineReduction {
  LineKind kind = LineKind::Skipped;
  std::optional<Observation> observation;  // for LineKind::Observation
  ObservationResult result;                // likewise; also added to the combination
  DiscPair discs;                          // likewise: the instant's predicted discs
  LogProblem problem;                      // for LineKind::Problem
};

// Reads and reduces the log's next line.
LineReduction ReduceLine(LogReduction& log, std::string_view line);

}  // namespace quorvel::sky
