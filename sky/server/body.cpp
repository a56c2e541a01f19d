/*
 * Turns the JSON body of a new campaign or a timing into plain text fields, and a timing's fields
 * into a line of the log. Both parsers go through the same two steps: Object settles the shape and
 * the allowed keys, then FieldText converts each value, and checks across fields come last. The
 * first failure ends the parse with its message in `problem`, by which time `out` may be partly
 * filled, so it is only good after a true return.
 */
#include "sky/server/body.hpp"

#include <nlohmann/json.hpp>
#include <set>

#include "sky/text/format.hpp"

namespace quorvel::sky::server {

namespace {

using Json = nlohmann::json;

// Counted in bytes, not characters: 100 letters of two UTF-8 bytes each just fit.
constexpr std::size_t LongestField = 200;

// The value as a log's field: a string as it is, a number as its shortest
// text, null as empty. False for anything else.
bool FieldText(const std::string& name, const Json& value, std::string& text,
               std::string& problem) {
  if (value.is_string()) {
    text = value.get<std::string>();
  } else if (value.is_number()) {
    // The JSON number 51.50 becomes "51.5", while the string "51.50" keeps its last zero.
    text = value.dump();
  } else if (value.is_null()) {
    text.clear();
  } else {
    problem = name + ": must be a string or a number";
    return false;
  }
  if (text.size() > LongestField) {
    problem = name + ": longer than " + std::to_string(LongestField) + " bytes";
    return false;
  }
  for (const char c : text) {
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there and
    // be refused as control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      problem = name + ": must be one line of text without control characters";
      return false;
    }
  }
  return true;
}

// The body as a JSON object whose keys are all among `known`.
bool Object(std::string_view body, const std::set<std::string>& known, Json& object,
            std::string& problem) {
  // Repeated keys would let two readers of one body disagree: refused.
  std::set<std::string> seen;
  bool repeated = false;
  std::string repeatedKey;
  const Json::parser_callback_t check = [&](int depth, Json::parse_event_t event, Json& parsed) {
    // Depth 1 is the outermost object's own keys; a nested object is refused later by its type, as
    // no field may hold one.
    if (depth == 1 && event == Json::parse_event_t::key) {
      const std::string key = parsed.get<std::string>();
      if (!seen.insert(key).second && !repeated) {
        repeated = true;
        repeatedKey = key;
      }
    }
    // Returning false would drop the value from the result.
    return true;
  };
  // The last argument turns exceptions off, so bad syntax comes back as a discarded value.
  object = Json::parse(body.begin(), body.end(), check, false);
  if (object.is_discarded()) {
    problem = "the body is not JSON";
    return false;
  }
  if (!object.is_object()) {
    problem = "the body must be a JSON object";
    return false;
  }
  if (repeated) {
    problem = repeatedKey.substr(0, 40) + ": given twice";
    return false;
  }
  for (const auto& [key, value] : object.items()) {
    if (known.count(key) == 0) {
      problem = "unknown field \"" + key.substr(0, 40) + "\"";
      return false;
    }
  }
  return true;
}

}  // namespace

bool ParseCampaignBody(std::string_view body, CampaignBody& out, std::string& problem) {
  Json object;
  if (!Object(body, {"name", "transit"}, object, problem)) return false;
  for (const char* key : {"name", "transit"}) {
    // Stricter than FieldText, which would let a number or null through.
    if (!object.contains(key) || !object[key].is_string()) {
      problem = std::string(key) + ": required, a string";
      return false;
    }
  }
  if (!FieldText("name", object["name"], out.name, problem) ||
      !FieldText("transit", object["transit"], out.transit, problem)) {
    return false;
  }
  if (out.name.empty()) {
    problem = "name: must not be empty";
    return false;
  }
  return true;
}

bool ParseTimingBody(std::string_view body, TimingBody& out, std::string& problem) {
  Json object;
  if (!Object(body,
              {"joinCode", "observer", "lat", "lon", "height", "contact", "time", "sigma", "clock",
               "place"},
              object, problem)) {
    return false;
  }
  struct Field {
    const char* name;
    std::string* text;
  };
  TimingFields& f = out.fields;
  const Field fields[] = {{"joinCode", &out.joinCode},
                          {"observer", &f.observer},
                          {"lat", &f.lat},
                          {"lon", &f.lon},
                          {"height", &f.height},
                          {"contact", &f.contact},
                          {"time", &f.time},
                          {"sigma", &f.sigma},
                          {"clock", &f.clock},
                          {"place", &out.place}};
  for (const Field& field : fields) {
    // The contains test comes first because [] on a missing key would insert a null; a missing
    // field leaves its text untouched.
    if (object.contains(field.name) &&
        !FieldText(field.name, object[field.name], *field.text, problem)) {
      return false;
    }
  }
  // Null and "" count as no height, but 0 becomes "0" and counts as one.
  out.hasHeight = object.contains("height") && !f.height.empty();
  if (out.joinCode.empty()) {
    problem = "joinCode: required";
    return false;
  }
  const bool coordinates = !f.lat.empty() || !f.lon.empty();
  if (!out.place.empty() && coordinates) {
    problem = "place: give a place or lat and lon, not both";
    return false;
  }
  if (out.place.empty() && (f.lat.empty() || f.lon.empty())) {
    problem = f.lat.empty() ? "lat: required (or a place)" : "lon: required (or a place)";
    return false;
  }
  // Picked by position, contact and time: a row added earlier in the table shifts these indices.
  for (const Field& field : {fields[5], fields[6]}) {
    if (field.text->empty()) {
      problem = std::string(field.name) + ": required";
      return false;
    }
  }
  return true;
}

std::string LogLine(const TimingFields& f) {
  // The order must match LogHeader, column for column.
  return CsvField(f.observer) + "," + CsvField(f.lat) + "," + CsvField(f.lon) + "," +
         CsvField(f.height) + "," + CsvField(f.contact) + "," + CsvField(f.time) + "," +
         CsvField(f.sigma) + "," + CsvField(f.clock);
}

}  // namespace quorvel::sky::server
