/*
 * Writes a reduction of contact timings as JSON. TimingsObject copies the fit's figures, then
 * walks the timings once, gathering the lines of the rejected and unpaired ones and a TimingRow
 * for each, which to_json turns into an object. PredictedInstants serves both ModelFloor and the
 * conventions, so the two judge the same set of instants. The JSON type keeps insertion order, so
 * the order of the assignments is the order of the keys in the output.
 */
#include "sky/writers/timings.hpp"

#include <nlohmann/json.hpp>

#include "sky/core/constants.hpp"
#include "sky/core/planets.hpp"
#include "sky/events/caveats.hpp"
#include "sky/text/time_text.hpp"
#include "sky/writers/conventions.hpp"
#include "sky/writers/json.hpp"

namespace quorvel::sky::writers {

namespace {

// One timing as JSON has it: the reduction's row, with the transit's day
// and the Delta T given (if any) for its UT instants.
struct TimingRow {
  // Borrowed from the reduction's timings, which must outlive the conversion to JSON.
  const ReducedTiming* row;
  CalendarDate day;
  std::optional<double> deltaT;
};

// line, observer, contact, clock, time (as logged), observedUt and
// predictedUt, residualSeconds, sensitivitySecondsPerArcsec, sigmaSeconds,
// fittedResidualSeconds, normalisedResidual (null when not fitted), used,
// use, sunAltitudeDegrees, warning (null for none).
void to_json(nlohmann::ordered_json& json, const TimingRow& timing) {
  const ReducedTiming& row = *timing.row;
  json["line"] = row.timing->line;
  json["observer"] = row.timing->observer;
  json["contact"] = std::string(ContactName(row.timing->contact));
  json["clock"] = std::string(ClockName(row.clock));
  json["time"] = row.timing->time;
  json["observedUt"] = IsoTenths(timing.day, row.observed, timing.deltaT);
  json["predictedUt"] = IsoTenths(timing.day, row.predicted, timing.deltaT);
  json["residualSeconds"] = row.residual;
  json["sensitivitySecondsPerArcsec"] = row.sensitivity;
  json["sigmaSeconds"] = row.sigma;
  json["fittedResidualSeconds"] = row.fit.fitted;
  // The value is wrapped so that both branches are JSON and nullptr becomes null. The test is for
  // presence, so a fitted value of 0 is still written as 0.
  json["normalisedResidual"] =
      row.fit.normalised ? nlohmann::ordered_json(*row.fit.normalised) : nullptr;
  json["used"] = row.fit.use == TimingUse::Used;
  json["use"] = UseName(row.fit.use);
  json["sunAltitudeDegrees"] = row.sunAltitude;
  const std::string warning = Warning(row);
  // Without the wrapping, nullptr would be converted to a std::string rather than to JSON null.
  json["warning"] = warning.empty() ? nullptr : nlohmann::ordered_json(warning);
}

}  // namespace

std::string UseName(TimingUse use) {
  switch (use) {
    case TimingUse::Used: return "used";
    case TimingUse::Rejected: return "rejected";
    case TimingUse::Unpaired: return "unpaired";
  }
  return "";
}

std::string Warning(const ReducedTiming& t) {
  return SunHeightWarning(SunHeightOf(t.sunAltitude));
}

// The predicted contacts' instants, for the conventions' account of Delta T.
std::vector<Instant> PredictedInstants(const TimingsReduction& r, const TimingsOptions& options) {
  std::vector<Instant> instants;
  for (const ReducedTiming& row : r.timings) {
    const std::optional<Instant> at = InstantAt(r.day, row.predicted, options.conventions.deltaT);
    // A contact without an instant is skipped, so the result can be shorter than the timings and
    // its positions need not match theirs.
    if (at) instants.push_back(*at);
  }
  return instants;
}

std::optional<double> ModelFloor(const TimingsReduction& r, const TimingsOptions& options) {
  for (const Instant& at : PredictedInstants(r, options)) {
    // One instant served by VSOP87 is enough for the floor to apply; with no instants at all there
    // is none.
    if (Vsop87Serves(options.conventions.theory, at.tt.whole, at.tt.fraction)) {
      return Vsop87ParallaxFloorArcsec;
    }
  }
  return std::nullopt;
}

nlohmann::ordered_json TimingsObject(const TimingsReduction& r, const TimingsOptions& options) {
  const TimingFit& fit = r.fit;
  nlohmann::ordered_json j;
  j["transit"] = DateText(r.day);
  j["method"] = options.fit.method == TimingMethod::Halley ? "halley" : "delisle";
  j["parallaxArcsec"] = fit.parallax;
  // The shorter key carries the scaled sigma, the one a reader takes first; the unscaled one
  // follows under its own key, and sigmaScaled goes with the pair.
  j["parallaxSigmaArcsec"] = fit.parallaxSigmaScaled;
  j["parallaxSigmaFromTimingsArcsec"] = fit.parallaxSigma;
  j["sigmaScaled"] = fit.sigmaScaled;
  const std::optional<double> floor = ModelFloor(r, options);
  j["modelFloorArcsec"] = floor ? nlohmann::ordered_json(*floor) : nullptr;
  j["auKm"] = fit.auKm;
  j["auSigmaKm"] = fit.auSigmaKm;
  j["auEarthRadii"] = fit.auEarthRadii;
  j["auSigmaEarthRadii"] = fit.auSigmaEarthRadii;
  j["chi2"] = fit.chi2;
  j["dof"] = fit.dof;
  j["chi2PerDof"] = fit.chi2PerDof ? nlohmann::ordered_json(*fit.chi2PerDof) : nullptr;
  j["rejectionScale"] = fit.scale;
  j["keepAll"] = options.fit.keepAll;
  j["contactOffsets"] = fit.offsets;
  j["timings"] = r.timings.size();
  j["observers"] = r.observers;
  j["sites"] = r.sites;
  j["used"] = fit.used;
  // Made arrays from the start, so that with nothing rejected or unpaired they are written as []
  // and not as null.
  nlohmann::ordered_json rejected = nlohmann::ordered_json::array();
  nlohmann::ordered_json unpaired = nlohmann::ordered_json::array();
  std::vector<TimingRow> rows;
  rows.reserve(r.timings.size());
  for (const ReducedTiming& row : r.timings) {
    if (row.fit.use == TimingUse::Rejected) rejected.push_back(row.timing->line);
    if (row.fit.use == TimingUse::Unpaired) unpaired.push_back(row.timing->line);
    // The loop variable is a reference into r.timings, so its address stays good after the loop,
    // until rows is converted below.
    rows.push_back({&row, r.day, options.conventions.deltaT});
  }
  j["rejected"] = rejected;
  j["unpaired"] = unpaired;
  j["rows"] = rows;
  j["conventions"] = ConventionsJson(options.conventions, PredictedInstants(r, options));
  return j;
}

std::string TimingsJson(const TimingsReduction& r, const TimingsOptions& options) {
  return MendedJsonText(TimingsObject(r, options), 2) + "\n";
}

}  // namespace quorvel::sky::writers
