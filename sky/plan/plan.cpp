// The observer's plan: the Sun and the limb at each contact, sunrise and
// sunset, the contacts' weight for the parallax, and two sites together.
#include "sky/plan/plan.hpp"

#include <algorithm>
#include <cmath>

#include "sky/core/search.hpp"

namespace quorvel::sky {

// Taking the epoch off the large whole part first leaves a small number, so the fraction keeps its
// digits when added. A whole part of 2440588.5 and a fraction of 0.25 give 1.25 days, 108000 s.
double UtSecondsOf(const Instant& instant) {
  // 2440587.5 is the Julian date of 1970-01-01 00:00.
  return ((instant.ut.whole - 2440587.5) + instant.ut.fraction) * SecondsPerDay;
}

SunDay SunRiseAndSet(const Site& site, const Instant& from, double hours, const EphemerisFit* fit) {
  const std::optional<DayNutation> nutation = NutationOn(from.date);
  SunDay day;
  if (!nutation) return day;
  // The fit costs about 50 instants and spares as many VSOP87 sums as the
  // samples below take (a day's 150 or so).
  std::optional<EphemerisFit> own;
  // `own` is declared outside this branch because the pointer taken to it must stay valid for the
  // samples below. If no fit can be made, `fit` stays null.
  if (fit == nullptr) {
    own = FitAround(from.date);
    if (own) fit = &*own;
  }
  const auto height = [&](double seconds) {
    const std::optional<Instant> at = Later(from, seconds / SecondsPerDay);
    return at ? SunViewAt(EphemerisAt(*at, *nutation, VenusRadius::Published, fit), site).altitude -
                    SunriseAltitude
              : -1.0;
  };
  // Ten minutes between samples: the Sun never rises and sets again within
  // them (near the poles it grazes the horizon, and a graze shorter than the
  // step may be missed, which changes a time by less than the step).
  const SignChanges c = SignChangesOver(height, hours * 3600, 600, 0.5);
  bool above = c.positiveAtStart;
  // The crossings alternate in direction, so one flag tells risings from settings. With the Sun
  // down at the start and crossings at 20000 and 60000 s, the first is the rise and the second the
  // set; with it up at the start, the set comes first.
  for (const double t : c.at) {
    const std::optional<Instant> at = Later(from, t / SecondsPerDay);
    if (at && !above && !day.rise) day.rise = at;
    if (at && above && !day.set) day.set = at;
    above = !above;
  }
  if (c.at.empty()) {
    day.upAllDay = c.positiveAtStart;
    day.downAllDay = !c.positiveAtStart;
  }
  return day;
}

std::optional<SitePlan> PlanFor(CalendarDate date, const Site& site, double minAltitude,
                                const Conventions& conventions) {
  ContactsRequest request;
  request.conventions = conventions;
  // Must run before the site is put into the request: without one it gives the times at the
  // Earth's centre, against which the local times are compared.
  const std::optional<Contacts> centre = PredictContacts(date, request);
  request.site = site;
  const std::optional<Contacts> local = PredictContacts(date, request);
  if (!local || !centre) return std::nullopt;
  SitePlan plan;
  plan.site = site;
  plan.contacts = *local;
  plan.minAltitude = minAltitude;
  // The order must be that of Moment, since the index is cast to it and also picks the
  // uncertainty.
  const std::array<std::optional<Instant>, MomentCount> here = {
      local->contact1, local->contact2, local->greatest, local->contact3, local->contact4};
  const std::array<std::optional<Instant>, MomentCount> there = {
      centre->contact1, centre->contact2, centre->greatest, centre->contact3, centre->contact4};
  for (std::size_t i = 0; i < MomentCount; ++i) {
    // A missing moment is skipped, so an entry's place in `moments` need not match its Moment;
    // read the `moment` field instead.
    if (!here[i]) continue;
    MomentView m;
    m.moment = static_cast<Moment>(i);
    m.instant = *here[i];
    m.sun = SunViewAt(EphemerisAt(m.instant), site);
    m.visible = m.sun.altitude > minAltitude;
    m.uncertainty = local->uncertainty[i];
    // Negative when the site sees the moment before the Earth's centre does. A delay of 400 s
    // gives about 45.5 s per arcsecond. With no counterpart at the centre the value stays zero.
    if (there[i]) m.secondsPerArcsec = SecondsBetween(*there[i], m.instant) / SolarParallaxArcsec;
    plan.moments.push_back(m);
  }
  return plan;
}

SunSamples SampleSun(const std::vector<const SitePlan*>& plans) {
  SunSamples samples;
  if (plans.empty()) return samples;
  Instant start = *plans.front()->contacts.contact1;
  Instant end = *plans.front()->contacts.contact4;
  for (const SitePlan* plan : plans) {
    if (SecondsBetween(start, *plan->contacts.contact1) < 0) start = *plan->contacts.contact1;
    if (SecondsBetween(end, *plan->contacts.contact4) > 0) end = *plan->contacts.contact4;
  }
  samples.start = start;
  samples.length = SecondsBetween(start, end);
  const std::optional<DayNutation> nutation = NutationOn(start.date);
  if (!nutation || !(samples.length > 0)) return samples;
  if (std::optional<EphemerisFit> fit = FitAround(start.date)) {
    samples.fit = std::make_shared<const EphemerisFit>(*fit);
  }
  // std::min puts the last sample exactly on the end: a length of 1000 s is sampled at 0, 300,
  // 600, 900 and 1000 s, and one of 900 s at 0, 300, 600 and 900 s with no repeat.
  for (double t = 0;; t += SunSampleStep) {
    const std::optional<Instant> at = Later(start, std::min(t, samples.length) / SecondsPerDay);
    // SunUp takes the last sample for the end of the stretch, so a partly filled list would
    // mislead it and is emptied.
    if (!at) {
      samples.sample.clear();
      return samples;
    }
    samples.sample.push_back(
        EphemerisAt(*at, *nutation, VenusRadius::Published, samples.fit.get()));
    if (t >= samples.length) break;
  }
  return samples;
}

Spans SunUp(const SitePlan& plan, const SunSamples& samples) {
  Spans spans;
  if (samples.sample.empty()) return spans;
  const DayNutation& nutation = samples.sample.front().nutation;
  const std::size_t last = samples.sample.size() - 1;
  // The samples where SignChangesOver steps (multiples of the step, and the
  // end); the ephemeris anew only between them, where a crossing is refined.
  const auto up = [&](double seconds) {
    const double k = seconds / SunSampleStep;
    const Ephemeris* e = nullptr;
    // Tested before the grid because the last sample need not lie on a multiple of the step. For
    // 1000 s its index is 4, which the grid would put at 1200 s.
    if (seconds >= samples.length) {
      e = &samples.sample[last];
    } else if (k == std::floor(k) && static_cast<std::size_t>(k) < last) {
      e = &samples.sample[static_cast<std::size_t>(k)];
    }
    if (e != nullptr) return SunViewAt(*e, plan.site).altitude - plan.minAltitude;
    const std::optional<Instant> at = Later(samples.start, seconds / SecondsPerDay);
    return at ? SunViewAt(EphemerisAt(*at, nutation, VenusRadius::Published, samples.fit.get()),
                          plan.site)
                        .altitude -
                    plan.minAltitude
              : -1.0;
  };
  const SignChanges c = SignChangesOver(up, samples.length, SunSampleStep, 0.5);
  std::vector<double> edges;
  // Adding the ends where the Sun is up makes the edges pair off as start and end. Up at the
  // start, crossings at 5000 and 20000 s and a length of 24000 s give 0 to 5000 and 20000 to 24000
  // s.
  if (c.positiveAtStart) edges.push_back(0);
  edges.insert(edges.end(), c.at.begin(), c.at.end());
  if (c.positiveAtEnd) edges.push_back(samples.length);
  for (std::size_t i = 0; i + 1 < edges.size(); i += 2) spans.emplace_back(edges[i], edges[i + 1]);
  return spans;
}

std::vector<Stretch> BothSee(const SitePlan& a, const Spans& aUp, const SitePlan& b,
                             const Spans& bUp, const SunSamples& samples) {
  std::vector<Stretch> stretches;
  // Venus on both discs: from the later contact I to the earlier IV.
  const double from = std::max(SecondsBetween(samples.start, *a.contacts.contact1),
                               SecondsBetween(samples.start, *b.contacts.contact1));
  const double to = std::min(SecondsBetween(samples.start, *a.contacts.contact4),
                             SecondsBetween(samples.start, *b.contacts.contact4));
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < aUp.size() && j < bUp.size()) {
    const double start = std::max({aUp[i].first, bUp[j].first, from});
    const double end = std::min({aUp[i].second, bUp[j].second, to});
    if (end > start) {
      const std::optional<Instant> s = Later(samples.start, start / SecondsPerDay);
      const std::optional<Instant> e = Later(samples.start, end / SecondsPerDay);
      if (s && e) stretches.push_back({*s, *e});
    }
    // Both lists run in time order, so the span that ends first can meet nothing further and is
    // passed. Spans 0 to 5000 and 20000 to 24000 s against 3000 to 21000 s give 3000 to 5000 and
    // 20000 to 21000 s, before the contacts' limits are applied.
    if (aUp[i].second < bUp[j].second) {
      ++i;
    } else {
      ++j;
    }
  }
  return stretches;
}

std::vector<Stretch> BothSee(const SitePlan& a, const SitePlan& b) {
  const SunSamples samples = SampleSun({&a, &b});
  return BothSee(a, SunUp(a, samples), b, SunUp(b, samples), samples);
}

}  // namespace quorvel::sky
