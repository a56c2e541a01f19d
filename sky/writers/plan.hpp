// The observer's plan as JSON (what plan --json prints and the server's
// /api/plan returns; the advice it ends with: sky/plan/safe_viewing.hpp).
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "sky/plan/local_plan.hpp"

namespace quorvel::sky::writers {

// Every site's moments, for the conventions' account of Delta T.
std::vector<Instant> MomentInstants(const Plan& plan);

// The plan (sky/writers/json.hpp) with its conventions.
nlohmann::ordered_json PlanJson(const Plan& plan);

}  // namespace quorvel::sky::writers
