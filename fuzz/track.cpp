// One site's track (quorvel-sky measure --csv, read by reduce) on any text,
// and two copies of it paired. No undefined behaviour; a track read keeps
// its promises (sorted, coordinates and sigma in range), or says why not.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sky/reduction/log.hpp"
#include "sky/reduction/track.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvel::sky;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const TrackText track = ReadTrack(text, "t");
  if (!track.problem.empty()) return 0;
  if (track.points.empty()) std::abort();
  for (std::size_t i = 0; i < track.points.size(); ++i) {
    const TrackPoint& p = track.points[i];
    if (!(std::fabs(p.x) <= MaxDiscCoordinate) || !(std::fabs(p.y) <= MaxDiscCoordinate)) {
      std::abort();
    }
    if (p.sigma && !(*p.sigma >= MinSigma && *p.sigma <= MaxSigma)) std::abort();
    if (i > 0 && track.points[i - 1].time > p.time) std::abort();
  }
  const Pairing pairing = PairTracks(track.points, track.points);
  if (pairing.lines.empty() && pairing.problem.empty()) std::abort();
  for (const PairedLine& l : pairing.lines) {
    if (!(l.sigma >= MinSigma && l.sigma <= MaxSigma)) std::abort();
  }
  PairedLogText(pairing);
  return 0;
}
