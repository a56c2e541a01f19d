/*
 * Sorts the Sun's altitude into up, low or down, and joins that with Venus's phase to tell which
 * views are doubtful and why. Flagged and WhyNotMeasurable both go through SunHeightOf but differ
 * in strictness: a low Sun flags a view, yet is no reason against measuring it.
 */
#include "sky/caveats.hpp"

#include <cstdio>
#include <string>

namespace quorvel::sky {

SunHeight SunHeightOf(double altitude) {
  if (!(altitude >= 0)) return SunHeight::Down;  // not a number too
  // The lower bound belongs to each class: exactly 0 is Low, exactly LowSunAltitude is Up.
  if (altitude < LowSunAltitude) return SunHeight::Low;
  return SunHeight::Up;
}

std::string SunHeightName(SunHeight height) {
  switch (height) {
    case SunHeight::Up: return "up";
    case SunHeight::Low: return "low";
    case SunHeight::Down: return "down";
  }
  return "down";
}

bool Flagged(const Disc& disc) {
  return disc.phase != Phase::OnDisc || SunHeightOf(disc.sunAltitude) != SunHeight::Up;
}

// An empty result means that no reason was found; one site can add two, one for Venus and one for
// the Sun.
std::string WhyNotMeasurable(const Disc& site1, const Disc& site2) {
  std::string why;
  const Disc* const discs[] = {&site1, &site2};
  for (int i = 0; i < 2; ++i) {
    const Disc& d = *discs[i];
    const std::string site = "at site " + std::to_string(i + 1);
    if (d.phase != Phase::OnDisc) {
      why += (why.empty() ? "" : "; ") + site + " Venus is " + PhaseText(d.phase);
    }
    if (SunHeightOf(d.sunAltitude) == SunHeight::Down) {
      char altitude[32];
      std::snprintf(altitude, sizeof altitude, "%.1f", d.sunAltitude);
      why +=
          (why.empty() ? "" : "; ") + site + " the Sun is below the horizon (" + altitude + " deg)";
    }
  }
  return why;
}

}  // namespace quorvel::sky
