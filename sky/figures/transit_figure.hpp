// The transit figure, as the method is taught: the Sun's disc with Venus's
// path seen from two sites and from the Earth's centre, and a magnified
// stretch where the gap between the two chords (the parallax) can be seen.
// The figure shows the sky as it is seen: north up and east to the LEFT, so
// disc x is drawn leftwards.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sky/events/paths.hpp"
#include "sky/figures/drawing.hpp"
#include "sky/figures/geometry.hpp"
#include "sky/figures/svg.hpp"
#include "sky/places/local_time.hpp"

namespace quorvel::sky::figures {

// Where things stand on the canvas (px).
struct Layout {
  double width = 1040;
  double height = 760;
  svg::Point sunCentre{370, 400};
  double sunRadius = 300;
  Box inset{740, 450, 1020, 730};  // the magnified stretch
  Box legend{720, 60, 1030, 420};  // the key and the sites
};

// The figure's scale on the Sun: the disc's centre at the layout's centre.
Projection DiscProjection(const Layout& layout);

// The inset: the disc point at its centre (midway between the sites'
// positions at its time), how much it magnifies the figure (20, or less when
// the chords lie too far apart to fit) and the time at its centre.
struct InsetView {
  Projection projection;
  int magnification = 20;
  double seconds = 0;  // UT, as in PathPoint
};
// The inset at `seconds`, by default at the time nearest the geocentric
// greatest transit, on the 5 minutes, when both sites see the Sun (the
// greatest transit itself when they never both do).
InsetView InsetFor(const Transit& transit, const Layout& layout,
                   std::optional<double> seconds = std::nullopt);

// One observation of a log: both sites' measured positions at one time.
struct Measured {
  double seconds = 0;  // UT as in PathPoint
  double x1 = 0;       // site 1, solar radii, east
  double y1 = 0;       // north
  double x2 = 0;       // site 2
  double y2 = 0;
  std::optional<double> sigma;  // of each coordinate, solar radii, when stated
  bool setAside = false;        // by the residual rule: both positions ringed
  // At that site Venus not wholly on the disc, or the Sun low or down
  // (sky/events/caveats.hpp): the position boxed.
  bool flagged1 = false;
  bool flagged2 = false;
};

// What the figure shows besides the paths.
struct FigureNotes {
  std::vector<Measured> measured;   // drawn with their sigma circles and joined in pairs
  std::vector<std::string> result;  // lines for the legend (the log's combined result)
  std::string site1Name;            // the sites' place names for the legend and the inset;
  std::string site2Name;            // empty for "site 1" and "site 2"
  std::optional<TimeZone> zone;     // the zone of the times shown; none for UT
};

// The UT dates of the transit: 2012-06-05/06 when it crosses midnight.
std::string TransitDates(const Transit& transit);

// The whole picture of the transit.
svg::Scene TransitFigure(const Transit& transit, const FigureNotes& notes,
                         const Layout& layout = {});

}  // namespace quorvel::sky::figures
