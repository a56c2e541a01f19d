// A transit of Venus on the map of the world: what each place sees of it,
// the lines where each contact happens at the same UT (isochrones), or the
// lines of equal leverage of the solar parallax on a contact's time
// (Delisle's method) or on the duration between the inner contacts
// (Halley's). Every point of a line is a place whose contact the site-contact
// search finds at the line's time (or leverage), within a tenth of a second.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "sky/events/site_contacts.hpp"
#include "sky/maps/contours.hpp"

namespace quorvel::sky::maps {

// What of the transit a place sees, by the Sun above its horizon (its
// centre, without refraction): the whole transit (from its contact I to IV),
// contact I and not IV, IV and not I, both but not all between (the Sun sets
// and rises meanwhile, near the polar circles), or neither.
enum class Sight { None, IngressOnly, EgressOnly, BothEnds, Whole };

// The Sight of a site from its contacts (the Sun's altitude from the track
// between them).
Sight SightOf(const TransitTrack& track, const Site& site, const SiteContactTimes& contacts);

// A stretch of a parallel band whose places all see the same (its ends are
// where that changes, found to a hundredth of a degree).
struct SightRun {
  double south = 0;  // degrees
  double north = 0;
  double west = 0;  // degrees, from the map's central longitude - 180 ...
  double east = 0;  // ... to + 180
  Sight sight = Sight::None;
};

enum class Leverage { None, Delisle, Halley };

// One line: an isochrone (contact 0 to 3 for I to IV, value in seconds after
// 0 h UT of the track's day), a Delisle line (that contact, value in seconds
// per arcsecond of solar parallax) or a Halley line (contact -1, the same unit
// for the duration from II to III). Drawn only where the contacts it counts
// are seen, so it may end or break at the horizon.
struct MapLine {
  int contact = 0;
  double value = 0;
  std::vector<LonLat> points;
};

struct MapRequest {
  double centralLongitude = 0;  // degrees: the runs span it +- 180
  double gridStep = 2;          // degrees between the nodes where the contacts are found
  double bandStep = 0.5;        // degrees of latitude of each band of runs
  double interval = 600;        // seconds between isochrones
  Leverage leverage = Leverage::None;
  int contact = 1;  // Delisle's contact, 0 to 3
};

struct TransitMap {
  std::array<LonLat, 2> subsolar{};         // where the Sun is overhead at geocentric I and IV
  std::array<double, 2> subsolarSeconds{};  // those instants, seconds after 0 h UT of the day
  std::vector<SightRun> runs;
  std::vector<MapLine> lines;
  double levelStep = 0;  // between neighbouring lines: seconds, or seconds per arcsecond
};

// The map of the transit of the track (geocentric contacts I and IV needed).
TransitMap MapTransit(const TransitTrack& track, const MapRequest& request);

// The leverage of the solar parallax on a site's contact (0 to 3) or, for
// contact -1, on the duration from II to III: seconds per arcsecond; nothing
// when the contacts it counts do not happen.
std::optional<double> LeverageAt(const TransitTrack& track, const Site& site, int contact);

}  // namespace quorvel::sky::maps
