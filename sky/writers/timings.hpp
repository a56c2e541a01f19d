// A reduction of contact timings as JSON (what timings --json prints and the
// server's /api/campaigns/ID/result returns), and the words and figures its
// other outputs share with it.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "sky/timings/timings_reduce.hpp"

namespace quorvel::sky::writers {

// "used", "rejected" or "unpaired".
std::string UseName(TimingUse use);

// The Sun's flag of a timing, with the threshold every command uses
// (sky/events/caveats.hpp); empty for none.
std::string Warning(const ReducedTiming& timing);

// The predicted contacts' instants, for the conventions' account of Delta T.
std::vector<Instant> PredictedInstants(const TimingsReduction& r, const TimingsOptions& options);

// The model's floor on the parallax (arcseconds) where the predictions rest
// on VSOP87 (a bias shared by every timing, apart from the fit's random
// sigma); none where DE405 gives them all.
std::optional<double> ModelFloor(const TimingsReduction& r, const TimingsOptions& options);

// The JSON of a reduction that succeeded.
nlohmann::ordered_json TimingsObject(const TimingsReduction& r, const TimingsOptions& options);
// Its text (MendedJsonText), indented by 2, ending with a newline.
std::string TimingsJson(const TimingsReduction& r, const TimingsOptions& options);

}  // namespace quorvel::sky::writers
