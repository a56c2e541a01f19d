/*
 * Turns computed almanacs, predictions and contacts into what the commands print: aligned tables,
 * CSV, JSON and the bare lines that answer quorvel's prompts. The functions return their text or
 * JSON and print nothing, and they share no state. Tables, CSV and JSON carry the conventions
 * behind the results, made from the same instants as the rows; the bare answers leave them out,
 * since each line there is one answer. Almanacs and instants come as two vectors paired by index,
 * so callers must keep them in the same order.
 */
#include "sky/cli/format.hpp"

#include <erfam.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>

#include "sky/cli/conventions.hpp"
#include "sky/cli/json.hpp"
#include "sky/events/answers.hpp"
#include "sky/text/format.hpp"
#include "sky/text/time_text.hpp"

namespace quorvel::sky::cli {

namespace {

// The time column's heading: "time (UTC)".
std::string TimeHeading(const std::vector<Instant>& instants) {
  return "time (" + TimeScalesText(instants) + ")";
}

}  // namespace

// Writes a time as hours, a point, then the minutes and their decimal fraction run together. 19815
// s is 5 h and 30.25 min: the minutes print as "30.250000", lose their point, then their trailing
// zeros, and the result is "05.3025". A negative time is written as its magnitude with a minus in
// front.
std::string DialogueTime(double seconds) {
  const bool negative = seconds < 0;
  // Whole microseconds of a minute are as fine as any time quorvel can use.
  const double magnitude = std::round(std::fabs(seconds) * 1e6) / 1e6;
  const double hours = std::floor(magnitude / 3600);
  const double minutes = (magnitude - hours * 3600) / 60;
  std::string digits = Format("%09.6f", minutes);  // mm.ffffff
  // The zero padding to nine characters puts the point at index 2. The loop after this stops at
  // two digits so that whole minutes survive: 5 h 30 min gives "05.30" and 0 gives "00.00".
  digits.erase(2, 1);
  while (digits.size() > 2 && digits.back() == '0') digits.pop_back();
  return (negative ? "-" : "") + Format("%02.0f", hours) + "." + digits;
}

// The precision falls as the uncertainty grows: 4.26 s gives "±4.3 s", 42.4 s gives "±42 s" and
// 900 s gives "±15.0 min". No uncertainty gives an empty text, which leaves the table's column
// blank.
std::string UncertaintyText(const std::optional<TimeUncertainty>& u) {
  if (!u) return "";
  if (u->total < 10) return Format("\u00b1%.1f s", u->total);
  if (u->total < 600) return Format("\u00b1%.0f s", u->total);
  return Format("\u00b1%.1f min", u->total / 60);
}

std::string UncertaintyNote(std::span<const std::optional<TimeUncertainty>> all) {
  // Points into the caller's span, so nothing is copied. The three parts printed below all come
  // from this one entry, the one with the largest total, and are not the largest of each part
  // taken separately.
  const TimeUncertainty* largest = nullptr;
  for (const std::optional<TimeUncertainty>& u : all) {
    if (u && (largest == nullptr || u->total > largest->total)) largest = &*u;
  }
  // Without a single uncertainty there is no ± in the table to explain, so the note is left out.
  if (largest == nullptr) return "";
  const auto seconds = [](double s) { return Format(s < 10 ? "%.2f s" : "%.0f s", s); };
  return "\u00b1: one standard deviation of the time, from Delta T (up to " +
         seconds(largest->deltaT) + " here), the ephemeris (" + seconds(largest->ephemeris) +
         ") and the conventions (" + seconds(largest->conventions) + ")\n";
}

std::string AlmanacTable(const Almanac& a, const Instant& instant, const Conventions& conventions) {
  std::string text = "The Sun at " + IsoText(instant) + " " + TimeScaleName(instant.scale) +
                     " (geocentric, apparent, of date)\n";
  text += Format("  right ascension          %12.6f deg\n", a.sunRa);
  text += Format("  declination              %12.6f deg\n", a.sunDec);
  text += Format("  radius                   %12.5f arcmin\n", a.sunRadius);
  // The sidereal time belongs to 0 h of the date, not to the instant in the title, so the line
  // names the scale and the date again: an instant at 05:30 still shows the value for 0 h.
  text += Format("  sidereal time at 0 h %s %12s hh:mm:ss (Greenwich, apparent, %s)\n",
                 TimeScaleName(instant.scale).c_str(), SiderealText(a.siderealHours).c_str(),
                 DateText(instant.date).c_str());
  text += Format("  distance                 %12.7f au\n", a.sunDistance);
  text += Format("  rVenus/rEarth            %12.7f\n", a.radiusRatio);
  text += Format("Venus: right ascension %.6f deg, declination %.6f deg, distance %.7f au\n",
                 a.venusRa, a.venusDec, a.venusDistance);
  return text + ConventionsText(conventions, {instant});
}

// One answer a line, in the order of the prompts: right ascension, declination, radius, sidereal
// time, distance, ratio. The order and the absence of labels are the format itself, and Dialogue
// begins with this same text, so a change here reaches both. Each "%.*f" takes its number of
// decimals from the argument before the value.
std::string AlmanacAnswers(const Almanac& a) {
  return Format("%.*f\n%.*f\n%.*f\n", AngleDecimals, a.sunRa, AngleDecimals, a.sunDec,
                RadiusDecimals, a.sunRadius) +
         SiderealText(a.siderealHours) +
         Format("\n%.*f\n%.*f\n", DistanceDecimals, a.sunDistance, DistanceDecimals, a.radiusRatio);
}

nlohmann::ordered_json AlmanacJson(const Almanac& a, const Instant& instant,
                                   const Conventions& conventions) {
  nlohmann::ordered_json json = TimedAlmanac{instant, a};
  // An ordered_json keeps the order of insertion, so the conventions come after the almanac's own
  // keys.
  json["conventions"] = ConventionsJson(conventions, {instant});
  return json;
}

std::string AlmanacRows(const std::vector<Almanac>& almanacs, const std::vector<Instant>& instants,
                        const Conventions& conventions, bool venus) {
  // The widths here repeat those of the row format in the loop below; the two must be changed
  // together or the columns drift from their headings.
  std::string text = Format("%-21s %11s %10s %10s %9s %11s %10s", TimeHeading(instants).c_str(),
                            "Sun RA", "Sun Dec", "radius'", "ST 0h", "distance", "rV/rE");
  if (venus) text += Format(" %11s %10s", "Venus RA", "Venus Dec");
  text += "\n";
  // Stops at the shorter vector, so neither is read past its end if their lengths differ.
  for (std::size_t i = 0; i < almanacs.size() && i < instants.size(); ++i) {
    const Almanac& a = almanacs[i];
    text += Format("%-21s %11.6f %10.6f %10.5f %9s %11.7f %10.7f", IsoText(instants[i]).c_str(),
                   a.sunRa, a.sunDec, a.sunRadius, SiderealText(a.siderealHours).c_str(),
                   a.sunDistance, a.radiusRatio);
    if (venus) text += Format(" %11.6f %10.6f", a.venusRa, a.venusDec);
    text += "\n";
  }
  text +=
      "Geocentric, apparent, of date; degrees; radius in arcminutes; ST 0h: Greenwich apparent "
      "sidereal time at 0 h of the date; distance in au\n";
  return text + ConventionsText(conventions, instants);
}

std::string AlmanacCsv(const std::vector<Almanac>& almanacs, const std::vector<Instant>& instants,
                       const Conventions& conventions, bool venus) {
  std::string text;
  // Each line of the conventions becomes a "# " line ahead of the column names, so a reader of
  // this CSV has to skip lines that begin with "#". getline drops the line's end, which is why it
  // is added again.
  std::istringstream notes(ConventionsText(conventions, instants));
  for (std::string line; std::getline(notes, line);) text += "# " + line + "\n";
  text +=
      "time,timeScale,deltaT,sunRa,sunDec,sunRadius,sidereal,siderealHours,sunDistance,"
      "radiusRatio";
  text += venus ? ",venusRa,venusDec,venusDistance\n" : "\n";
  for (std::size_t i = 0; i < almanacs.size() && i < instants.size(); ++i) {
    const Almanac& a = almanacs[i];
    const Instant& at = instants[i];
    // The sidereal time is given twice, as text and as decimal hours, and the fields must follow
    // the order of the heading above.
    text += Format("%s,%s,%.3f,%.7f,%.7f,%.6f,%s,%.9f,%.9f,%.9f", IsoText(at).c_str(),
                   TimeScaleName(at.scale).c_str(), at.deltaT, a.sunRa, a.sunDec, a.sunRadius,
                   SiderealText(a.siderealHours).c_str(), a.siderealHours, a.sunDistance,
                   a.radiusRatio);
    if (venus) text += Format(",%.7f,%.7f,%.9f", a.venusRa, a.venusDec, a.venusDistance);
    text += "\n";
  }
  return text;
}

nlohmann::ordered_json AlmanacListJson(const std::vector<Almanac>& almanacs,
                                       const std::vector<Instant>& instants,
                                       const Conventions& conventions) {
  std::vector<TimedAlmanac> rows;
  rows.reserve(almanacs.size());
  for (std::size_t i = 0; i < almanacs.size() && i < instants.size(); ++i) {
    rows.push_back({instants[i], almanacs[i]});
  }
  // A braced list of pairs that each begin with a string becomes a JSON object. The conventions
  // stand once for the whole list and are not repeated in every row.
  return {{"conventions", ConventionsJson(conventions, instants)}, {"instants", rows}};
}

// Gives PredictTable and PredictJson the instants in row order, for the time heading and the
// conventions.
std::vector<Instant> InstantsOf(const std::vector<PredictRow>& rows) {
  std::vector<Instant> instants;
  instants.reserve(rows.size());
  for (const PredictRow& row : rows) instants.push_back(row.instant);
  return instants;
}

std::string PredictTable(const std::vector<PredictRow>& rows, const Conventions& conventions) {
  const std::vector<Instant> instants = InstantsOf(rows);
  std::string text = Format("%-20s", TimeHeading(instants).c_str()) +
                     "        x1         y1         x2         y2    sun alt 1  sun alt 2  "
                     "Venus 1    Venus 2    Sun 1  Sun 2\n";
  for (const PredictRow& row : rows) {
    const Disc& d1 = row.discs.site1;
    const Disc& d2 = row.discs.site2;
    text += Format("%-20s  %9.6f  %9.6f  %9.6f  %9.6f  %9.2f  %9.2f  %-9s  %-9s  %-5s  %s\n",
                   IsoText(row.instant).c_str(), d1.x, d1.y, d2.x, d2.y, d1.sunAltitude,
                   d2.sunAltitude, PhaseName(d1.phase).c_str(), PhaseName(d2.phase).c_str(),
                   SunHeightName(SunHeightOf(d1.sunAltitude)).c_str(),
                   SunHeightName(SunHeightOf(d2.sunAltitude)).c_str());
  }
  text +=
      "x toward increasing right ascension (east), y north, in solar radii; "
      "sun alt in degrees, no refraction\n";
  // Format reads "%%" as one percent sign. The limit in degrees follows LowSunAltitude, but the
  // 0.4 % is fixed text and has to be revised by hand if that constant changes.
  text += Format(
      "Sun: up, low (below %.0f degrees: refraction squashes the disc's vertical diameter by 0.4 "
      "%% "
      "or more) or down (below the horizon)\n",
      LowSunAltitude);
  return text + ConventionsText(conventions, instants);
}

nlohmann::ordered_json PredictJson(const std::vector<PredictRow>& rows,
                                   const Conventions& conventions) {
  return {{"conventions", ConventionsJson(conventions, InstantsOf(rows))}, {"rows", rows}};
}

// Writes a whole session's answers, one a line: the almanac's six, latitude and longitude of each
// site, then five for each row, the time and both discs' x and y. Two rows make 6 + 4 + 2 * 5 = 20
// lines. The sites hold radians and are written in degrees.
std::string Dialogue(const Almanac& almanac, const Site& site1, const Site& site2,
                     const std::vector<PredictRow>& rows) {
  std::string text = AlmanacAnswers(almanac);
  // A second site on the equator is moved a tenth of a millimetre north.
  const double latitude2 = SecondSiteLatitude(site2);
  // The comparison is exact: the fixed text, with its nine decimals, is used only when
  // SecondSiteLatitude gives EquatorLatitude itself, and any other latitude is written with
  // AngleDecimals.
  const std::string latitude2Text =
      latitude2 == EquatorLatitude ? "0.000000001" : Format("%.*f", AngleDecimals, latitude2);
  text += Format("%.*f\n%.*f\n%s\n%.*f\n", AngleDecimals, site1.latitude * ERFA_DR2D, AngleDecimals,
                 site1.longitude * ERFA_DR2D, latitude2Text.c_str(), AngleDecimals,
                 site2.longitude * ERFA_DR2D);
  // Without rows the answers end after the sites, and rows.front() below needs at least one.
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

std::string ContactsTable(const Contacts& c, const ContactsRequest& request) {
  // The order here is shared with `names` and with the uncertainty, position angle, altitude and
  // azimuth arrays of `c`, which are read with the same index; moving one entry means moving it in
  // all of them.
  const std::optional<Instant> all[5] = {c.contact1, c.contact2, c.greatest, c.contact3,
                                         c.contact4};
  const char* names[5] = {"contact I", "contact II", "greatest transit", "contact III",
                          "contact IV"};
  // Contacts that do not occur are left out, so the time scales and conventions speak only of
  // instants the table shows.
  std::vector<Instant> instants;
  for (const std::optional<Instant>& at : all) {
    if (at) instants.push_back(*at);
  }
  bool flagged = false;
  std::string text = "Transit of Venus (" + TimeScalesText(instants) +
                     (request.site ? "; from the site" : "; from the Earth's centre") + ")\n";
  for (std::size_t i = 0; i < 5; ++i) {
    // The string from IsoText lives until the end of this whole expression, so its c_str() stays
    // valid while Format reads it.
    text +=
        Format("  %-20s %-20s %-9s", names[i], all[i] ? IsoText(*all[i]).c_str() : "none (grazing)",
               UncertaintyText(c.uncertainty[i]).c_str());
    if (c.positionAngle[i]) text += Format("  PA %5.1f deg", *c.positionAngle[i]);
    if (c.sunAltitude[i] && c.sunAzimuth[i]) {
      text += Format("   Sun altitude %5.1f deg, azimuth %5.1f deg", *c.sunAltitude[i],
                     *c.sunAzimuth[i]);
      const SunHeight height = SunHeightOf(*c.sunAltitude[i]);
      if (height != SunHeight::Up) text += "  (Sun " + SunHeightName(height) + ")";
      // Once set it stays set, so one low or down Sun among the five rows brings the explanation
      // below, and it is printed once.
      flagged = flagged || height != SunHeight::Up;
    }
    text += "\n";
  }
  text += Format("  %-20s %.1f arcsec\n", "least separation", c.separation);
  text += UncertaintyNote(c.uncertainty);
  text += "PA: Venus's centre from the Sun's, degrees from the north point towards the east";
  text += request.site ? "; altitude without refraction, azimuth from the north towards the east\n"
                       : "\n";
  if (flagged) {
    text += Format(
        "Sun low: below %.0f degrees, where refraction squashes the disc's vertical diameter by "
        "0.4 %% or more; Sun down: below the horizon\n",
        LowSunAltitude);
  }
  // The line appears only when the parallax was changed. A parallax of 10 against 8.794143
  // arcseconds is a scale of 1.137120, and the line shows the product, the ephemeris's value and
  // the scale.
  if (request.parallaxScale != 1) {
    text += Format("Solar parallax %.6f\" (the ephemeris's %.6f\" times %.6f)\n",
                   SolarParallaxArcsec * request.parallaxScale, SolarParallaxArcsec,
                   request.parallaxScale);
  }
  return text + ConventionsText(request.conventions, instants);
}

nlohmann::ordered_json ContactsJson(const Contacts& c, const ContactsRequest& request) {
  std::vector<Instant> instants;
  // The elements of this list must all have one type, so the greatest transit is wrapped in an
  // optional like the contacts.
  for (const std::optional<Instant>& at :
       {c.contact1, c.contact2, std::optional<Instant>(c.greatest), c.contact3, c.contact4}) {
    if (at) instants.push_back(*at);
  }
  nlohmann::ordered_json json = c;
  // The key is written even without a site, as null, so that readers can tell a result for the
  // Earth's centre without testing for a missing key.
  json["site"] = request.site ? nlohmann::ordered_json(*request.site) : nullptr;
  json["solarParallaxArcsec"] = SolarParallaxArcsec * request.parallaxScale;
  json["conventions"] = ConventionsJson(request.conventions, instants);
  return json;
}

}  // namespace quorvel::sky::cli
