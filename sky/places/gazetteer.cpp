// The gazetteer's pure part: parsing its lists and matching names.
#include "sky/places/gazetteer.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <set>
#include <system_error>
#include <utility>

namespace quorvel::sky {

namespace {

// Empty fields are kept, so a column's index holds even when one before it is blank, and an empty
// line gives one empty field. The views point into the caller's text and last no longer than it
// does.
std::vector<std::string_view> Fields(std::string_view line, char separator) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t at = line.find(separator);
    fields.push_back(line.substr(0, at));
    if (at == std::string_view::npos) return fields;
    line.remove_prefix(at + 1);
  }
}

// Tables are split at '\n', so a line ending in CR LF still carries its '\r'. Left there it would
// join the last field, and a three-field zone line would fail ZoneName.
std::string_view WithoutCr(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

bool Skipped(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  return first == std::string_view::npos || line[first] == '#';
}

bool Digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Checks neither for digits nor for overflow: callers run Digits first and pass three digits at
// most.
int DigitsValue(std::string_view text) {
  int value = 0;
  for (const char c : text) value = value * 10 + (c - '0');
  return value;
}

// One signed ISO 6709 part: a sign, then `degreeDigits` digits of degrees and
// two of minutes, and optionally two of seconds.
std::optional<double> Sexagesimal(std::string_view part, std::size_t degreeDigits) {
  // The length is tested first, so part[0] exists and the substr calls below stay within the text.
  if (part.size() < 1 + degreeDigits + 2 || (part[0] != '+' && part[0] != '-')) {
    return std::nullopt;
  }
  const std::string_view digits = part.substr(1);
  if (!Digits(digits)) return std::nullopt;
  // Only whole minutes or whole seconds fit. With two degree digits that is four or six digits,
  // with three it is five or seven.
  if (digits.size() != degreeDigits + 2 && digits.size() != degreeDigits + 4) return std::nullopt;
  const int degrees = DigitsValue(digits.substr(0, degreeDigits));
  const int minutes = DigitsValue(digits.substr(degreeDigits, 2));
  const int seconds =
      digits.size() > degreeDigits + 2 ? DigitsValue(digits.substr(degreeDigits + 2)) : 0;
  if (minutes >= 60 || seconds >= 60) return std::nullopt;
  const double value = degrees + minutes / 60.0 + seconds / 3600.0;
  // The sign goes on last, over the whole sum: "-1718" is -(17 + 18/60) = -17.3, and "-0030" keeps
  // its sign and gives -0.5 although its degrees are zero.
  return part[0] == '-' ? -value : value;
}

std::optional<double> Decimal(std::string_view text) {
  if (text.empty() || text.size() > 32) return std::nullopt;
  // std::from_chars takes a leading '-' but not a '+', so the plus is dropped here.
  if (text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up, so "12.5x" fails. std::from_chars also reads "inf" and "nan",
  // which the last test turns away; the range checks in ParseStationLine rely on that, as NaN
  // would slip through their comparisons.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// A zone name as tzdata writes them: parts of letters, digits, '_', '-', '+'
// joined by '/'.
bool ZoneName(std::string_view zone) {
  if (zone.empty() || zone.front() == '/' || zone.back() == '/') return false;
  return std::all_of(zone.begin(), zone.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '+' || c == '/';
  });
}

// The plain letters of U+00C0 to U+017F, by ranges of code points.
struct Folding {
  std::uint16_t first;
  std::uint16_t last;
  const char* letters;
};
// Capitals and small letters both map to small ones, so a lookup folds case and accent in one
// step. The ranges do not overlap. U+00D7 and U+00F7, the multiplication and division signs, are
// left out on purpose of the ranges around them and stay unfolded.
constexpr Folding Foldings[] = {
    {0xC0, 0xC5, "a"},   {0xC6, 0xC6, "ae"},   {0xC7, 0xC7, "c"},   {0xC8, 0xCB, "e"},
    {0xCC, 0xCF, "i"},   {0xD0, 0xD0, "d"},    {0xD1, 0xD1, "n"},   {0xD2, 0xD6, "o"},
    {0xD8, 0xD8, "o"},   {0xD9, 0xDC, "u"},    {0xDD, 0xDD, "y"},   {0xDE, 0xDE, "th"},
    {0xDF, 0xDF, "ss"},  {0xE0, 0xE5, "a"},    {0xE6, 0xE6, "ae"},  {0xE7, 0xE7, "c"},
    {0xE8, 0xEB, "e"},   {0xEC, 0xEF, "i"},    {0xF0, 0xF0, "d"},   {0xF1, 0xF1, "n"},
    {0xF2, 0xF6, "o"},   {0xF8, 0xF8, "o"},    {0xF9, 0xFC, "u"},   {0xFD, 0xFD, "y"},
    {0xFE, 0xFE, "th"},  {0xFF, 0xFF, "y"},    {0x100, 0x105, "a"}, {0x106, 0x10D, "c"},
    {0x10E, 0x111, "d"}, {0x112, 0x11B, "e"},  {0x11C, 0x123, "g"}, {0x124, 0x127, "h"},
    {0x128, 0x131, "i"}, {0x132, 0x133, "ij"}, {0x134, 0x135, "j"}, {0x136, 0x138, "k"},
    {0x139, 0x142, "l"}, {0x143, 0x14B, "n"},  {0x14C, 0x151, "o"}, {0x152, 0x153, "oe"},
    {0x154, 0x159, "r"}, {0x15A, 0x161, "s"},  {0x162, 0x167, "t"}, {0x168, 0x173, "u"},
    {0x174, 0x175, "w"}, {0x176, 0x178, "y"},  {0x179, 0x17E, "z"}, {0x17F, 0x17F, "s"},
};

const char* FoldedLetters(unsigned codePoint) {
  for (const Folding& f : Foldings) {
    if (codePoint >= f.first && codePoint <= f.last) return f.letters;
  }
  return nullptr;
}

// '/' is not among these, so a folded zone name keeps its parts apart for CityOfZone and
// WordBeginsWith.
bool Separator(char c) {
  return c == ' ' || c == '\t' || c == '_' || c == '-' || c == '.' || c == ',' || c == '\'';
}

// Whether a folded name has a word (after a space or '/') that begins with `prefix`.
bool WordBeginsWith(std::string_view name, std::string_view prefix) {
  for (std::size_t at = 0; at < name.size(); ++at) {
    const bool start = at == 0 || name[at - 1] == ' ' || name[at - 1] == '/';
    // substr stops at the end of the name, so a tail shorter than the prefix simply compares
    // unequal. In "point venus tahiti" the prefix "venus" is found at index 6.
    if (start && name.substr(at, prefix.size()) == prefix) return true;
  }
  return false;
}

}  // namespace

std::optional<Coordinates> ParseIso6709(std::string_view text) {
  // The longitude's sign is the second sign in the text.
  const std::size_t second = text.find_first_of("+-", 1);
  if (second == std::string_view::npos) return std::nullopt;
  // Any further sign in the text lands inside one of the two parts and fails the digit test there.
  // "-1718-14934" splits at index 5 into "-1718" and "-14934".
  const std::optional<double> latitude = Sexagesimal(text.substr(0, second), 2);
  const std::optional<double> longitude = Sexagesimal(text.substr(second), 3);
  if (!latitude || !longitude || std::fabs(*latitude) > 90 || std::fabs(*longitude) > 180) {
    return std::nullopt;
  }
  // Both parts to the same precision, as ISO 6709 has them.
  if ((second - 1 - 2) != (text.size() - second - 1 - 3)) return std::nullopt;
  return Coordinates{*latitude, *longitude};
}

namespace {

// The city of a zone name: its last part with underscores as spaces
// ("America/Argentina/Buenos_Aires" -> "Buenos Aires").
std::string CityOfZone(std::string_view zone) {
  const std::size_t slash = zone.rfind('/');
  std::string city(slash == std::string_view::npos ? zone : zone.substr(slash + 1));
  std::replace(city.begin(), city.end(), '_', ' ');
  return city;
}

}  // namespace

std::optional<NamedPlace> ParseZoneTabLine(std::string_view line, std::string_view source) {
  line = WithoutCr(line);
  if (Skipped(line)) return std::nullopt;
  const std::vector<std::string_view> fields = Fields(line, '\t');
  // The comment column may be missing, hence three fields or four.
  if (fields.size() < 3 || fields.size() > 4 || fields[0].empty() || !ZoneName(fields[2])) {
    return std::nullopt;
  }
  const std::optional<Coordinates> position = ParseIso6709(fields[1]);
  if (!position) return std::nullopt;
  NamedPlace place;
  place.name = CityOfZone(fields[2]);
  place.latitude = position->latitude;
  place.longitude = position->longitude;
  place.zone = fields[2];
  place.countries = fields[0];
  place.source = source;
  if (fields.size() == 4) place.note = fields[3];
  return place;
}

std::vector<NamedPlace> ZoneTabPlaces(std::string_view text, std::string_view source) {
  std::vector<NamedPlace> places;
  // The piece after a final newline is empty and is dropped as a blank line. Malformed lines are
  // dropped in the same way, without a report.
  for (const std::string_view line : Fields(text, '\n')) {
    if (std::optional<NamedPlace> place = ParseZoneTabLine(line, source)) {
      places.push_back(std::move(*place));
    }
  }
  return places;
}

std::optional<NamedPlace> ParseStationLine(std::string_view line) {
  line = WithoutCr(line);
  if (Skipped(line)) return std::nullopt;
  const std::vector<std::string_view> fields = Fields(line, '\t');
  // The note may be empty, but its tab must be there to make eight fields. Name and source must
  // have text.
  if (fields.size() != 8 || fields[0].empty() || !ZoneName(fields[4]) || fields[6].empty()) {
    return std::nullopt;
  }
  const std::optional<double> latitude = Decimal(fields[1]);
  const std::optional<double> longitude = Decimal(fields[2]);
  const std::optional<double> height = Decimal(fields[3]);
  if (!latitude || !longitude || !height || std::fabs(*latitude) > 90 ||
      std::fabs(*longitude) > 180 || *height < -1000 || *height > 10000) {
    return std::nullopt;
  }
  NamedPlace place;
  place.name = fields[0];
  place.latitude = *latitude;
  place.longitude = *longitude;
  place.height = *height;
  place.zone = fields[4];
  // "-" leaves gregorianFrom unset. A date that does not parse rejects the whole line, so a
  // mistyped one is not taken for "-".
  if (fields[5] != "-") {
    place.gregorianFrom = ParseCivilDate(fields[5], false);
    if (!place.gregorianFrom) return std::nullopt;
  }
  place.source = fields[6];
  place.note = fields[7];
  return place;
}

std::vector<NamedPlace> StationPlaces(std::string_view text) {
  std::vector<NamedPlace> places;
  for (const std::string_view line : Fields(text, '\n')) {
    if (std::optional<NamedPlace> place = ParseStationLine(line))
      places.push_back(std::move(*place));
  }
  return places;
}

std::vector<NamedPlace> MergePlaces(std::vector<NamedPlace> stations,
                                    std::vector<NamedPlace> zone1970,
                                    const std::vector<NamedPlace>& zone) {
  // Holds the zones of zone1970 and not those of the stations, so a station does not hide the city
  // of its zone. It must be filled before the loop below moves the records out.
  std::set<std::string> zones;
  for (const NamedPlace& p : zone1970) zones.insert(p.zone);
  std::vector<NamedPlace> places = std::move(stations);
  places.reserve(places.size() + zone1970.size() + zone.size());
  for (NamedPlace& p : zone1970) places.push_back(std::move(p));
  for (const NamedPlace& p : zone) {
    // insert reports true only for a zone not yet in the set, so this both skips zones already
    // listed and keeps just the first of several entries for a new zone.
    if (zones.insert(p.zone).second) places.push_back(p);
  }
  return places;
}

// Works through the bytes from left to right, with `space` telling whether a separator would be
// redundant. "Point Venus, Tahiti" becomes "point venus tahiti": the comma writes the space and
// the blank after it writes nothing.
std::string FoldName(std::string_view text) {
  std::string folded;
  folded.reserve(text.size());
  bool space = true;  // drops leading spaces, and joins runs of them
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (Separator(text[i])) {
      if (!space) folded.push_back(' ');
      space = true;
      continue;
    }
    space = false;
    if (byte < 0x80) {
      folded.push_back(byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : text[i]);
      continue;
    }
    // Two-byte UTF-8 sequences reach U+07FF; the folded letters lie in them.
    if ((byte & 0xE0) == 0xC0 && i + 1 < text.size() &&
        (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
      // Joins five bits of the first byte to six of the second: the bytes C3 B8 of "ø" give 3 * 64
      // + 0x38 = 0xF8, which folds to "o".
      const unsigned codePoint =
          ((byte & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
      if (const char* letters = FoldedLetters(codePoint)) {
        folded.append(letters);
        // Steps over the second byte, which would otherwise be copied after the letters.
        ++i;
        continue;
      }
    }
    // Reached by bytes with no folding. A two-byte character outside the table passes through here
    // twice, once for each byte, and so comes out whole.
    folded.push_back(text[i]);
  }
  // Runs are already joined, so there is at most one space to drop.
  if (!folded.empty() && folded.back() == ' ') folded.pop_back();
  return folded;
}

PlaceMatch FindPlace(const std::vector<NamedPlace>& places, std::string_view text) {
  const std::string wanted = FoldName(text);
  PlaceMatch match;
  // An empty prefix would fit every name under the later rules, so text of nothing but separators
  // ends here as Unknown without candidates.
  if (wanted.empty()) return match;
  std::vector<std::string> names;
  std::vector<std::string> zones;
  names.reserve(places.size());
  // Folds each name and zone once for all the rules; index i means the same place in names, zones
  // and places.
  for (const NamedPlace& p : places) {
    names.push_back(FoldName(p.name));
    zones.push_back(FoldName(p.zone));
  }
  using Rule = bool (*)(const std::string&, const std::string&, const std::string&);
  // From strictest to loosest, and the order decides the result: a name that begins with the text
  // wins over one that merely has such a word further on, though the last rule would fit both.
  const Rule rules[] = {
      [](const std::string& name, const std::string&, const std::string& w) { return name == w; },
      // A zone name means its city, not the stations that keep its time.
      [](const std::string& name, const std::string& zone, const std::string& w) {
        // The zone is already folded, but its '/' survives, so "pacific/honolulu" still yields
        // "honolulu" and a station in that zone under another name does not fit.
        return zone == w && name == FoldName(CityOfZone(zone));
      },
      [](const std::string& name, const std::string&, const std::string& w) {
        return name.compare(0, w.size(), w) == 0;
      },
      [](const std::string& name, const std::string&, const std::string& w) {
        return WordBeginsWith(name, w);
      },
  };
  for (const Rule rule : rules) {
    std::vector<std::size_t> fits;
    for (std::size_t i = 0; i < places.size(); ++i) {
      if (rule(names[i], zones[i], wanted)) fits.push_back(i);
    }
    // Only a rule that fits nothing passes on to the next; several fits end the search as
    // ambiguous even if a looser rule follows.
    if (fits.empty()) continue;
    if (fits.size() == 1) {
      match.kind = MatchKind::Found;
      match.place = places[fits.front()];
      return match;
    }
    match.kind = MatchKind::Ambiguous;
    for (std::size_t i = 0; i < fits.size() && i < MaxCandidates; ++i) {
      match.candidates.push_back(places[fits[i]]);
    }
    return match;
  }
  // Names that share the first letters, to show what was perhaps meant.
  const std::string start = wanted.substr(0, 3);
  // The kind stays Unknown. "Honalulu" fits no rule, but its start "hon" brings up Honolulu. Text
  // of three bytes or fewer gains nothing here, because the last rule has already tried the same
  // prefix.
  for (std::size_t i = 0; i < places.size() && match.candidates.size() < MaxCandidates; ++i) {
    if (WordBeginsWith(names[i], start)) match.candidates.push_back(places[i]);
  }
  return match;
}

std::vector<NamedPlace> PlacesContaining(const std::vector<NamedPlace>& places,
                                         std::string_view text) {
  const std::string wanted = FoldName(text);
  std::vector<NamedPlace> found;
  for (const NamedPlace& p : places) {
    // An empty string is found at position 0 of any name, which is how empty text lists every
    // place. Searching the zone too lets "argentina" find Buenos Aires through
    // America/Argentina/Buenos_Aires, and the single test adds a place once even when both fit.
    if (FoldName(p.name).find(wanted) != std::string::npos ||
        FoldName(p.zone).find(wanted) != std::string::npos) {
      found.push_back(p);
    }
  }
  return found;
}

}  // namespace quorvel::sky
