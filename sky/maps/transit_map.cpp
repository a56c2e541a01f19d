// The map's grid of sites, its runs of what each place sees, and its lines,
// each point of a line placed by the site-contact search itself.
#include "sky/maps/transit_map.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "sky/core/chebyshev.hpp"
#include "sky/core/constants.hpp"
#include "sky/core/search.hpp"

namespace quorvel::sky::maps {

namespace {

constexpr double Degree = ERFA_DD2R;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double ParallaxStep = 0.05;       // the parallax scaled by 1 -+ this for the leverage
constexpr double TimeTolerance = 0.02;      // seconds: how near its level a line's point lies
constexpr double LeverageTolerance = 1e-3;  // seconds per arcsecond
constexpr double DipSamples = 600;          // seconds between the Sun's altitudes from I to IV
constexpr double DipLatitude = 45;          // degrees: nearer the equator, no night is that short
constexpr int EdgeSteps = 14;               // halvings of a run's end: 1 degree / 2^14

// Site takes latitude before longitude, in radians, the reverse of LonLat's order.
Site SiteOf(LonLat p) {
  return {p.latitude * Degree, p.longitude * Degree, 0};
}

// The longitude in the map's span [central - 180, central + 180].
double Wrapped(double longitude, double central) {
  // remainder rounds ties to even, so a difference of 180 stays 180 but 540 comes back as -180;
  // the next line turns that into 180, keeping the sign of the difference.
  double l = std::remainder(longitude - central, 360.0);
  if (l == -180 && longitude - central > 0) l = 180;
  return central + l;
}

// The Sight of a place with its contacts I and IV at tI and tIV (either NaN
// when it does not happen).
Sight SightAt(const TransitTrack& track, const Site& site, double tI, double tIV) {
  const bool first = std::isfinite(tI) && SunAltitudeAt(track, site, tI) > 0;
  const bool last = std::isfinite(tIV) && SunAltitudeAt(track, site, tIV) > 0;
  if (first && last) {
    if (std::fabs(site.latitude) >= DipLatitude * Degree) {
      for (int k = 1; tI + k * DipSamples < tIV; ++k) {
        const double t = tI + k * DipSamples;
        if (!(SunAltitudeAt(track, site, t) > 0)) return Sight::BothEnds;
      }
    }
    return Sight::Whole;
  }
  if (first) return Sight::IngressOnly;
  if (last) return Sight::EgressOnly;
  return Sight::None;
}

// NaN carries a missing contact through the fields and the interpolation, which work on plain
// numbers.
double TimeOr(const std::optional<double>& t) {
  return t ? *t : NaN;
}

// Bilinear interpolation of a grid's values at a place inside it.
double InterpolatedAt(const Field& f, double longitude, double latitude) {
  const Grid& g = f.grid;
  const double x = std::clamp((longitude - g.west) / g.step, 0.0, g.columns - 1.0);
  const double y = std::clamp((latitude - g.south) / g.step, 0.0, g.rows - 1.0);
  // On the east or north edge the index is held back one cell so that i + 1 and j + 1 exist: with
  // 181 columns, x = 180 gives i = 179 and u = 1. A NaN at one corner makes the result NaN even
  // where its weight is 0.
  const int i = std::min(static_cast<int>(x), g.columns - 2);
  const int j = std::min(static_cast<int>(y), g.rows - 2);
  const double u = x - i;
  const double v = y - j;
  return (1 - u) * (1 - v) * f.At(i, j) + u * (1 - v) * f.At(i + 1, j) +
         u * v * f.At(i + 1, j + 1) + (1 - u) * v * f.At(i, j + 1);
}

// The runs of one band, its places classified at its middle latitude every
// `step` degrees and each change placed by halving.
void BandRuns(const TransitTrack& track, const Field& first, const Field& last, double south,
              double north, double central, double step, std::vector<SightRun>& runs) {
  const double latitude = (south + north) / 2;
  // Contact times come from the grid by interpolation, without a search at each place; the Sun's
  // altitude alone is worked out for the place itself.
  const auto sight = [&](double longitude) {
    const Site site = SiteOf({longitude, latitude});
    return SightAt(track, site, InterpolatedAt(first, longitude, latitude),
                   InterpolatedAt(last, longitude, latitude));
  };
  const double west = central - 180;
  const int samples = static_cast<int>(std::lround(360 / step));
  double start = west;
  Sight current = sight(west);
  for (int k = 1; k <= samples; ++k) {
    // Counting from the west edge in equal parts of 360 makes the last sample fall on the east
    // edge. A change that reverts between two samples is missed.
    const double longitude = west + k * 360.0 / samples;
    const Sight here = sight(longitude);
    if (here == current) continue;
    // The sight is still the current one at the left end and differs at the right. The next run
    // starts at this same edge, so the runs leave no gap.
    const double edge = Boundary([&](double l) { return sight(l) == current; },
                                 longitude - 360.0 / samples, longitude, EdgeSteps);
    runs.push_back({south, north, start, edge, current});
    start = edge;
    current = here;
  }
  runs.push_back({south, north, start, central + 180, current});
}

// A point of the edge from a to b at s (0 to 1).
LonLat Along(LonLat a, LonLat b, double s) {
  return {a.longitude + s * (b.longitude - a.longitude),
          a.latitude + s * (b.latitude - a.latitude)};
}

bool Seen(const SiteContactTimes& c, int contact) {
  // A negative contact stands for the duration, which needs II and III both seen.
  if (contact < 0) return c.times[1] && c.times[2] && c.sunAltitude[1] > 0 && c.sunAltitude[2] > 0;
  const auto k = static_cast<std::size_t>(contact);
  return c.times[k] && c.sunAltitude[k] > 0;
}

// The levels, multiples of step, within the values of the nodes where the
// contacts are seen.
std::vector<double> Levels(const Field& f, const std::vector<SiteContactTimes>& nodes, int contact,
                           double step) {
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  for (std::size_t n = 0; n < nodes.size(); ++n) {
    if (!Seen(nodes[n], contact) || !std::isfinite(f.values[n])) continue;
    low = std::min(low, f.values[n]);
    high = std::max(high, f.values[n]);
  }
  std::vector<double> levels;
  // With no seen node low is still infinite and there are no levels. For values 1250 to 3100 and
  // step 600, k runs from 3 to 5: 1800, 2400, 3000.
  if (!(low <= high)) return levels;
  for (double k = std::ceil(low / step); k * step <= high; ++k) levels.push_back(k * step);
  return levels;
}

// A step from 1, 2, 5 times a power of ten with at most `most` levels in the range.
double NiceStep(double low, double high, int most) {
  // For a range of 100 and at most 12, a step of 5 gives 20 and is passed over, while 10 gives 10
  // and is taken. A zero range takes the first step, 0.01.
  for (double power = 0.01;; power *= 10) {
    for (const double m : {1.0, 2.0, 5.0}) {
      if ((high - low) / (m * power) <= most) return m * power;
    }
  }
}

}  // namespace

Sight SightOf(const TransitTrack& track, const Site& site, const SiteContactTimes& contacts) {
  return SightAt(track, site, TimeOr(contacts.times[0]), TimeOr(contacts.times[3]));
}

// A central difference: the contacts are searched with the parallax 5 percent larger and smaller,
// and the change in time is divided by the change in parallax. If the parallax is 8.8 arcseconds,
// that change is 0.88, so 44 s between the two gives 50 s per arcsecond. Both searches must
// succeed, so near the limit of a contact there may be no leverage though the contact itself
// happens.
std::optional<double> LeverageAt(const TransitTrack& track, const Site& site, int contact) {
  const SiteContactTimes more = SiteContactsAt(track, site, 1 + ParallaxStep);
  const SiteContactTimes less = SiteContactsAt(track, site, 1 - ParallaxStep);
  const auto measure = [contact](const SiteContactTimes& c) -> std::optional<double> {
    if (contact < 0) {
      if (!c.times[1] || !c.times[2]) return std::nullopt;
      return *c.times[2] - *c.times[1];
    }
    return c.times[static_cast<std::size_t>(contact)];
  };
  const std::optional<double> a = measure(more);
  const std::optional<double> b = measure(less);
  if (!a || !b) return std::nullopt;
  return (*a - *b) / (2 * ParallaxStep * SolarParallaxArcsec);
}

TransitMap MapTransit(const TransitTrack& track, const MapRequest& request) {
  TransitMap map;
  // Where the Sun is overhead: its geocentric direction of date against the
  // Earth turned by the sidereal time.
  for (std::size_t e = 0; e < 2; ++e) {
    const std::optional<double> t = track.geocentric[e == 0 ? 0 : 3];
    if (!t) continue;
    const ChebyshevValue sun = ChebyshevAt(track.sun, 0, *t / SecondsPerDay);
    const double gast = track.gast + track.gastRate * (*t - track.start);
    const double x = sun.value[0];
    const double y = sun.value[1];
    const double z = sun.value[2];
    // Right ascension less sidereal time is the east longitude where the Sun stands on the
    // meridian, and its declination is the latitude.
    map.subsolar[e] = {Wrapped((std::atan2(y, x) - gast) / Degree, request.centralLongitude),
                       std::atan2(z, std::hypot(x, y)) / Degree};
    map.subsolarSeconds[e] = *t;
  }

  Grid grid;
  grid.step = request.gridStep;
  grid.west = request.centralLongitude - 180;
  grid.south = -90;
  // One node more than there are steps, so both edges of the map have nodes: a step of 2 gives 181
  // by 91. The step should divide 180 evenly for the last row to lie on the pole.
  grid.columns = static_cast<int>(std::lround(360 / grid.step)) + 1;
  grid.rows = static_cast<int>(std::lround(180 / grid.step)) + 1;
  const std::size_t count =
      static_cast<std::size_t>(grid.columns) * static_cast<std::size_t>(grid.rows);
  std::vector<SiteContactTimes> nodes(count);
  std::vector<Field> times(4, Field{grid, std::vector<double>(count, NaN)});
  for (int j = 0; j < grid.rows; ++j) {
    for (int i = 0; i < grid.columns; ++i) {
      const std::size_t n = static_cast<std::size_t>(j) * static_cast<std::size_t>(grid.columns) +
                            static_cast<std::size_t>(i);
      nodes[n] = SiteContactsAt(track, SiteOf(grid.Node(i, j)), 1);
      for (std::size_t k = 0; k < 4; ++k) times[k].values[n] = TimeOr(nodes[n].times[k]);
    }
  }

  const int bands = static_cast<int>(std::lround(180 / request.bandStep));
  for (int b = 0; b < bands; ++b) {
    const double south = -90 + b * 180.0 / bands;
    BandRuns(track, times[0], times[3], south, south + 180.0 / bands, request.centralLongitude,
             grid.step / 2, map.runs);
  }

  if (request.leverage == Leverage::None) {
    map.levelStep = request.interval;
    for (int k = 0; k < 4; ++k) {
      const Field& field = times[static_cast<std::size_t>(k)];
      for (const double level : Levels(field, nodes, k, request.interval)) {
        const EdgeCrossing crossing = [&](LonLat a, LonLat b, double va,
                                          double vb) -> std::optional<LonLat> {
          // Seen, below, judges the contacts of the latest trial point, so it relies on the search
          // ending at or very near the s it returns.
          SiteContactTimes last;
          // ContourLines passes edges whose ends lie on either side of the level, so the values
          // less the level bracket a zero: 1750 and 1850 at level 1800 give -50 and 50.
          const double s = CrossingToValue(
              [&](double at) {
                last = SiteContactsAt(track, SiteOf(Along(a, b, at)), 1);
                return TimeOr(last.times[static_cast<std::size_t>(k)]) - level;
              },
              FalsePosition{0, 1, va - level, vb - level}, TimeTolerance);
          if (!std::isfinite(s) || !Seen(last, k)) return std::nullopt;
          return Along(a, b, s);
        };
        for (std::vector<LonLat>& line : ContourLines(field, level, crossing)) {
          map.lines.push_back({k, level, std::move(line)});
        }
      }
    }
    return map;
  }

  const int contact = request.leverage == Leverage::Halley ? -1 : request.contact;
  Field leverage{grid, std::vector<double>(count, NaN)};
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  for (int j = 0; j < grid.rows; ++j) {
    for (int i = 0; i < grid.columns; ++i) {
      const std::size_t n = static_cast<std::size_t>(j) * static_cast<std::size_t>(grid.columns) +
                            static_cast<std::size_t>(i);
      const std::optional<double> l = LeverageAt(track, SiteOf(grid.Node(i, j)), contact);
      if (!l) continue;
      leverage.values[n] = *l;
      // Unseen nodes keep their leverage but do not widen the range: lines can then run on past
      // the last seen node and break where the crossing itself is unseen.
      if (Seen(nodes[n], contact)) {
        low = std::min(low, *l);
        high = std::max(high, *l);
      }
    }
  }
  // No node with a leverage sees the contact: the map goes back with its runs and no lines.
  if (!(low <= high)) return map;
  map.levelStep = NiceStep(low, high, 12);
  for (const double level : Levels(leverage, nodes, contact, map.levelStep)) {
    const EdgeCrossing crossing = [&](LonLat a, LonLat b, double va,
                                      double vb) -> std::optional<LonLat> {
      const double s = CrossingToValue(
          [&](double at) {
            const std::optional<double> l = LeverageAt(track, SiteOf(Along(a, b, at)), contact);
            return l ? *l - level : NaN;
          },
          FalsePosition{0, 1, va - level, vb - level}, LeverageTolerance);
      if (!std::isfinite(s)) return std::nullopt;
      const LonLat p = Along(a, b, s);
      // LeverageAt searches with altered parallaxes, so the contacts at the true one have to be
      // found again before their visibility can be judged.
      if (!Seen(SiteContactsAt(track, SiteOf(p), 1), contact)) return std::nullopt;
      return p;
    };
    for (std::vector<LonLat>& line : ContourLines(leverage, level, crossing)) {
      map.lines.push_back({contact, level, std::move(line)});
    }
  }
  return map;
}

}  // namespace quorvel::sky::maps
