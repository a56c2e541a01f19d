// What users type: dates, times, angles and sites.
#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include "sky/text/text.hpp"

#include "sky/text/utf8.hpp"

namespace quorvel::sky {

namespace {

// A whole decimal number without sign, the whole text. Digits alone:
// from_chars would take a minus sign, and "-1:00" would be 23:00 the day
// before.
std::optional<int> Whole(std::string_view text) {
  int value = 0;
  if (text.empty() || text.size() > 9) return std::nullopt;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A finite decimal number without sign or exponent, the whole text: digits,
// optionally a point and more digits.
std::optional<double> Unsigned(std::string_view text) {
  if (text.empty() || text.front() == '.' || text.back() == '.') return std::nullopt;
  for (const char c : text) {
    if ((c < '0' || c > '9') && c != '.') return std::nullopt;
  }
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// The text without the spaces around it.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

enum Axis { Latitude, Longitude };

// One coordinate of a site, in degrees north or east, or why the text is none.
struct Coordinate {
  double degrees = 0;
  bool lettered = false;  // given with its hemisphere's letter
  std::string problem;
};

// A coordinate as ParseSite takes it: the angle, signed or with a letter
// after it, then perhaps a degree sign, with spaces allowed around each.
Coordinate ReadCoordinate(std::string_view text, Axis axis) {
  const bool north = axis == Latitude;
  const char* const name = north ? "latitude" : "longitude";
  const char* const form =
      north ? " must be degrees north or D:M:S (21.3 or -21:18), or with N or S (21.3N, 21:18S)"
            : " must be degrees east or D:M:S (157.8 or -157:51), or with E or W (157.8W, 157:51E)";
  Coordinate c;
  text = Trimmed(text);
  if (text.empty()) {
    c.problem = std::string(name) + " is empty";
    return c;
  }
  const char last = static_cast<char>(text.back() & ~0x20);  // upper case for letters
  const bool own = north ? last == 'N' || last == 'S' : last == 'E' || last == 'W';
  const bool other = north ? last == 'E' || last == 'W' : last == 'N' || last == 'S';
  if (own || other) {
    c.lettered = true;
    text = Trimmed(text.substr(0, text.size() - 1));
  }
  constexpr std::string_view DegreeSign = "\u00b0";
  if (text.size() >= DegreeSign.size() &&
      text.substr(text.size() - DegreeSign.size()) == DegreeSign) {
    text = Trimmed(text.substr(0, text.size() - DegreeSign.size()));
  }
  const bool hasSign = !text.empty() && (text.front() == '-' || text.front() == '+');
  const std::optional<double> angle = ParseAngle(text);
  if (!angle) {
    c.problem = std::string(name) + form;
  } else if (other) {
    c.problem = std::string(name) + (north ? " has E or W" : " has N or S") +
                ": the latitude comes first, as in 21.3N,157.8W";
  } else if (c.lettered && hasSign) {
    c.problem = std::string(name) + " has both a sign and a hemisphere letter";
  }
  if (!c.problem.empty()) return c;
  const double most = north ? 90 : c.lettered ? 180 : 360;
  if (std::fabs(*angle) > most) {
    c.problem = std::string(name) + " is beyond " +
                (north        ? "90"
                 : c.lettered ? "180"
                              : "360") +
                " degrees";
    return c;
  }
  c.degrees = last == 'S' || last == 'W' ? 0.0 - *angle : *angle;  // 0S is no -0
  return c;
}

}  // namespace

std::string ShownText(std::string_view text) {
  std::size_t most = std::min(text.size(), ShownTextMost);
  // Whole characters: a cut never falls inside one's UTF-8 bytes.
  while (most < text.size() && most > 0 &&
         (static_cast<unsigned char>(text[most]) & 0xC0) == 0x80) {
    --most;
  }
  std::string shown = EscapedControls(text.substr(0, most));
  if (most < text.size()) shown.append("...");
  return shown;
}

std::string Quoted(std::string_view text) {
  return "'" + ShownText(text) + "'";
}

std::optional<CalendarDate> ParseDate(std::string_view text) {
  const std::vector<std::string_view> parts = Split(text, '-');
  if (parts.size() != 3 || parts[0].size() != 4 || parts[1].size() != 2 || parts[2].size() != 2) {
    return std::nullopt;
  }
  const std::optional<int> year = Whole(parts[0]);
  const std::optional<int> month = Whole(parts[1]);
  const std::optional<int> day = Whole(parts[2]);
  if (!year || !month || !day) return std::nullopt;
  double mjdZero = 0;
  double mjd = 0;
  if (eraCal2jd(*year, *month, *day, &mjdZero, &mjd) != 0) return std::nullopt;
  return CalendarDate{*year, *month, *day};
}

std::optional<double> ParseTime(std::string_view text) {
  const std::vector<std::string_view> parts = Split(text, ':');
  if (parts.size() < 2 || parts.size() > 3 || parts[0].empty() || parts[0].size() > 2 ||
      parts[1].size() != 2) {
    return std::nullopt;
  }
  const std::optional<int> hours = Whole(parts[0]);
  const std::optional<int> minutes = Whole(parts[1]);
  std::optional<double> seconds = 0.0;
  if (parts.size() == 3) {
    if (parts[2].size() < 2 || parts[2][1] == '.') return std::nullopt;
    seconds = Unsigned(parts[2]);
  }
  if (!hours || !minutes || !seconds || *hours > 47 || *minutes > 59 || *seconds >= 60) {
    return std::nullopt;
  }
  return *hours * 3600.0 + *minutes * 60.0 + *seconds;
}

std::optional<double> ParseDecimal(std::string_view text) {
  // from_chars takes a minus sign but no plus: one plus is read here, and
  // a second sign after it ("++1", "+-1") is refused.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  double value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::optional<double> ParseAngle(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const std::vector<std::string_view> parts = Split(text, ':');
  if (parts.size() > 3) return std::nullopt;
  double degrees = 0;
  double unit = 1;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::optional<double> value = Unsigned(parts[i]);
    if (!value) return std::nullopt;
    // Minutes and seconds below 60, and only the last part may have decimals.
    if (i > 0 && *value >= 60) return std::nullopt;
    if (i + 1 < parts.size() && parts[i].find('.') != std::string_view::npos) return std::nullopt;
    degrees += *value / unit;
    unit *= 60;
  }
  return negative ? -degrees : degrees;
}

SiteText ParseSite(std::string_view text) {
  SiteText result;
  const std::vector<std::string_view> parts = Split(text, ',');
  if (parts.size() < 2 || parts.size() > 3) {
    result.problem = parts.size() < 2 ? "needs a latitude and a longitude, with a comma between"
                                      : "has more than LAT,LON,HEIGHT";
    return result;
  }
  const Coordinate latitude = ReadCoordinate(parts[0], Latitude);
  const Coordinate longitude = ReadCoordinate(parts[1], Longitude);
  if (!latitude.problem.empty() || !longitude.problem.empty()) {
    result.problem = latitude.problem.empty() ? longitude.problem : latitude.problem;
    return result;
  }
  // A letter on one alone is most likely a letter forgotten on the other:
  // 21.3N,157.8 is in the Pacific's west, Honolulu's 157.8W in its east.
  if (latitude.lettered != longitude.lettered) {
    result.problem = std::string(latitude.lettered ? "the latitude" : "the longitude") +
                     " has a hemisphere letter and the " +
                     (latitude.lettered ? "longitude" : "latitude") +
                     " none: give both their letter (N or S, E or W) or neither";
    return result;
  }
  double height = 0;
  if (parts.size() == 3) {
    std::string_view h = Trimmed(parts[2]);
    const bool below = !h.empty() && h.front() == '-';
    if (below) h.remove_prefix(1);
    const std::optional<double> metres = Unsigned(h);
    // From the Dead Sea's shore to far above the highest summit.
    if (!metres || (below ? -*metres : *metres) < -1000 || *metres > 100000) {
      result.problem = "height must be metres above the sea, -1000 to 100000";
      return result;
    }
    height = below ? -*metres : *metres;
  }
  result.site =
      Site{latitude.degrees * ERFA_DD2R, NormalLongitude(longitude.degrees) * ERFA_DD2R, height};
  return result;
}

}  // namespace quorvel::sky
