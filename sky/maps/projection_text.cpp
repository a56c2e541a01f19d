/*
 * Turns a user's text into a PROJ string, or into a message saying why not. A bare name gets
 * +proj= put before it; other text must start with a plus and is walked token by token, split at
 * single spaces, the first fault ending the walk. Accepted tokens are copied into the definition
 * as they stand, and +lon_0 is also read as a number for the map's centre. PROJ itself is not
 * asked, so a well-formed name it does not know still passes.
 */
#include "sky/maps/projection_text.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>

namespace quorvel::sky::maps {

namespace {

constexpr std::size_t LongestText = 200;

bool NameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool ValueCharacter(char c) {
  return NameCharacter(c) || (c >= 'A' && c <= 'Z') || c == '.' || c == '-' || c == '+' || c == ',';
}

bool IsName(std::string_view text) {
  return !text.empty() && text.front() >= 'a' && text.front() <= 'z' &&
         std::all_of(text.begin(), text.end(), NameCharacter);
}

// Parameters that name files or grids, or that chain operations.
constexpr std::array<std::string_view, 9> Refused = {
    "init", "nadgrids", "geoidgrids", "grids", "hgridshift", "vgridshift", "step", "inv", "file"};

// A plain decimal number of degrees within a turn either way.
bool Degrees(std::string_view text, double& value) {
  if (text.empty() || text.size() > 24) return false;
  const char* first = text.data();
  // from_chars takes a minus sign but no plus, so +150 is read from its 1. It also reads inf and
  // nan, hence the finite test, and stops at the first foreign character, so 150e fails because
  // end falls short.
  if (*first == '+') ++first;
  const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size() && std::isfinite(value) &&
         std::fabs(value) <= 360;
}

}  // namespace

std::variant<Projection, std::string> ReadProjection(std::string_view text) {
  if (text.size() > LongestText) return std::string("longer than a projection's definition");
  // Printable ASCII alone, so that a message quoting the text stays one line.
  if (std::any_of(text.begin(), text.end(), [](char c) { return c < ' ' || c > '~'; })) {
    return std::string("has characters no projection's definition has");
  }
  // This is itself a well-formed name, so it must be caught before the next test would accept it.
  if (text == "pipeline") {
    return std::string("pipeline: the map takes a projection alone, no files or steps");
  }
  if (IsName(text)) return Projection{"+proj=" + std::string(text), 0};
  if (text.empty() || text.front() != '+') {
    return std::string(
        "neither a projection's name (robin, eqearth, moll, ...) nor a PROJ "
        "string (+proj=NAME +PARAMETER=VALUE ...)");
  }
  Projection projection;
  bool named = false;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view token = text.substr(at, end - at);
    at = end + 1;
    // A last space would otherwise go unnoticed, as the loop would simply end. A doubled space
    // gives an empty token, refused just below.
    if (end + 1 == text.size()) return std::string("ends with a space");
    if (token.size() < 2 || token.front() != '+') {
      return "'" + std::string(token) + "' is not +PARAMETER or +PARAMETER=VALUE";
    }
    const std::size_t equals = token.find('=');
    // In +lon_0=150 the equals sign is at 6, so the key is the 5 characters after the plus; with
    // no sign the key is the rest of the token.
    const std::string_view key =
        token.substr(1, equals == std::string_view::npos ? token.npos : equals - 1);
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : token.substr(equals + 1);
    if (!IsName(key)) return "'" + std::string(token) + "': not a parameter's name";
    if (std::find(Refused.begin(), Refused.end(), key) != Refused.end()) {
      return "+" + std::string(key) + ": the map takes a projection alone, no files or steps";
    }
    // A parameter without = may stand as a flag; one with = and nothing after it may not.
    if (equals != std::string_view::npos &&
        (value.empty() || !std::all_of(value.begin(), value.end(), ValueCharacter))) {
      return "'" + std::string(token) + "': not a plain value";
    }
    if (!named && key != "proj") return std::string("does not begin with +proj=NAME");
    if (key == "proj") {
      if (named) return std::string("+proj is given twice");
      if (!IsName(value)) return "'" + std::string(token) + "': not a projection's name";
      if (value == "pipeline") {
        return std::string("+proj=pipeline: the map takes a projection alone, no files or steps");
      }
      named = true;
    }
    if (key == "lon_0" && !Degrees(value, projection.centralLongitude)) {
      return "'" + std::string(token) + "': not a longitude in degrees";
    }
    if (!projection.definition.empty()) projection.definition += ' ';
    projection.definition += token;
  }
  if (!named) return std::string("no +proj=NAME");
  return projection;
}

}  // namespace quorvel::sky::maps
