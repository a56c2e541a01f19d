// plan: the observer's plan of a transit for one or more sites, in UT and
// local time, as a table, CSV or JSON.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "sky/cli/places.hpp"
#include "sky/local_time.hpp"
#include "sky/plan.hpp"

namespace quorvel::sky::cli {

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
  SunDay sun;
  std::optional<LocalTime> rise;  // local times of the events, with a zone
  std::optional<LocalTime> set;
};

struct SitePlanText {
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
  double minAltitude = 0;
  Conventions conventions;  // the radii and Delta T of every moment
  std::vector<SitePlanText> sites;
  std::vector<PairStretches> pairs;  // every pair of sites, when there are several
};

// The plan of the transit touching the UT date for each site, with local
// times in `zone` when given, else in each named site's own zone (none for
// coordinates), with the conventions given (Delta T given makes every UT
// UT1). Nothing when no transit touches the date.
std::optional<Plan> MakePlan(CalendarDate date, const std::vector<GivenSite>& sites,
                             const std::optional<TimeZone>& zone, double minAltitude,
                             const Conventions& conventions = {});

// A local time as 2012-06-05 12:10:07 HST (to the second, as shown with it).
std::string LocalText(const LocalTime& local);

std::string PlanTable(const Plan& plan);
std::string PlanCsv(const Plan& plan);
nlohmann::ordered_json PlanJson(const Plan& plan);

// How to look at the Sun without harm, as the plan's table ends.
inline constexpr const char* SafeViewing =
    "Never look at the Sun with the naked eye, or through binoculars, a telescope or a camera\n"
    "without a proper solar filter over its front: use certified solar viewing glasses (ISO\n"
    "12312-2) or a filter made for the instrument, or project the Sun's image onto a card.\n";

}  // namespace quorvel::sky::cli
