// plan: the observer's plan of a transit for one or more sites, in UT and
// local time (sky/plan/local_plan.hpp), as a table, CSV or JSON.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "sky/cli/places.hpp"
#include "sky/places/local_time.hpp"
#include "sky/plan/local_plan.hpp"
#include "sky/plan/safe_viewing.hpp"
#include "sky/writers/plan.hpp"
#include "sky/writers/text.hpp"

namespace quorvel::sky::cli {

// A local time as 2012-06-05 12:10:07 HST (to the second, as shown with it).
std::string LocalText(const LocalTime& local);
// Dates, local times and moments as JSON and CSV have them, the plan's
// JSON, shared with the server (sky/writers/).
using writers::CivilDateText;
using writers::LocalIsoText;
using writers::MomentInstants;
using writers::MomentKey;
using writers::PlanJson;

std::string PlanTable(const Plan& plan);
std::string PlanCsv(const Plan& plan);

}  // namespace quorvel::sky::cli
