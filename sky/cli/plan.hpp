// plan: the observer's plan of a transit for one or more sites, in UT and
// local time (sky/plan/local_plan.hpp), as a table, CSV or JSON.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "sky/cli/places.hpp"
#include "sky/places/local_time.hpp"
#include "sky/plan/local_plan.hpp"
#include "sky/plan/safe_viewing.hpp"

namespace quorvel::sky::cli {

// A local time as 2012-06-05 12:10:07 HST (to the second, as shown with it).
std::string LocalText(const LocalTime& local);
// The same as 2012-06-05T12:10:07, as CSV and JSON have it.
std::string LocalIsoText(const LocalTime& local);
// A day as 2012-06-05.
std::string CivilDateText(const CivilDate& date);
// A moment as CSV and JSON name it: I, II, greatest, III, IV.
const char* MomentKey(Moment moment);

std::string PlanTable(const Plan& plan);
std::string PlanCsv(const Plan& plan);
nlohmann::ordered_json PlanJson(const Plan& plan);

}  // namespace quorvel::sky::cli
