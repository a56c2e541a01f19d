// What the results rest on, for every output to say: the ephemeris, the
// radii, and TT - UT1 with where it comes from and the scale of the times,
// over the instants of the run (its range when it changes among them).
// Tables end with these lines, CSV has them as # comments, JSON carries the
// object. Pure: each returns text or JSON.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "sky/core/conventions.hpp"
#include "sky/core/time.hpp"

namespace quorvel::sky::writers {

// The lines, and the object.
std::string ConventionsText(const Conventions& conventions, const std::vector<Instant>& instants);
nlohmann::ordered_json ConventionsJson(const Conventions& conventions,
                                       const std::vector<Instant>& instants);

// The same without Venus's radius, for results that do not depend on it.
std::string TimesText(const Conventions& conventions, const std::vector<Instant>& instants);
nlohmann::ordered_json TimesJson(const Conventions& conventions,
                                 const std::vector<Instant>& instants);

// The instants' time scales in the order met: "UTC", "UTC and UT1".
std::string TimeScalesText(const std::vector<Instant>& instants);

}  // namespace quorvel::sky::writers
