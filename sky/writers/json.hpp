// The library's records as JSON, the way nlohmann/json converts a type:
// `nlohmann::ordered_json j = record;` (or a vector of records) finds these
// to_json functions by argument-dependent lookup, which is why each is
// declared in its record's namespace although the library knows nothing of
// JSON. ordered_json keeps the keys in the order written here, which is the
// outputs' order; numbers are nlohmann's (the shortest text that reads back
// as the same double). Angles are degrees, times ISO 8601 to the second
// (IsoText), heights metres.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "sky/all.hpp"
#include "sky/places/gazetteer.hpp"
#include "sky/places/local_time.hpp"
#include "sky/plan/local_plan.hpp"
#include "sky/timings/timings_fit.hpp"

namespace quorvel::sky {

// The Sun's and Venus's values: sunRa, sunDec, sunRadius (arcminutes),
// sidereal (hh:mm:ss) and siderealHours, sunDistance (au), radiusRatio,
// venusRa, venusDec, venusDistance (au).
void to_json(nlohmann::ordered_json& json, const Almanac& almanac);

// contact1, contact2, greatest, contact3, contact4 (null when it does not
// occur; else its time, positionAngle, and for a site sunAltitude,
// sunAzimuth and sun: up, low or down), then separationArcsec.
void to_json(nlohmann::ordered_json& json, const Contacts& contacts);

// latitude, longitude (degrees north, east), height.
void to_json(nlohmann::ordered_json& json, const Site& site);

// A known place: name, latitude, longitude, height, zone, countries,
// source, note.
void to_json(nlohmann::ordered_json& json, const NamedPlace& place);

// time (local, to the second, no zone mark), abbreviation, offsetSeconds,
// meanTime.
void to_json(nlohmann::ordered_json& json, const LocalTime& local);

// A stretch: start, end.
void to_json(nlohmann::ordered_json& json, const Stretch& stretch);

// One moment of a site's plan: moment (I, II, greatest, III, IV), ut, local
// (null without a zone), julianDate (null but where the place kept the
// Julian calendar), sunAltitude, sunAzimuth, positionAngle, vertexAngle,
// secondsPerArcsec, visible.
void to_json(nlohmann::ordered_json& json, const PlanMoment& moment);

// One day of a site's plan: date, sunrise, sunset (UT, null when none),
// sunriseLocal, sunsetLocal, allDay (up, down or null).
void to_json(nlohmann::ordered_json& json, const PlanDay& day);

// One site's plan: name (SiteLabel), latitude, longitude, height, zone,
// moments, days.
void to_json(nlohmann::ordered_json& json, const LocalSitePlan& site);

// The plan without its conventions: minAltitude, sites, pairs (the two
// sites' names and the stretches both see).
void to_json(nlohmann::ordered_json& json, const Plan& plan);

// A log line's classic reduction, as quorvel's dialogue would give it:
// betaArcsec, classicParallax (arcseconds), classicAu (Earth radii); null
// for a value that is not finite.
void to_json(nlohmann::ordered_json& json, const Classic& classic);

// Its rigorous reduction: parallax, parallaxSigma (arcseconds), au, auSigma
// (Earth radii), auKm; each null when it is not solved or not finite.
void to_json(nlohmann::ordered_json& json, const Rigorous& rigorous);

// A contact's fitted offset: contact (I to IV), seconds, sigmaSeconds,
// reference.
void to_json(nlohmann::ordered_json& json, const ContactOffset& offset);

}  // namespace quorvel::sky

namespace quorvel::sky::writers {

// The JSON's text, as nlohmann's dump gives it (indent -1: one line), with
// every string valid UTF-8: outside text that is none (a Latin-1 observer's
// name, a comment in the time-zone tables) keeps its place with U+FFFD for
// the bytes (ValidUtf8); *mended, when given, says whether any was.
std::string MendedJsonText(const nlohmann::ordered_json& json, int indent = -1,
                           bool* mended = nullptr);

}  // namespace quorvel::sky::writers
