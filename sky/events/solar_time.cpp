// Local mean and apparent time.
#include "sky/events/solar_time.hpp"
#include "sky/core/constants.hpp"
#include "sky/core/ephemeris.hpp"

#include <array>
#include <cmath>

namespace quorvel::sky {

namespace {

constexpr std::array<std::string_view, 3> ClockNames = {"utc", "lmt", "apparent"};
constexpr double Pi = 3.14159265358979323846;

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// x - round(x): within [-1/2, 1/2].
double Wrapped(double x) {
  return x - std::floor(x + 0.5);
}

}  // namespace

std::string_view ClockName(Clock clock) {
  return ClockNames[static_cast<std::size_t>(clock)];
}

std::optional<Clock> ParseClock(std::string_view text) {
  // "lat", local apparent time, is the apparent clock's other name.
  if (text.size() == 3 && Lower(text[0]) == 'l' && Lower(text[1]) == 'a' && Lower(text[2]) == 't') {
    return Clock::Apparent;
  }
  for (std::size_t k = 0; k < ClockNames.size(); ++k) {
    const std::string_view name = ClockNames[k];
    bool same = text.size() == name.size();
    for (std::size_t i = 0; same && i < text.size(); ++i) same = Lower(text[i]) == name[i];
    if (same) return static_cast<Clock>(k);
  }
  return std::nullopt;
}

double EquationOfTime(const Instant& instant) {
  const Ephemeris e = EphemerisAt(instant);
  const Place sun = Observe(e, Geocentre()).sun;
  // Apparent solar time at Greenwich is the Sun's hour angle + 12 h, and
  // mean solar time is UT1; both as fractions of a day.
  const double apparent = (e.gast - sun.ra) / (2 * Pi) + 0.5;
  const double mean = std::fmod(instant.ut1.whole - 0.5, 1.0) + instant.ut1.fraction;
  return Wrapped(apparent - mean) * SecondsPerDay;
}

std::optional<double> UniversalSeconds(CalendarDate date, double clockSeconds, Clock clock,
                                       double longitude) {
  const double east = Wrapped(longitude / (2 * Pi)) * SecondsPerDay;  // seconds of time
  double ut = clock == Clock::Utc ? clockSeconds : clockSeconds - east;
  if (clock == Clock::Apparent) {
    // The equation of time moves by less than 30 s a day: two passes settle it
    // far below a millisecond.
    const double mean = ut;
    for (int pass = 0; pass < 2; ++pass) {
      const std::optional<Instant> instant = InstantAt(date, ut);
      if (!instant) return std::nullopt;
      ut = mean - EquationOfTime(*instant);
    }
  }
  if (!InstantAt(date, ut)) return std::nullopt;
  return ut;
}

}  // namespace quorvel::sky
