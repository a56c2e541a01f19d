// One site's track: Venus's place on the disc at the instants one site
// measured it (quorvel-sky measure --csv writes them), and two sites' tracks
// paired into an observing log at common instants.
//
// A track is a CSV or TSV text with a header row naming at least the columns
// date, time, x and y (and optionally sigma), in any order, other columns
// ignored; # starts a comment line, blank lines are skipped. Rows as the
// observing log's (log.hpp): date YYYY-MM-DD, time hh:mm[:ss[.s]] UT, x east
// and y north in solar radii, sigma of each coordinate in solar radii.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sky/core/time.hpp"

namespace quorvel::sky {

struct TrackPoint {
  double time = 0;  // seconds after 2000-01-01 0 h UT
  double x = 0;
  double y = 0;
  std::optional<double> sigma;
};

struct TrackText {
  std::vector<TrackPoint> points;  // in order of time
  std::string problem;             // NAME:LINE: what is wrong, or NAME: what is wrong
};
TrackText ReadTrack(std::string_view text, const std::string& name);

CalendarDate TrackDate(double time, double& seconds);

// Two tracks at common instants: each fitted near each instant by a
// polynomial of degree 2 in time over PairWindow seconds either side (degree
// 1 with 2 or 3 points there), evaluated there with its sigma (from the
// points' sigma, scaled up by the fit's chi2 when they scatter more; from the
// scatter alone when the track has no sigma). The instants lie inside both
// tracks' spans, 2 PairWindow apart so that no point serves two of them.
inline constexpr double PairWindow = 300;
struct PairedLine {
  double time = 0;
  double x1 = 0;
  double y1 = 0;
  double x2 = 0;
  double y2 = 0;
  double sigma = 0;  // of each coordinate: the root mean square of the four
};
struct Pairing {
  std::vector<PairedLine> lines;
  std::string problem;  // when there are none
};
Pairing PairTracks(const std::vector<TrackPoint>& track1, const std::vector<TrackPoint>& track2);

// The pairing as an observing log reduce reads:
// date,time,x1,y1,x2,y2,sigma with the time to the hundredth of a second.
std::string PairedLogText(const Pairing& pairing);

}  // namespace quorvel::sky
