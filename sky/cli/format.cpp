#include "sky/cli/format.hpp"

#include <erfam.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "sky/answers.hpp"

namespace quorvel::sky::cli {

namespace {

// printf into a string (the patterns are this file's own literals).
template <typename... Values>
std::string Format(const char* pattern, Values... values) {
  char buffer[256];
  const int n = std::snprintf(buffer, sizeof buffer, pattern, values...);
  return std::string(buffer, n < 0 ? 0 : std::min(static_cast<std::size_t>(n), sizeof buffer - 1));
}

// The day after a date of the Gregorian calendar.
CalendarDate NextDay(CalendarDate date) {
  const bool leap = (date.year % 4 == 0 && date.year % 100 != 0) || date.year % 400 == 0;
  constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int last = date.month == 2 && leap ? 29 : Days[date.month - 1];
  if (++date.day <= last) return date;
  date.day = 1;
  if (++date.month <= 12) return date;
  date.month = 1;
  ++date.year;
  return date;
}

nlohmann::ordered_json InstantOrNull(const std::optional<Instant>& instant) {
  return instant ? nlohmann::ordered_json(IsoText(*instant)) : nlohmann::ordered_json(nullptr);
}

}  // namespace

std::string SiderealText(double hours) {
  long seconds = std::lround(hours * 3600) % 86400;
  if (seconds < 0) seconds += 86400;
  return Format("%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

std::string IsoText(const Instant& instant) {
  long s = std::lround(instant.utSeconds);
  CalendarDate date = instant.date;
  if (s >= 86400) {
    // The last half second of a day is shown as 0 h of the next, even past
    // the range's end (a caller that shows it checks the range on it).
    s -= 86400;
    date = NextDay(date);
  }
  return DateText(date) + Format("T%02ld:%02ld:%02ldZ", s / 3600, s / 60 % 60, s % 60);
}

std::string DialogueTime(double seconds) {
  const bool negative = seconds < 0;
  // Whole microseconds of a minute are as fine as any time quorvel can use.
  const double magnitude = std::round(std::fabs(seconds) * 1e6) / 1e6;
  const double hours = std::floor(magnitude / 3600);
  const double minutes = (magnitude - hours * 3600) / 60;
  std::string digits = Format("%09.6f", minutes);  // mm.ffffff
  digits.erase(2, 1);
  while (digits.size() > 2 && digits.back() == '0') digits.pop_back();
  // Appended, not "-" + std::string: that trips GCC 12's -Wrestrict at -O3.
  std::string text = negative ? "-" : "";
  return text.append(Format("%02.0f", hours)).append(".").append(digits);
}

std::string PhaseName(Phase phase) {
  switch (phase) {
    case Phase::OffDisc: return "off-disc";
    case Phase::Entering: return "entering";
    case Phase::OnDisc: return "on-disc";
    case Phase::Leaving: return "leaving";
  }
  return "off-disc";
}

std::string AlmanacTable(const Almanac& a, const Instant& instant) {
  std::string text = "The Sun at " + IsoText(instant) + " (geocentric, apparent, of date)\n";
  text += Format("  right ascension          %12.6f deg\n", a.sunRa);
  text += Format("  declination              %12.6f deg\n", a.sunDec);
  text += Format("  radius                   %12.5f arcmin\n", a.sunRadius);
  text += Format("  sidereal time at 0 h UT  %12s hh:mm:ss (Greenwich, apparent, %s)\n",
                 SiderealText(a.siderealHours).c_str(), DateText(instant.date).c_str());
  text += Format("  distance                 %12.7f au\n", a.sunDistance);
  text += Format("  rVenus/rEarth            %12.7f\n", a.radiusRatio);
  return text;
}

std::string AlmanacAnswers(const Almanac& a) {
  return Format("%.*f\n%.*f\n%.*f\n", AngleDecimals, a.sunRa, AngleDecimals, a.sunDec,
                RadiusDecimals, a.sunRadius) +
         SiderealText(a.siderealHours) +
         Format("\n%.*f\n%.*f\n", DistanceDecimals, a.sunDistance, DistanceDecimals, a.radiusRatio);
}

nlohmann::ordered_json AlmanacJson(const Almanac& a) {
  return {{"sunRa", a.sunRa},
          {"sunDec", a.sunDec},
          {"sunRadius", a.sunRadius},
          {"sidereal", SiderealText(a.siderealHours)},
          {"siderealHours", a.siderealHours},
          {"sunDistance", a.sunDistance},
          {"radiusRatio", a.radiusRatio}};
}

std::string PredictTable(const std::vector<PredictRow>& rows) {
  std::string text =
      "time (UT)                   x1         y1         x2         y2    sun alt 1  sun alt 2  "
      "Venus 1    Venus 2\n";
  for (const PredictRow& row : rows) {
    const Disc& d1 = row.discs.site1;
    const Disc& d2 = row.discs.site2;
    text += Format("%-20s  %9.6f  %9.6f  %9.6f  %9.6f  %9.2f  %9.2f  %-9s  %s\n",
                   IsoText(row.instant).c_str(), d1.x, d1.y, d2.x, d2.y, d1.sunAltitude,
                   d2.sunAltitude, PhaseName(d1.phase).c_str(), PhaseName(d2.phase).c_str());
  }
  text +=
      "x toward increasing right ascension (east), y north, in solar radii; "
      "sun alt in degrees, no refraction\n";
  return text;
}

nlohmann::ordered_json PredictJson(const std::vector<PredictRow>& rows) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const PredictRow& row : rows) {
    list.push_back({{"time", IsoText(row.instant)},
                    {"x1", row.discs.site1.x},
                    {"y1", row.discs.site1.y},
                    {"x2", row.discs.site2.x},
                    {"y2", row.discs.site2.y},
                    {"sunAlt1", row.discs.site1.sunAltitude},
                    {"sunAlt2", row.discs.site2.sunAltitude},
                    {"phase1", PhaseName(row.discs.site1.phase)},
                    {"phase2", PhaseName(row.discs.site2.phase)}});
  }
  return list;
}

std::string Dialogue(const Almanac& almanac, const Site& site1, const Site& site2,
                     const std::vector<PredictRow>& rows) {
  std::string text = AlmanacAnswers(almanac);
  // A second site on the equator is moved a tenth of a millimetre north.
  const double latitude2 = SecondSiteLatitude(site2);
  const std::string latitude2Text =
      latitude2 == EquatorLatitude ? "0.000000001" : Format("%.*f", AngleDecimals, latitude2);
  text += Format("%.*f\n%.*f\n%s\n%.*f\n", AngleDecimals, site1.latitude * ERFA_DR2D, AngleDecimals,
                 site1.longitude * ERFA_DR2D, latitude2Text.c_str(), AngleDecimals,
                 site2.longitude * ERFA_DR2D);
  if (rows.empty()) return text;
  // The day of the first row, whose 0 h the sidereal time belongs to.
  const double base = std::floor(rows.front().seconds / SecondsPerDay) * SecondsPerDay;
  for (const PredictRow& row : rows) {
    text += DialogueTime(row.seconds - base) + "\n";
    text += Format("%.*f\n%.*f\n%.*f\n%.*f\n", PositionDecimals, row.discs.site1.x,
                   PositionDecimals, row.discs.site1.y, PositionDecimals, row.discs.site2.x,
                   PositionDecimals, row.discs.site2.y);
  }
  return text;
}

std::string ContactsTable(const Contacts& c) {
  const auto line = [](const char* name, const std::optional<Instant>& at,
                       const std::optional<double>& altitude) {
    std::string text =
        Format("  %-20s %s", name, at ? IsoText(*at).c_str() : "none (grazing transit)");
    if (altitude) text += Format("   Sun altitude %5.1f deg", *altitude);
    return text + "\n";
  };
  std::string text = "Transit of Venus (UT)\n";
  text += line("contact I", c.contact1, c.sunAltitude[0]);
  text += line("contact II", c.contact2, c.sunAltitude[1]);
  text += line("greatest transit", c.greatest, c.sunAltitude[2]);
  text += line("contact III", c.contact3, c.sunAltitude[3]);
  text += line("contact IV", c.contact4, c.sunAltitude[4]);
  text += Format("  %-20s %.1f arcsec\n", "least separation", c.separation);
  return text;
}

nlohmann::ordered_json ContactsJson(const Contacts& c) {
  return {{"contact1", InstantOrNull(c.contact1)}, {"contact2", InstantOrNull(c.contact2)},
          {"greatest", IsoText(c.greatest)},       {"contact3", InstantOrNull(c.contact3)},
          {"contact4", InstantOrNull(c.contact4)}, {"separationArcsec", c.separation}};
}

}  // namespace quorvel::sky::cli
