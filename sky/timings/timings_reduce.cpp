// A log of contact timings reduced against the predicted contacts.
#include "sky/timings/timings_reduce.hpp"

#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

#include "sky/events/transits.hpp"
#include "sky/text/time_text.hpp"

namespace quorvel::sky {

namespace {

// Reduces a log's timings against the transit of Venus they belong to, filling one
// TimingsReduction step by step. ReduceTimingLog turns the clock readings into UT instants, finds
// the transit from the first of them, places them all on its time axis and fits them to the
// contacts that Predictions computes for each site. A step that cannot go on replaces the whole
// result with the one from Stopped, so rows already filled are lost with it. The rows point into
// the caller's timings, which must therefore outlive the result. TimingAgainstTrack makes the
// checks before the fit for a single timing.
constexpr double Hour = 3600;

// The site of each timing and the observer, numbered in order of appearance.
struct Numbering {
  std::vector<std::size_t> site;
  std::vector<std::size_t> observer;
  std::vector<Site> sites;
  std::size_t observers = 0;
};

Numbering Number(const std::vector<Timing>& timings) {
  Numbering n;
  std::map<std::array<double, 3>, std::size_t> sites;
  std::map<std::string, std::size_t> observers;
  for (const Timing& t : timings) {
    // Sites are one only when all three numbers are exactly equal: the same place at heights 10
    // and 20 is two sites.
    const std::array<double, 3> key = {t.site.latitude, t.site.longitude, t.site.height};
    const auto site = sites.emplace(key, n.sites.size());
    if (site.second) n.sites.push_back(t.site);
    n.site.push_back(site.first->second);
    // emplace leaves a known name alone and returns its entry, so Hell, Cook, Hell are numbered 0,
    // 1, 0. The site plays no part: one observer at two places keeps one number, and so one clock.
    const auto observer = observers.emplace(t.observer, n.observers);
    if (observer.second) ++n.observers;
    n.observer.push_back(observer.first->second);
  }
  return n;
}

// The contacts of each site for each parallax factor asked, computed once.
class Predictions {
 public:
  Predictions(const TransitTrack& track, const std::vector<Site>& sites)
      : track_(track), sites_(sites) {}

  const SiteContactTimes& At(std::size_t site, double factor) {
    // The factor is matched as an exact double, so a caller finds the stored contacts again only
    // by computing it the same way. Adding a factor to the map does not move the others, so
    // references returned earlier stay valid.
    std::vector<std::optional<SiteContactTimes>>& known = byFactor_[factor];
    // Changes the size only for a new factor; after that it does nothing, and the entries stay in
    // place.
    known.resize(sites_.size());
    if (!known[site]) known[site] = SiteContactsAt(track_, sites_[site], factor);
    return *known[site];
  }

 private:
  // Both are references, so the track and the list of sites must outlive this object.
  const TransitTrack& track_;
  const std::vector<Site>& sites_;
  std::map<double, std::vector<std::optional<SiteContactTimes>>> byFactor_;
};

TimingsReduction Stopped(TimingsStop stop, std::size_t line, std::string problem) {
  TimingsReduction r;
  r.stop = stop;
  r.problemLine = line;
  r.problem = std::move(problem);
  return r;
}

// One decimal is kept: 5400 seconds become "1.5 h".
std::string Hours(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f h", seconds / Hour);
  return text;
}

constexpr const char* NoSigma = "column sigma: none given";

std::string OutOfYears(const Timing& t) {
  return "column time: " + t.time + " lies outside the years " + std::to_string(FirstYear) +
         " to " + std::to_string(LastYear);
}

// A timing `seconds` after 0 h UT of the track's day, outside its span.
std::string OffTrack(const Timing& t, Clock clock, double seconds, const TransitTrack& track) {
  const std::optional<double> deltaT = track.conventions.deltaT;
  const double off =
      seconds < track.start ? track.start + 3 * Hour - seconds : seconds - (track.end - 3 * Hour);
  return "column time: " + t.time + " (" + std::string(ClockName(clock)) + ") is " + Hours(off) +
         " from the transit of " +
         IsoTenths(track.day, track.start + 3 * Hour, deltaT).substr(0, 10) +
         " (contacts I to IV from " + IsoTenths(track.day, track.start + 3 * Hour, deltaT) +
         " to " + IsoTenths(track.day, track.end - 3 * Hour, deltaT) +
         "); is its clock local time?";
}

// Seconds of an instant after 0 h UT of a day.
double SecondsAfter(const Instant& instant, const Instant& midnight) {
  // Whole days and fractions are subtracted apart, because adding up each instant first would cost
  // digits of the fraction. Fractions of 0.75 and 0.5 on the same whole day give 21600 s.
  return ((instant.ut.whole - midnight.ut.whole) + (instant.ut.fraction - midnight.ut.fraction)) *
         SecondsPerDay;
}

// 1. Each timing's clock, sigma and UT instant (into r's rows), or the stop
// of the first timing without a sigma or out of the years.
std::optional<std::vector<Instant>> UniversalInstants(const std::vector<Timing>& timings,
                                                      const TimingsOptions& options,
                                                      TimingsReduction& r) {
  std::vector<Instant> instants;
  instants.reserve(timings.size());
  // Sized at once so that row i belongs to timing i through all the later steps.
  r.timings.resize(timings.size());
  for (std::size_t i = 0; i < timings.size(); ++i) {
    const Timing& t = timings[i];
    ReducedTiming& row = r.timings[i];
    row.timing = &t;
    row.clock = t.clock.value_or(options.clock);
    // The timing's own sigma goes before the run's, as its clock does above.
    const std::optional<double> sigma = t.sigma ? t.sigma : options.sigma;
    if (!sigma) {
      // Replacing r destroys the row that the reference above points to, so nothing may use row
      // after this.
      r = Stopped(TimingsStop::NoSigma, t.line, NoSigma);
      return std::nullopt;
    }
    row.sigma = *sigma;
    const std::optional<double> ut =
        UniversalSeconds(t.date, t.clockSeconds, row.clock, t.site.longitude);
    // A reading without a UT and an instant without a date in range end in the same stop.
    const std::optional<Instant> instant =
        ut ? InstantAt(t.date, *ut, options.conventions.deltaT) : std::nullopt;
    if (!instant) {
      r = Stopped(TimingsStop::OutOfYears, t.line, OutOfYears(t));
      return std::nullopt;
    }
    instants.push_back(*instant);
  }
  return instants;
}

// 2. The transit: the one touching the first timing's UT date or a day
// either side.
std::optional<TransitTrack> TransitOf(const Instant& first, const TimingsOptions& options) {
  // The date itself goes first, then the day before and the day after, since a transit can run
  // across 0 h UT. A neighbouring day that DateAfter cannot give is skipped.
  for (const int days : {0, -1, 1}) {
    const std::optional<CalendarDate> day = DateAfter(first.date, days);
    std::optional<TransitTrack> track;
    if (day) track = TrackTransit(*day, options.conventions);
    if (track) return track;
  }
  return std::nullopt;
}

// 3. Each timing on the track's axis (r's rows' observed), or false with the
// stop of the first that lies off it.
bool PlaceOnTrack(const std::vector<Timing>& timings, const std::vector<Instant>& instants,
                  const TransitTrack& track, const TimingsOptions& options, TimingsReduction& r) {
  const Instant midnight = InstantAt(track.day, 0, options.conventions.deltaT).value_or(Instant{});
  for (std::size_t i = 0; i < timings.size(); ++i) {
    // The track's start and end count from the same 0 h, so the three can be compared directly; a
    // timing before that midnight is negative.
    const double seconds = SecondsAfter(instants[i], midnight);
    r.timings[i].observed = seconds;
    if (seconds < track.start || seconds > track.end) {
      // The message reads this row's clock before the assignment replaces r.
      r = Stopped(TimingsStop::OffTrack, timings[i].line,
                  OffTrack(timings[i], r.timings[i].clock, seconds, track));
      return false;
    }
  }
  return true;
}

// 4. The fit of the timings against each site's predicted contacts, and
// each row's prediction and residuals; false with the stop when the fit
// cannot be made.
bool FitOnTrack(const std::vector<Timing>& timings, const TransitTrack& track,
                const TimingsOptions& options, TimingsReduction& r) {
  const Numbering numbering = Number(timings);
  r.sites = numbering.sites.size();
  r.observers = numbering.observers;
  std::vector<TimedContact> timed(timings.size());
  for (std::size_t i = 0; i < timings.size(); ++i) {
    // The values follow the order of TimedContact's fields: site, observer, contact, time, sigma.
    timed[i] = {numbering.site[i], numbering.observer[i], timings[i].contact, r.timings[i].observed,
                r.timings[i].sigma};
  }
  Predictions predictions(track, numbering.sites);
  // The predictor refers to a local object, so it may be used only within this call. It passes on
  // an empty time as it is, which is how the fit learns that a site does not see a contact.
  const ContactPredictor predict = [&predictions](std::size_t site, ContactKind contact,
                                                  double factor) {
    return predictions.At(site, factor).times[static_cast<std::size_t>(contact)];
  };
  r.fit = ReduceTimings(timed, predict, options.fit);
  if (!r.fit.solved) {
    const std::size_t line = r.fit.problemTiming ? timings[*r.fit.problemTiming].line : 0;
    std::string problem = r.fit.problem;
    if (r.fit.problemTiming) {
      problem =
          "column contact: " + std::string(ContactName(timings[*r.fit.problemTiming].contact)) +
          ": " + problem;
    }
    r = Stopped(TimingsStop::Unsolved, line, std::move(problem));
    return false;
  }
  for (std::size_t i = 0; i < timings.size(); ++i) {
    ReducedTiming& row = r.timings[i];
    const ContactModel& model = r.fit.iau[i];
    row.predicted = model.time;
    // Positive when the contact was timed later than predicted.
    row.residual = row.observed - model.time;
    row.sensitivity = model.slope;
    // Factor 1 leaves the sites at their true scale, where the solar parallax is
    // SolarParallaxArcsec. Predictions computes the contacts here only if the fit has not already
    // asked for this factor.
    row.sunAltitude = predictions.At(numbering.site[i], 1)
                          .sunAltitude[static_cast<std::size_t>(timings[i].contact)];
    row.fit = r.fit.rows[i];
  }
  return true;
}

}  // namespace

TimingsReduction ReduceTimingLog(const std::vector<Timing>& timings,
                                 const TimingsOptions& options) {
  TimingsReduction r;
  if (timings.empty()) return Stopped(TimingsStop::NoTimings, 0, "the log has no timings");
  const std::optional<std::vector<Instant>> instants = UniversalInstants(timings, options, r);
  if (!instants) return r;
  // There is a first instant, since an empty log has returned above and each timing has yielded
  // one.
  const std::optional<TransitTrack> track = TransitOf(instants->front(), options);
  if (!track) {
    return Stopped(TimingsStop::NoTransit, timings.front().line,
                   "column time: no transit of Venus within a day of " + timings.front().time +
                       " (" + std::string(ClockName(r.timings.front().clock)) + "); " +
                       NearestTransitsText(instants->front().date));
  }
  r.day = track->day;
  r.geocentric = track->geocentric;
  if (!PlaceOnTrack(timings, *instants, *track, options, r)) return r;
  // The returned flag is not needed: r holds either the fit or the stop.
  FitOnTrack(timings, *track, options, r);
  return r;
}

// Checks in the order ReduceTimingLog does, sigma, years, then the track's span, with the same
// messages. The track is the caller's, so no transit is looked for, and an empty text means that
// the timing passes.
std::string TimingAgainstTrack(const Timing& t, const TransitTrack& track,
                               const TimingsOptions& options) {
  if (!t.sigma && !options.sigma) return NoSigma;
  const Clock clock = t.clock.value_or(options.clock);
  const std::optional<double> ut =
      UniversalSeconds(t.date, t.clockSeconds, clock, t.site.longitude);
  const std::optional<Instant> instant =
      ut ? InstantAt(t.date, *ut, options.conventions.deltaT) : std::nullopt;
  if (!instant) return OutOfYears(t);
  const Instant midnight = InstantAt(track.day, 0, options.conventions.deltaT).value_or(Instant{});
  const double seconds = SecondsAfter(*instant, midnight);
  if (seconds < track.start || seconds > track.end) return OffTrack(t, clock, seconds, track);
  return "";
}

}  // namespace quorvel::sky
