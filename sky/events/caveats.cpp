/*
 * Sorts the Sun's altitude at a site into three classes and turns the class, with Venus's phase,
 * into a flag or words. SunHeightOf alone applies the thresholds, and the other functions build on
 * its class. The names and warnings come from one table, so outputs agree in wording.
 */
#include "sky/events/caveats.hpp"

#include <array>
#include <cstddef>
#include <cstdio>
#include <string>

namespace quorvel::sky {

namespace {

// Every word said of a class, in one place.
struct SunHeightWords {
  const char* name;
  const char* warning;
};

// The rows must stay in the order of SunHeight's values, which index them. A value beyond the
// table gets the last row, "down".
const SunHeightWords& WordsOf(SunHeight height) {
  static constexpr std::array<SunHeightWords, 3> Words = {{
      {"up", ""},                        // SunHeight::Up
      {"low", "low Sun"},                // SunHeight::Low
      {"down", "Sun below the horizon"}  // SunHeight::Down
  }};
  const auto at = static_cast<std::size_t>(height);
  return at < Words.size() ? Words[at] : Words.back();
}

}  // namespace

SunHeight SunHeightOf(double altitude) {
  // Comparisons with NaN are false, so the negated test catches it. Altitude 0 is Low, and 15 is
  // already Up.
  if (!(altitude >= 0)) return SunHeight::Down;  // not a number too
  if (altitude < LowSunAltitude) return SunHeight::Low;
  return SunHeight::Up;
}

std::string SunHeightName(SunHeight height) {
  return WordsOf(height).name;
}

std::string SunHeightWarning(SunHeight height) {
  return WordsOf(height).warning;
}

bool Flagged(const Disc& disc) {
  return disc.phase != Phase::OnDisc || SunHeightOf(disc.sunAltitude) != SunHeight::Up;
}

std::string WhyNotMeasurable(const Disc& site1, const Disc& site2) {
  std::string why;
  const Disc* const discs[] = {&site1, &site2};
  for (int i = 0; i < 2; ++i) {
    const Disc& d = *discs[i];
    const std::string site = "at site " + std::to_string(i + 1);
    if (d.phase != Phase::OnDisc) {
      // Each reason after the first is preceded by "; ", and one site can give two.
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
