// The observer's plan of a transit for one or more sites in local time: each
// site's plan (sky/plan/plan.hpp) with its moments and the Sun's rising and
// setting on their days in the site's time zone (sky/places/local_time.hpp), and,
// for several sites, when each pair sees Venus on the disc together.
//
// Pure once the zones are open: opening one reads the system's time-zone
// database, so the caller does it (OpenTimeZone) and hands the zones in.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "sky/core/conventions.hpp"
#include "sky/core/time.hpp"
#include "sky/places/calendar.hpp"
#include "sky/places/local_time.hpp"
#include "sky/places/places.hpp"
#include "sky/plan/plan.hpp"

namespace quorvel::sky {

// One moment of a site's plan with its local time.
struct PlanMoment {
  MomentView view;
  std::optional<LocalTime> local;       // none without a time zone
  std::optional<CivilDate> julianDate;  // the local date in the Julian calendar, where the
                                        // place still kept it
};

// The Sun's rising and setting on one local (or, without a zone, UT) day.
struct PlanDay {
  CivilDate date;
  std::optional<CivilDate> julianDate;  // the date in the Julian calendar, where the place
                                        // still kept it
  SunDay sun;
  std::optional<LocalTime> rise;  // local times of the events, with a zone
  std::optional<LocalTime> set;
};

// A site to plan for, and the zone of its local times (none: UT only).
struct PlanSite {
  GivenSite given;
  std::optional<TimeZone> zone;
};

// One site's plan: its moments, and the days they fall on in the site's
// zone (UT days without one), in order.
struct LocalSitePlan {
  GivenSite given;
  SitePlan plan;
  std::optional<TimeZone> zone;
  std::vector<PlanMoment> moments;
  std::vector<PlanDay> days;
};

struct PairStretches {
  std::size_t first = 0;  // indices into the plan's sites
  std::size_t second = 0;
  std::vector<Stretch> stretches;
};

struct Plan {
  CalendarDate date;
  double minAltitude = 0;   // degrees, no refraction: the threshold of a visible moment
  Conventions conventions;  // the radii and Delta T of every moment
  std::vector<LocalSitePlan> sites;
  std::vector<PairStretches> pairs;  // every pair of sites, when there are several
};

// The plan of the transit touching the UT date for each site in order, a
// moment visible with the Sun's centre above minAltitude (degrees), with the
// conventions given (Delta T given makes every UT UT1). Local times are
// rounded to the second as the UT instants are shown; in a zone's era of
// local mean time, the mean time of the site's own longitude; a moment
// before the place's switch to the Gregorian calendar has its Julian date
// too. Nothing when no transit touches the date.
std::optional<Plan> MakePlan(CalendarDate date, const std::vector<PlanSite>& sites,
                             double minAltitude, const Conventions& conventions = {});

// UT seconds since 1970 (UtSecondsOf) rounded to the second, as every
// instant of the plan is shown and as its local times are taken.
double ShownSeconds(const Instant& instant);

}  // namespace quorvel::sky
