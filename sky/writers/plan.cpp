/*
 * Gathers the instants of a plan's moments, site by site, and joins the conventions they rest on
 * to the plan's JSON.
 */
#include "sky/writers/plan.hpp"

#include <nlohmann/json.hpp>

#include "sky/writers/conventions.hpp"
#include "sky/writers/json.hpp"

namespace quorvel::sky::writers {

std::vector<Instant> MomentInstants(const Plan& plan) {
  std::vector<Instant> instants;
  for (const LocalSitePlan& s : plan.sites) {
    for (const PlanMoment& m : s.moments) instants.push_back(m.view.instant);
  }
  return instants;
}

nlohmann::ordered_json PlanJson(const Plan& plan) {
  nlohmann::ordered_json json = plan;
  // Added after the conversion, so this key comes last in the ordered object.
  json["conventions"] = ConventionsJson(plan.conventions, MomentInstants(plan));
  return json;
}

}  // namespace quorvel::sky::writers
