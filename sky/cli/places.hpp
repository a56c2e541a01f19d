// `sites`, the list of known places; and sites as users give them
// (sky/writers/sites.hpp).
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sky/core/ephemeris.hpp"
#include "sky/places/gazetteer.hpp"
#include "sky/places/places.hpp"
#include "sky/writers/sites.hpp"
#include "sky/writers/text.hpp"

namespace quorvel::sky::cli {

// The sites' text and lookup, shared with the server (sky/writers/).
using writers::CoordinatesText;
using writers::GazetteerProblem;
using writers::GivenSiteText;
using writers::LookUpSite;
using writers::SiteLabel;
using writers::SitesContaining;
using writers::TheGazetteer;

// sites: the places whose name or zone contains the text, as an aligned
// table (name, latitude, longitude, zone, source) or JSON.
std::string SitesTable(const std::vector<NamedPlace>& places);
nlohmann::ordered_json SitesJson(const std::vector<NamedPlace>& places);

}  // namespace quorvel::sky::cli
