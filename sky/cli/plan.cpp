/*
 * Writes a finished transit plan as a table for reading or as CSV. Both walk the plan's sites and,
 * within each, its moments; the table adds a heading on local time, the Sun's rising and setting,
 * and the stretches that pairs of sites share. The plan is only read here, with its instants and
 * local times already worked out. Angles of the site's longitude and latitude are in radians and
 * are divided by ERFA_DD2R wherever degrees are needed.
 */
#include "sky/cli/plan.hpp"

#include <erfam.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "sky/cli/conventions.hpp"
#include "sky/cli/format.hpp"
#include "sky/text/format.hpp"
#include "sky/text/time_text.hpp"
#include "sky/text/utf8.hpp"

namespace quorvel::sky::cli {

namespace {

// Indexed by the moment's enumeration value, so the order here must follow the enumeration's.
constexpr const char* MomentNames[MomentCount] = {"contact I", "contact II", "greatest transit",
                                                  "contact III", "contact IV"};

std::string Padded(const std::string& text, std::size_t width) {
  const std::size_t n = DisplayWidth(text);
  return text + std::string(n < width ? width - n : 0, ' ');
}

// Index 10 is the T after a ten-character date; it becomes a blank for reading.
std::string UtText(const Instant& instant) {
  std::string iso = IsoText(instant);
  iso[10] = ' ';
  if (iso.back() == 'Z') iso.pop_back();  // UTC's mark: the column says UT
  return iso;
}

// Rounded to whole minutes before being split into hours, so 3599 s reads "1 h 00 min" and never
// "0 h 60 min".
std::string Duration(double seconds) {
  const long minutes = std::lround(seconds / 60);
  return Format("%ld h %02ld min", minutes / 60, minutes % 60);
}

// What the site's local time is, for the heading.
std::string ZoneHeading(const LocalSitePlan& s) {
  if (!s.zone) return "UT only (--tz ZONE gives local time)";
  std::string kinds;
  bool mean = false;
  for (const PlanMoment& m : s.moments) {
    // Moments in apparent time are left out of the list of offsets, because that time is described
    // by its own sentence at the end. Those in mean time are only noted, as one offset from the
    // longitude covers them all.
    if (!m.local || m.local->apparentTime) continue;
    if (m.local->meanTime) {
      mean = true;
      continue;
    }
    const std::string kind = m.local->abbreviation + " = " + OffsetText(m.local->offset, true);
    // Each abbreviation with its offset is listed once, in the order of the moments; a change of
    // clocks during the transit therefore shows both.
    if (kinds.find(kind) == std::string::npos) kinds += (kinds.empty() ? "" : ", ") + kind;
  }
  std::string text = "local time " + s.zone->name;
  if (!kinds.empty()) text += ", " + kinds;
  if (mean) {
    const long offset = MeanTimeOffset(s.plan.site.longitude / ERFA_DD2R);
    bool noCivilTime = false;
    for (const PlanMoment& m : s.moments)
      noCivilTime = noCivilTime || (m.local && m.local->noCivilTime);
    text += std::string(kinds.empty() ? ": " : "; ") +
            "local mean time of the site's longitude, LMT = " + OffsetText(offset, true) +
            (noCivilTime               ? " (the time-zone database has no civil time there then)"
             : s.zone->zone != nullptr ? " (no standard time there yet)"
                                       : "");
  }
  if (s.zone->apparent) {
    text +=
        ": local apparent time of the site's longitude, LAT = LMT + the equation of time "
        "at each instant";
  }
  return text;
}

// A missing event is a dash. Otherwise the local clock is preferred, with UT as the fallback when
// the site has no local time for it.
std::string EventText(const std::optional<Instant>& at, const std::optional<LocalTime>& local) {
  if (!at) return "-";
  if (local) return ClockText(local->seconds) + " " + local->abbreviation;
  // The remainder after whole days leaves the time of day.
  return ClockText(std::fmod(ShownSeconds(*at), SecondsPerDay)) + " UT";
}

std::string DayText(const PlanDay& day) {
  std::string text = "Sun on " + CivilDateText(day.date);
  if (day.julianDate) text += " (Julian " + CivilDateText(*day.julianDate) + ")";
  text += ": ";
  // The two all-day cases return first, so rising and setting are only spoken of on days that have
  // neither.
  if (day.sun.upAllDay) return text + "up all day";
  if (day.sun.downAllDay) return text + "down all day";
  return text + "rises " + EventText(day.sun.rise, day.rise) + ", sets " +
         EventText(day.sun.set, day.set);
}

}  // namespace

std::string LocalText(const LocalTime& local) {
  return CivilDateText(local.date) + " " + ClockText(local.seconds) + " " + local.abbreviation;
}

// Needs at least one site, and a first site with a contact I: the heading takes its date from that
// contact, in UT.
std::string PlanTable(const Plan& plan) {
  const Instant& first = plan.sites.front().plan.contacts.contact1.value();
  std::string text = "Transit of Venus of " + IsoText(first).substr(0, 10) +
                     ", as each site sees it; times UT and local\n";
  for (const LocalSitePlan& s : plan.sites) {
    text += "\n";
    text += SiteLabel(s.given);
    if (!s.given.name.empty()) text += " (" + CoordinatesText(s.plan.site) + ")";
    text += Format(", %.0f m; ", s.plan.site.height) + ZoneHeading(s) + "\n";
    // The local times are made in a first pass, since the column's width has to be known before
    // the header and the rows can be written. They are kept in the order of the moments and picked
    // up again by index.
    std::vector<std::string> locals;
    std::size_t localWidth = 10;
    for (const PlanMoment& m : s.moments) {
      std::string local = m.local ? LocalText(*m.local) : "";
      if (m.julianDate) local += " (Julian " + CivilDateText(*m.julianDate) + ")";
      localWidth = std::max(localWidth, DisplayWidth(local));
      locals.push_back(local);
    }
    // The widths 18, 21, 9 and localWidth + 2 are repeated in the rows below; a change to one has
    // to be made in both.
    text += Padded("", 18) + Padded("UT", 21) + Padded("\u00b1", 9) +
            Padded(s.zone ? "local" : "", localWidth + 2) +
            "Sun alt  azimuth  PA north  PA zenith  s/arcsec  visible\n";
    for (std::size_t i = 0; i < s.moments.size(); ++i) {
      const MomentView& v = s.moments[i].view;
      text += Padded(MomentNames[static_cast<std::size_t>(v.moment)], 18) +
              Padded(UtText(v.instant), 21) + Padded(UncertaintyText(v.uncertainty), 9) +
              Padded(locals[i], localWidth + 2) +
              Format("%6.1f\u00b0  %6.1f\u00b0   %6.1f\u00b0    %6.1f\u00b0  %+8.1f  %s\n",
                     v.sun.altitude, v.sun.azimuth, v.sun.positionAngle, v.sun.vertexAngle,
                     v.secondsPerArcsec, v.visible ? "yes" : "no");
    }
    for (const PlanDay& day : s.days) text += DayText(day) + "\n";
    // Gathered per site, so the note under each block speaks only of the uncertainties shown in
    // it.
    std::vector<std::optional<TimeUncertainty>> uncertainties;
    for (const PlanMoment& m : s.moments) uncertainties.push_back(m.view.uncertainty);
    text += UncertaintyNote(uncertainties);
  }
  if (!plan.pairs.empty()) text += "\n";
  for (const PairStretches& p : plan.pairs) {
    // A pair holds positions in plan.sites rather than sites, so the sites must keep their order
    // once the pairs are made.
    text += SiteLabel(plan.sites[p.first].given) + " and " + SiteLabel(plan.sites[p.second].given) +
            Format(" both see Venus on the disc with the Sun above %g\u00b0: ", plan.minAltitude);
    if (p.stretches.empty()) text += "never\n";
    for (std::size_t k = 0; k < p.stretches.size(); ++k) {
      const Stretch& st = p.stretches[k];
      // Both ends are in UT, as the two sites may keep different local times; the length follows
      // in hours and minutes.
      text += (k > 0 ? "; " : "") + UtText(st.start) + " to " + UtText(st.end) + " UT (" +
              Duration(ShownSeconds(st.end) - ShownSeconds(st.start)) + ")";
    }
    if (!p.stretches.empty()) text += "\n";
  }
  text +=
      "\nPA: position angle of Venus's centre on the disc, from the north point (north) or\n"
      "from the top of the disc as you stand (zenith), counter-clockwise as seen by eye.\n"
      "s/arcsec: seconds the moment moves per arcsecond of solar parallax; visible: the\n";
  text += Format("Sun's centre above %g\u00b0 (altitudes without refraction).\n", plan.minAltitude);
  text += ConventionsText(plan.conventions, MomentInstants(plan));
  return text + "\n" + SafeViewing;
}

// One row for each moment at each site, with the site's columns repeated so that a row can be read
// on its own. Numbers are in fixed decimals, and angles in degrees.
std::string PlanCsv(const Plan& plan) {
  std::string text =
      "site,latitude,longitude,moment,ut,local,zone,abbreviation,utc_offset_s,mean_time,"
      "sun_altitude,sun_azimuth,position_angle,vertex_angle,seconds_per_arcsec,visible,"
      "uncertainty_s\n";
  for (const LocalSitePlan& s : plan.sites) {
    // The label is the field made from the user's text, so it is put through CsvField, once for
    // all of the site's rows.
    const std::string label = CsvField(SiteLabel(s.given));
    for (const PlanMoment& m : s.moments) {
      const MomentView& v = m.view;
      std::string local;
      if (m.local) local = LocalIsoText(*m.local);
      // Seventeen fields in the header's order. What a site or moment lacks, such as a zone or an
      // uncertainty, is an empty string and not left out, so the columns after it do not shift.
      const std::vector<std::string> fields = {
          label,
          Format("%.6f", s.plan.site.latitude / ERFA_DD2R),
          Format("%.6f", s.plan.site.longitude / ERFA_DD2R),
          MomentKey(v.moment),
          IsoText(v.instant),
          local,
          s.zone ? s.zone->name : "",
          m.local ? m.local->abbreviation : "",
          m.local ? std::to_string(m.local->offset) : "",
          m.local ? (m.local->meanTime ? "yes" : "no") : "",
          Format("%.2f", v.sun.altitude),
          Format("%.2f", v.sun.azimuth),
          Format("%.2f", v.sun.positionAngle),
          Format("%.2f", v.sun.vertexAngle),
          Format("%.2f", v.secondsPerArcsec),
          v.visible ? "yes" : "no",
          v.uncertainty ? Format("%.1f", v.uncertainty->total) : "",
      };
      for (std::size_t f = 0; f < fields.size(); ++f) {
        text += fields[f];
        // A comma after every field but the last, which ends the row.
        text += f + 1 < fields.size() ? ',' : '\n';
      }
    }
  }
  return text;
}

}  // namespace quorvel::sky::cli
