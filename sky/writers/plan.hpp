// The observer's plan as JSON (what plan --json prints and the server's
// /api/plan returns), and the advice every plan ends with.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "sky/plan/local_plan.hpp"

namespace quorvel::sky::writers {

// Every site's moments, for the conventions' account of Delta T.
std::vector<Instant> MomentInstants(const Plan& plan);

// The plan (sky/writers/json.hpp) with its conventions.
nlohmann::ordered_json PlanJson(const Plan& plan);

// How to look at the Sun without harm, as the plan's table ends.
inline constexpr const char* SafeViewing =
    "Never look at the Sun with the naked eye, or through binoculars, a telescope or a camera\n"
    "without a proper solar filter over its front: use certified solar viewing glasses (ISO\n"
    "12312-2) or a filter made for the instrument, or project the Sun's image onto a card.\n";

}  // namespace quorvel::sky::writers
