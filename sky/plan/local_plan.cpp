#include "sky/plan/local_plan.hpp"

#include <erfam.h>

#include <cmath>

#include "sky/core/constants.hpp"
#include "sky/events/solar_time.hpp"

namespace quorvel::sky {

namespace {

// The date in the Julian calendar, where the place still kept it.
std::optional<CivilDate> JulianDateFor(const GivenSite& site, const CivilDate& date) {
  if (!site.gregorianFrom || !Before(date, *site.gregorianFrom)) return std::nullopt;
  return JulianFromGregorian(date);
}

// The local time of an instant in the zone: for local apparent time with the
// equation of time of the instant itself.
LocalTime LocalAt(const TimeZone& zone, const Instant& instant, double longitude) {
  return LocalTimeAt(zone, ShownSeconds(instant), longitude,
                     zone.apparent ? EquationOfTime(instant) : 0);
}

// The site's plan with its local times and the days its moments fall on.
LocalSitePlan LocalPlanOf(const PlanSite& site, const SitePlan& sitePlan,
                          const Conventions& conventions, const EphemerisFit* fit) {
  LocalSitePlan s;
  s.given = site.given;
  s.plan = sitePlan;
  s.zone = site.zone;
  const double longitude = site.given.site.longitude / ERFA_DD2R;
  for (const MomentView& view : s.plan.moments) {
    PlanMoment m;
    m.view = view;
    if (s.zone) {
      m.local = LocalAt(*s.zone, view.instant, longitude);
      m.julianDate = JulianDateFor(site.given, m.local->date);
    }
    s.moments.push_back(m);
  }
  // The days the moments fall on, local where there is a zone.
  for (const PlanMoment& m : s.moments) {
    const CivilDate day = m.local ? m.local->date
                                  : CivilDate{m.view.instant.date.year, m.view.instant.date.month,
                                              m.view.instant.date.day};
    if (!s.days.empty() && !Before(s.days.back().date, day)) continue;
    const long offset = m.local ? m.local->offset : 0;
    const double midnight =
        static_cast<double>(DaysFromGregorian(day)) * SecondsPerDay - static_cast<double>(offset);
    const double days = std::floor(midnight / SecondsPerDay);
    const CivilDate utDay = GregorianFromDays(static_cast<long>(days));
    const std::optional<Instant> from = InstantAt(
        {utDay.year, utDay.month, utDay.day}, midnight - days * SecondsPerDay, conventions.deltaT);
    if (!from) continue;
    PlanDay planDay;
    planDay.date = day;
    planDay.julianDate = JulianDateFor(site.given, day);
    planDay.sun = SunRiseAndSet(site.given.site, *from, 24, fit);
    if (s.zone && planDay.sun.rise) {
      planDay.rise = LocalAt(*s.zone, *planDay.sun.rise, longitude);
    }
    if (s.zone && planDay.sun.set) {
      planDay.set = LocalAt(*s.zone, *planDay.sun.set, longitude);
    }
    s.days.push_back(planDay);
  }
  return s;
}

}  // namespace

double ShownSeconds(const Instant& instant) {
  return std::round(UtSecondsOf(instant));
}

std::optional<Plan> MakePlan(CalendarDate date, const std::vector<PlanSite>& sites,
                             double minAltitude, const Conventions& conventions) {
  Plan plan;
  plan.date = date;
  plan.minAltitude = minAltitude;
  plan.conventions = conventions;
  // One fit of the positions for every site's sunrises and sunsets.
  const std::optional<EphemerisFit> fit = FitAround(date);
  for (const PlanSite& site : sites) {
    const std::optional<SitePlan> sitePlan =
        PlanFor(date, site.given.site, minAltitude, conventions);
    if (!sitePlan) return std::nullopt;
    plan.sites.push_back(LocalPlanOf(site, *sitePlan, conventions, fit ? &*fit : nullptr));
  }
  if (plan.sites.size() < 2) return plan;
  // The transit sampled once for all the sites, each site's Sun once: the
  // pairs only meet the sites' stretches.
  std::vector<const SitePlan*> plans;
  plans.reserve(plan.sites.size());
  for (const LocalSitePlan& s : plan.sites) plans.push_back(&s.plan);
  const SunSamples samples = SampleSun(plans);
  std::vector<Spans> up;
  up.reserve(plans.size());
  for (const SitePlan* p : plans) up.push_back(SunUp(*p, samples));
  for (std::size_t i = 0; i < plans.size(); ++i) {
    for (std::size_t j = i + 1; j < plans.size(); ++j) {
      plan.pairs.push_back({i, j, BothSee(*plans[i], up[i], *plans[j], up[j], samples)});
    }
  }
  return plan;
}

}  // namespace quorvel::sky
