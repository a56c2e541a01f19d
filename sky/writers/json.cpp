/*
 * Converts the library's records to ordered JSON objects and writes JSON out as valid UTF-8 text.
 * The conversions nest: a plan converts its sites, a site its moments and days, and a moment its
 * local time, each through the overload for its type. Small helpers decide how a missing value
 * looks, mostly as null under a key that is still there, so readers can rely on the key. The text
 * step comes last and works on its own copy of the finished value.
 */
#include "sky/writers/json.hpp"

#include <erfam.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "sky/text/utf8.hpp"
#include "sky/writers/text.hpp"

namespace quorvel::sky {

namespace {

using Json = nlohmann::ordered_json;

// The value, or null.
template <typename Value>
Json OrNull(const std::optional<Value>& value) {
  // Both branches are made Json so that the conditional has one type. A record inside the
  // optional, such as a LocalTime, goes through its own to_json.
  return value ? Json(*value) : Json(nullptr);
}

// Contact i of the five (I, II, greatest, III, IV) at its instant.
Json ContactJson(const Contacts& c, std::size_t i, const std::optional<Instant>& at) {
  // A contact that does not occur is null as a whole, not an object of nulls.
  if (!at) return nullptr;
  Json contact = {{"time", writers::IsoText(*at)}};
  contact["positionAngle"] = OrNull(c.positionAngle[i]);
  // The Sun's place and the uncertainty are left out when absent, whereas positionAngle above
  // stays as null.
  if (c.sunAltitude[i]) contact["sunAltitude"] = *c.sunAltitude[i];
  if (c.sunAzimuth[i]) contact["sunAzimuth"] = *c.sunAzimuth[i];
  // The name is derived from the altitude, so it appears exactly when sunAltitude does.
  if (c.sunAltitude[i]) contact["sun"] = SunHeightName(SunHeightOf(*c.sunAltitude[i]));
  if (c.uncertainty[i]) contact["uncertaintySeconds"] = c.uncertainty[i]->total;
  return contact;
}

// The number, or null when it is not finite (or there is none).
Json Finite(double value) {
  // JSON has no notation for NaN or infinity.
  return std::isfinite(value) ? Json(value) : Json(nullptr);
}

// An absent value and one that is not finite both end as null, so the output does not tell them
// apart.
Json Finite(const std::optional<double>& value) {
  return value ? Finite(*value) : Json(nullptr);
}

Json IsoOrNull(const std::optional<Instant>& at) {
  return at ? Json(writers::IsoText(*at)) : Json(nullptr);
}

}  // namespace

void to_json(Json& json, const Almanac& a) {
  json = {{"sunRa", a.sunRa},
          {"sunDec", a.sunDec},
          {"sunRadius", a.sunRadius},
          {"sidereal", writers::SiderealText(a.siderealHours)},
          {"siderealHours", a.siderealHours},
          {"sunDistance", a.sunDistance},
          {"radiusRatio", a.radiusRatio},
          {"venusRa", a.venusRa},
          {"venusDec", a.venusDec},
          {"venusDistance", a.venusDistance}};
}

// The index must match the contact's slot in the arrays of angles, altitudes and uncertainties:
// greatest is slot 2, between II and III. A wrong index would pair one contact's time with
// another's angles.
void to_json(Json& json, const Contacts& c) {
  json = {{"contact1", ContactJson(c, 0, c.contact1)}, {"contact2", ContactJson(c, 1, c.contact2)},
          {"greatest", ContactJson(c, 2, c.greatest)}, {"contact3", ContactJson(c, 3, c.contact3)},
          {"contact4", ContactJson(c, 4, c.contact4)}, {"separationArcsec", c.separation}};
}

// A Site holds radians, so pi/4 is written as 45. A NamedPlace below already holds degrees and is
// copied as it is.
void to_json(Json& json, const Site& site) {
  json = {{"latitude", site.latitude * ERFA_DR2D},
          {"longitude", site.longitude * ERFA_DR2D},
          {"height", site.height}};
}

void to_json(Json& json, const NamedPlace& p) {
  json = {{"name", p.name},     {"latitude", p.latitude}, {"longitude", p.longitude},
          {"height", p.height}, {"zone", p.zone},         {"countries", p.countries},
          {"source", p.source}, {"note", p.note}};
}

void to_json(Json& json, const LocalTime& local) {
  json = {{"time", writers::LocalIsoText(local)},
          {"abbreviation", local.abbreviation},
          {"offsetSeconds", local.offset},
          {"meanTime", local.meanTime}};
}

void to_json(Json& json, const Stretch& stretch) {
  json = {{"start", writers::IsoText(stretch.start)}, {"end", writers::IsoText(stretch.end)}};
}

// The uncertainty key is added last and only when there is one; the optional local time and Julian
// date keep their keys and become null.
void to_json(Json& json, const PlanMoment& m) {
  const MomentView& v = m.view;
  json = {
      {"moment", writers::MomentKey(v.moment)},
      {"ut", writers::IsoText(v.instant)},
      {"local", OrNull(m.local)},
      {"julianDate", m.julianDate ? Json(writers::CivilDateText(*m.julianDate)) : Json(nullptr)},
      {"sunAltitude", v.sun.altitude},
      {"sunAzimuth", v.sun.azimuth},
      {"positionAngle", v.sun.positionAngle},
      {"vertexAngle", v.sun.vertexAngle},
      {"secondsPerArcsec", v.secondsPerArcsec},
      {"visible", v.visible}};
  if (v.uncertainty) json["uncertaintySeconds"] = v.uncertainty->total;
}

void to_json(Json& json, const PlanDay& d) {
  json = {{"date", writers::CivilDateText(d.date)},
          {"sunrise", IsoOrNull(d.sun.rise)},
          {"sunset", IsoOrNull(d.sun.set)},
          {"sunriseLocal", OrNull(d.rise)},
          {"sunsetLocal", OrNull(d.set)},
          {"allDay", d.sun.upAllDay     ? Json("up")
                     : d.sun.downAllDay ? Json("down")
                                        : Json(nullptr)}};
}

void to_json(Json& json, const LocalSitePlan& s) {
  json = {{"name", writers::SiteLabel(s.given)},
          {"latitude", s.plan.site.latitude / ERFA_DD2R},
          {"longitude", s.plan.site.longitude / ERFA_DD2R},
          {"height", s.plan.site.height},
          {"zone", s.zone ? Json(s.zone->name) : Json(nullptr)},
          {"moments", s.moments},
          {"days", s.days}};
}

void to_json(Json& json, const Plan& plan) {
  // An explicit array, so that a plan without pairs gives [] and not null.
  Json pairs = Json::array();
  for (const PairStretches& p : plan.pairs) {
    // A pair holds indices into plan.sites, which must be in range as they are not checked here.
    // The two labels in braces become an array: nlohmann makes an object only of a list whose
    // elements are all pairs led by a string.
    pairs.push_back({{"sites",
                      {writers::SiteLabel(plan.sites[p.first].given),
                       writers::SiteLabel(plan.sites[p.second].given)}},
                     {"bothSee", p.stretches}});
  }
  json = {{"minAltitude", plan.minAltitude}, {"sites", plan.sites}, {"pairs", pairs}};
}

void to_json(Json& json, const Classic& c) {
  json = {{"betaArcsec", Finite(c.beta)},
          {"classicParallax", Finite(c.parallax)},
          {"classicAu", Finite(c.au)}};
}

// When the reduction is not solved the numbers are not read, and the same five keys are written as
// null.
void to_json(Json& json, const Rigorous& r) {
  json = {{"parallax", r.solved ? Finite(r.parallax) : nullptr},
          {"parallaxSigma", r.solved ? Finite(r.parallaxSigma) : nullptr},
          {"au", r.solved ? Finite(r.au) : nullptr},
          {"auSigma", r.solved ? Finite(r.auSigma) : nullptr},
          {"auKm", r.solved ? Finite(r.auKm) : nullptr}};
}

void to_json(Json& json, const ContactOffset& o) {
  json = {{"contact", std::string(ContactName(o.contact))},
          {"seconds", o.value},
          {"sigmaSeconds", o.sigma},
          {"reference", o.reference}};
}

}  // namespace quorvel::sky

namespace quorvel::sky::writers {

namespace {

// Makes every string in the value valid UTF-8; true when one was not.
bool MendStrings(nlohmann::ordered_json& json) {
  bool replaced = false;
  if (json.is_string()) {
    // A reference into the value, so the assignment below mends the string in place.
    std::string& text = json.get_ref<std::string&>();
    text = ValidUtf8(text, &replaced);
  } else if (json.is_structured()) {
    // The recursive call must stand first: with replaced on the left, || would skip the remaining
    // items after the first mended one. For an object this walks the values, not the keys.
    for (nlohmann::ordered_json& item : json) replaced = MendStrings(item) || replaced;
  }
  return replaced;
}

}  // namespace

std::string MendedJsonText(const nlohmann::ordered_json& json, int indent, bool* mended) {
  // The caller's value is const and stays as it was; the mending is done on this copy.
  nlohmann::ordered_json copy = json;
  const bool replaced = MendStrings(copy);
  // Written on every call that passes a pointer, false included, so the caller need not set it
  // beforehand.
  if (mended != nullptr) *mended = replaced;
  // The keys are the program's own; replace, not throw, whatever comes.
  return copy.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace quorvel::sky::writers
