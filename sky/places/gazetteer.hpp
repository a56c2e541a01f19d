// Places by name: the cities of the system's time-zone database and the
// observatories and historical transit stations shipped with the program.
//
//   records   NamedPlace (a place, its zone and where its position comes from)
//   parsing   ParseIso6709, ParseZoneTabLine, ParseStationLine, ZoneTabPlaces,
//             StationPlaces (pure: text in, records out)
//   names     FoldName (case and accents folded), CityOfZone
//   matching  FindPlace (exact name, else a unique prefix; candidates otherwise)
//   loading   LoadGazetteer (reads tzdata's tables; see gazetteer_files.cpp)
//
// Positions are degrees, latitude north and longitude east positive, on the
// WGS84 ellipsoid as the sources give them (the time-zone tables' are to the
// minute or second of arc: some hundred metres, far below what a contact time
// notices), heights metres.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sky/places/calendar.hpp"

namespace quorvel::sky {

struct NamedPlace {
  std::string name;       // as shown: "Honolulu", "Point Venus, Tahiti"
  double latitude = 0;    // degrees, north positive
  double longitude = 0;   // degrees, east positive
  double height = 0;      // metres above the ellipsoid (0 where the source gives none)
  std::string zone;       // tz zone name, "Pacific/Honolulu"
  std::string countries;  // ISO 3166 codes, comma-separated ("" when unknown)
  std::string source;     // where the position comes from
  std::string note;       // what the place is (a station's expedition); may be empty
  // The first day the place used the Gregorian calendar, when that is after
  // 1582 (Tobolsk: 1918-02-14); dates before it were written in the Julian
  // calendar there.
  std::optional<CivilDate> gregorianFrom;  // Gregorian
};

// ---------------------------------------------------------------- parsing

struct Coordinates {
  double latitude = 0;   // degrees
  double longitude = 0;  // degrees
};

// An ISO 6709 position as tzdata writes it, sign-degrees-minutes[-seconds]:
// +DDMM+DDDMM or +DDMMSS+DDDMMSS ("-1718-14934" is 17°18'S 149°34'W).
// Nothing for any other text, or minutes or seconds of 60 and above, or a
// latitude beyond 90 or longitude beyond 180 degrees.
std::optional<Coordinates> ParseIso6709(std::string_view text);

// One line of tzdata's zone1970.tab or zone.tab: country codes, ISO 6709
// position, zone name and an optional comment, separated by tabs. Nothing for
// a comment (#), a blank line or a line that is not of that form; `source`
// names the table in the record.
std::optional<NamedPlace> ParseZoneTabLine(std::string_view line, std::string_view source);

// Every place of a whole table, in its order, skipping lines that are not places.
std::vector<NamedPlace> ZoneTabPlaces(std::string_view text, std::string_view source);

// One line of the program's list of stations (sky/data/places.tsv), tab-separated:
//   name  latitude  longitude  height  zone  gregorian-from  source  note
// latitude and longitude decimal degrees (north, east), height metres,
// gregorian-from YYYY-MM-DD or "-". Nothing for a comment, a blank line or a
// malformed line.
std::optional<NamedPlace> ParseStationLine(std::string_view line);
std::vector<NamedPlace> StationPlaces(std::string_view text);

// The gazetteer from its three lists: the stations first, then zone1970.tab's
// cities, then those of zone.tab whose zone zone1970.tab lacks (Oslo,
// Reykjavik: zones it lists under another country's city). A zone-table city
// of the same folded name as a station is kept: the match tells them apart.
std::vector<NamedPlace> MergePlaces(std::vector<NamedPlace> stations,
                                    std::vector<NamedPlace> zone1970,
                                    const std::vector<NamedPlace>& zone);

// ---------------------------------------------------------------- matching

// The text as names are compared: letters in lower case with accents and
// ligatures folded to plain ASCII (Vardø -> vardo, Æ -> ae, ß -> ss) for the
// Latin letters of U+00C0 to U+017F; spaces, underscores, hyphens, full stops,
// commas and apostrophes as one space; leading and trailing spaces dropped.
// Other bytes (other scripts, malformed UTF-8) stay as they are.
std::string FoldName(std::string_view text);

enum class MatchKind {
  Found,      // one place
  Ambiguous,  // several places fit; candidates lists them
  Unknown,    // none fits; candidates lists names that look alike (may be empty)
};

struct PlaceMatch {
  MatchKind kind = MatchKind::Unknown;
  std::optional<NamedPlace> place;     // when found
  std::vector<NamedPlace> candidates;  // at most MaxCandidates, in the gazetteer's order
};

inline constexpr std::size_t MaxCandidates = 12;

// The place the text names. In turn, the first rule that gives any place
// decides: the folded text equals a place's folded name; it is a zone's name
// ("Pacific/Honolulu", which names its city); a place's name begins with it; a word of a place's
// name begins with it. One place is found, several are ambiguous. With none,
// the candidates are names that share the text's first three letters.
PlaceMatch FindPlace(const std::vector<NamedPlace>& places, std::string_view text);

// Every place whose folded name or zone contains the folded text (all of them
// for an empty text), in the gazetteer's order.
std::vector<NamedPlace> PlacesContaining(const std::vector<NamedPlace>& places,
                                         std::string_view text);

// ---------------------------------------------------------------- loading

// Where tzdata's tables are: /usr/share/zoneinfo.
inline constexpr std::string_view ZoneInfoFolder = "/usr/share/zoneinfo";

struct Gazetteer {
  std::vector<NamedPlace> places;
  std::string problem;  // "cannot read FILE: why", a table that could not be read (the
                        // stations are there anyway)
};

// The stations shipped with the program and the cities of zone1970.tab and
// zone.tab read from `folder`. Reads files; runs only when a name is asked for.
Gazetteer LoadGazetteer(std::string_view folder = ZoneInfoFolder);

// The stations' list as shipped (sky/data/places.tsv, compiled in).
std::string_view ShippedStations();

}  // namespace quorvel::sky
