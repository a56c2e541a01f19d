// reduce's JSON: {"observations": [one object per line], "combined": ...,
// "conventions": ...}, written as it goes so that a long log is never held
// as one JSON value.
#include <cmath>
#include <nlohmann/json.hpp>

#include "sky/cli/conventions.hpp"
#include "sky/cli/format.hpp"
#include "sky/cli/held_text.hpp"
#include "sky/cli/json.hpp"
#include "sky/cli/reduce_text.hpp"
#include "sky/cli/reduce_writers.hpp"

namespace quorvel::sky::cli {

namespace {

// JSON has no NaN or infinity, so these become null.
nlohmann::ordered_json JsonNumber(double value) {
  return std::isfinite(value) ? nlohmann::ordered_json(value) : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json JsonNumber(const std::optional<double>& value) {
  return value ? JsonNumber(*value) : nlohmann::ordered_json(nullptr);
}

// The flags as JSON members (phase1, phase2, sunAlt1, sunAlt2, sun1, sun2),
// each after a comma.
void AppendJsonFlags(std::string& text, const DiscPair& d) {
  // ordered_json keeps the members in the order written here, where plain json would sort them by
  // name.
  const nlohmann::ordered_json flags = {{"phase1", PhaseName(d.site1.phase)},
                                        {"phase2", PhaseName(d.site2.phase)},
                                        {"sunAlt1", JsonNumber(d.site1.sunAltitude)},
                                        {"sunAlt2", JsonNumber(d.site2.sunAltitude)},
                                        {"sun1", SunHeightName(SunHeightOf(d.site1.sunAltitude))},
                                        {"sun2", SunHeightName(SunHeightOf(d.site2.sunAltitude))}};
  const std::string members = JsonText(flags);
  text += ',';
  // Drops the outer braces so that the members can join an object already open: from {"a":1}, 7
  // characters, the 5 after the first are taken, "a":1.
  text.append(members, 1, members.size() - 2);
}

// Opens the object and its array by hand; End closes both, so the text is valid JSON only after
// End, and with no rows the array is simply empty.
void Head(std::string& text) {
  text += "{\n  \"observations\": [";
}

void Row(std::string& text, const Observation& o, const ObservationResult& result,
         const DiscPair& discs, bool first) {
  nlohmann::ordered_json item = {{"date", o.date}, {"time", o.time}};
  item.update(nlohmann::ordered_json(result.classic));
  item.update(nlohmann::ordered_json(result.rigorous));
  // The separator goes before an item, not after it, since a row cannot know whether another
  // follows.
  text += first ? "\n    " : ",\n    ";
  text += JsonText(item);
  text.pop_back();  // the closing brace, after the residual
  // A solved line gets the mark where Verdict's two members will go. An unsolved one has no
  // verdict to wait for and gets both members at once, so the keys are the same either way.
  text +=
      result.rigorous.solved ? std::string(1, HeldMark) : ",\"residual\":null,\"setAside\":false";
  AppendJsonFlags(text, discs);
  text += '}';
}

void End(std::string& text, const LogCombined& log, const std::vector<Instant>& instants,
         const Conventions& conventions, std::size_t flagged) {
  const Combined& c = log.combined;
  // A value the combination could not give is written as null, so the keys are present even when
  // no line was solved.
  const nlohmann::ordered_json combined = {{"n", c.n},
                                           {"parallax", JsonNumber(c.parallax)},
                                           {"parallaxSigma", JsonNumber(c.parallaxSigma)},
                                           {"au", JsonNumber(c.au)},
                                           {"auSigma", JsonNumber(c.auSigma)},
                                           {"auKm", JsonNumber(c.auKm)},
                                           {"chi2PerDof", JsonNumber(c.chi2PerDof)},
                                           {"setAside", log.setAside},
                                           {"flagged", flagged},
                                           {"sigmaScale", log.sigmaScale},
                                           {"ruleScale", log.ruleScale}};
  text += "\n  ],\n  \"combined\": " + JsonText(combined) +
          ",\n  \"conventions\": " + JsonText(TimesJson(conventions, instants)) + "\n}\n";
}

// A fragment, not JSON by itself: it starts with a comma because it follows the members Row has
// written, and AppendJsonFlags adds the comma after it.
std::string Verdict(const LineVerdict& v) {
  std::string text;
  text += ",\"residual\":";
  AppendExact(text, v.residual);
  text += v.setAside ? ",\"setAside\":true" : ",\"setAside\":false";
  return text;
}

}  // namespace

ReduceWriter JsonWriter() {
  return {Head, Row, End, Verdict};
}

}  // namespace quorvel::sky::cli
