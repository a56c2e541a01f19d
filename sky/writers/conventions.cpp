/*
 * Turns a run's conventions and instants into a closing account, either as lines of text or as a
 * JSON object. The public functions for conventions and for times share one text builder and one
 * JSON builder, and a flag tells these whether Venus's radius is to be named. Both builders draw
 * on the same two reductions of the instants, the spread of Delta T and the share of DE405, so the
 * text and the JSON agree. Nothing is kept between calls.
 */
#include "sky/writers/conventions.hpp"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "sky/core/planets.hpp"
#include "sky/text/format.hpp"
#include "sky/writers/text.hpp"

namespace quorvel::sky::writers {

namespace {

std::string DeltaTOriginName(DeltaTOrigin origin) {
  switch (origin) {
    case DeltaTOrigin::Observed: return "observed (IERS EOP C04)";
    case DeltaTOrigin::Blend: return "from the last observed value eased into Espenak-Meeus";
    case DeltaTOrigin::Model: return "Espenak-Meeus polynomial";
    case DeltaTOrigin::Given: return "given";
  }
  // Reached only by a value outside the enumerators, since each case above returns.
  return "given";
}

// The short keys for JSON are kept apart from the wording for tables, so that rewording a line of
// text leaves the JSON values as they were.
std::string DeltaTOriginKey(DeltaTOrigin origin) {
  switch (origin) {
    case DeltaTOrigin::Observed: return "observed";
    case DeltaTOrigin::Blend: return "blend";
    case DeltaTOrigin::Model: return "model";
    case DeltaTOrigin::Given: return "given";
  }
  return "given";
}

// What the instants have: the range of Delta T, its origins and the time
// scales, in the order met.
struct Spread {
  // Both ends stay 0 when there are no instants.
  double low = 0;
  double high = 0;
  std::vector<DeltaTOrigin> origins;
  std::vector<TimeScale> scales;
};

Spread SpreadOf(const std::vector<Instant>& instants) {
  Spread spread;
  for (std::size_t i = 0; i < instants.size(); ++i) {
    const Instant& at = instants[i];
    // The first instant sets both ends. Starting from the defaults instead, Delta T of 64 and 69 s
    // would give 0 to 69, not 64 to 69.
    spread.low = i == 0 ? at.deltaT : std::min(spread.low, at.deltaT);
    spread.high = i == 0 ? at.deltaT : std::max(spread.high, at.deltaT);
    // Searching the list before adding keeps one entry per origin in the order met; a sorted set
    // would lose that order.
    if (std::find(spread.origins.begin(), spread.origins.end(), at.source) ==
        spread.origins.end()) {
      spread.origins.push_back(at.source);
    }
    if (std::find(spread.scales.begin(), spread.scales.end(), at.scale) == spread.scales.end()) {
      spread.scales.push_back(at.scale);
    }
  }
  return spread;
}

template <typename Item, typename Name>
std::string Joined(const std::vector<Item>& items, Name name) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The separator before the last item differs: three items give "a, b and c", two give "a and
    // b", and one stands alone.
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += name(items[i]);
  }
  return text;
}

// How much of the instants' positions DE405 gave: none, some (the ease at its
// span's ends, or instants on both sides) or all.
enum class Jpl { None, Some, All };

Jpl JplOf(EphemerisTheory theory, const std::vector<Instant>& instants) {
  // Both start true and an instant can only clear them. Shares of 0 and 1 among two instants clear
  // both, which gives Some, and so does a single share of 0.4.
  bool none = true;
  bool all = true;
  for (const Instant& at : instants) {
    const double share = De405Share(theory, at.tt.whole, at.tt.fraction);
    none = none && share <= 0;
    all = all && share >= 1;
  }
  // With no instants both are still true; None is tested first, so an empty run names VSOP87.
  return none ? Jpl::None : all ? Jpl::All : Jpl::Some;
}

std::string EphemerisLine(Jpl jpl) {
  switch (jpl) {
    case Jpl::All:
      return "Ephemeris: JPL DE405 for Venus and the Earth-Moon barycentre, ERFA (IAU "
             "2006/2000A, eraMoon98) for the rest\n";
    case Jpl::Some:
      return "Ephemeris: JPL DE405 over 1960-2060, eased into VSOP87 at its ends, for Venus and "
             "the Earth, ERFA (IAU 2006/2000A) for the rest\n";
    // None leaves the switch for the return below it, which also serves a value outside the
    // enumerators.
    case Jpl::None: break;
  }
  return "Ephemeris: VSOP87 for Venus and the Earth, ERFA (IAU 2006/2000A) for the rest\n";
}

std::string EphemerisKey(Jpl jpl) {
  switch (jpl) {
    case Jpl::All: return "DE405, ERFA";
    case Jpl::Some: return "DE405 and VSOP87, ERFA";
    case Jpl::None: break;
  }
  return "VSOP87, ERFA";
}

std::string VenusRadiusText(VenusRadius radius) {
  return radius == VenusRadius::Published
             ? Format("Venus %.2f\" at 1 au (the published predictions')", VenusRadiusAt1Au)
             : Format("Venus %.1f km (its body)", VenusBodyRadiusKm);
}

std::string ConventionLines(const Conventions& conventions, const std::vector<Instant>& instants,
                            bool venus) {
  std::string text = EphemerisLine(JplOf(conventions.theory, instants));
  text += Format("Radii: the Sun %.2f\" at 1 au", SunRadiusAt1Au) +
          (venus ? ", " + VenusRadiusText(conventions.venusRadius) : std::string()) + "\n";
  // Without instants there is no Delta T or time scale to tell, so the text ends after the
  // ephemeris and the radii.
  if (instants.empty()) return text;
  const Spread spread = SpreadOf(instants);
  // The limit is half of the last printed digit: 69.181 to 69.184 s is written as 69.18 alone,
  // 69.18 to 69.25 s as a range.
  text += spread.high - spread.low < 0.005
              ? Format("Delta T = TT - UT1 = %.2f s, ", spread.low)
              : Format("Delta T = TT - UT1 = %.2f to %.2f s, ", spread.low, spread.high);
  text += Joined(spread.origins, DeltaTOriginName) + "; times " +
          Joined(spread.scales, TimeScaleName) + "\n";
  return text;
}

nlohmann::ordered_json ConventionsObject(const Conventions& conventions,
                                         const std::vector<Instant>& instants, bool venus) {
  nlohmann::ordered_json json = {{"ephemeris", EphemerisKey(JplOf(conventions.theory, instants))},
                                 {"sunRadiusAt1AuArcsec", SunRadiusAt1Au}};
  // The two radii have different units, arcseconds at 1 au or kilometres, so each has its own key
  // and a reader must look at venusRadius first.
  if (venus && conventions.venusRadius == VenusRadius::Published) {
    json["venusRadius"] = "published";
    json["venusRadiusAt1AuArcsec"] = VenusRadiusAt1Au;
  } else if (venus) {
    json["venusRadius"] = "body";
    json["venusRadiusKm"] = VenusBodyRadiusKm;
  }
  // Unlike the text, the object keeps these keys when there are no instants: both ends are 0 and
  // both arrays empty.
  const Spread spread = SpreadOf(instants);
  json["deltaTMin"] = spread.low;
  json["deltaTMax"] = spread.high;
  // Made an array explicitly: a default value is null, and would be written as null if nothing
  // were pushed.
  nlohmann::ordered_json origins = nlohmann::ordered_json::array();
  for (const DeltaTOrigin o : spread.origins) origins.push_back(DeltaTOriginKey(o));
  json["deltaTSources"] = origins;
  nlohmann::ordered_json scales = nlohmann::ordered_json::array();
  for (const TimeScale t : spread.scales) scales.push_back(TimeScaleName(t));
  json["timeScales"] = scales;
  return json;
}

}  // namespace

std::string ConventionsText(const Conventions& conventions, const std::vector<Instant>& instants) {
  return ConventionLines(conventions, instants, true);
}

nlohmann::ordered_json ConventionsJson(const Conventions& conventions,
                                       const std::vector<Instant>& instants) {
  return ConventionsObject(conventions, instants, true);
}

std::string TimesText(const Conventions& conventions, const std::vector<Instant>& instants) {
  return ConventionLines(conventions, instants, false);
}

nlohmann::ordered_json TimesJson(const Conventions& conventions,
                                 const std::vector<Instant>& instants) {
  return ConventionsObject(conventions, instants, false);
}

std::string TimeScalesText(const std::vector<Instant>& instants) {
  return Joined(SpreadOf(instants).scales, TimeScaleName);
}

}  // namespace quorvel::sky::writers
