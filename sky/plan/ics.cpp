/*
 * Writes a plan as iCalendar text, site by site and contact by contact. PlanIcs composes each text
 * value with plain newlines, IcsEscaped then escapes it, and Property adds the name and folds the
 * whole line. That order matters: escaping adds octets, and the folding has to count them. The
 * list of site keys used so far is kept for the whole calendar, so that UIDs stay distinct between
 * sites.
 */
#include "sky/plan/ics.hpp"

#include <erfam.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "sky/places/calendar.hpp"
#include "sky/plan/safe_viewing.hpp"
#include "sky/text/format.hpp"

namespace quorvel::sky {

namespace {

constexpr std::size_t MostOctets = 75;  // of a content line, its line end apart

// Greatest gives an empty string; PlanIcs skips that moment before asking for a name or a meaning.
const char* ContactName(Moment moment) {
  switch (moment) {
    case Moment::I: return "I";
    case Moment::II: return "II";
    case Moment::III: return "III";
    case Moment::IV: return "IV";
    case Moment::Greatest: break;
  }
  return "";
}

const char* ContactMeaning(Moment moment) {
  switch (moment) {
    case Moment::I: return "Venus first touches the Sun's edge (ingress begins)";
    case Moment::II: return "Venus is wholly on the Sun's disc (ingress ends)";
    case Moment::III: return "Venus touches the Sun's edge from inside (egress begins)";
    case Moment::IV: return "Venus leaves the Sun's disc (egress ends)";
    case Moment::Greatest: break;
  }
  return "";
}

std::string SiteCoordinates(const Site& site) {
  const double latitude = site.latitude / ERFA_DD2R;
  // remainder brings the longitude within 180 degrees of zero: 202.142 east becomes -157.858 and
  // is shown as 157.858 W.
  const double longitude = std::remainder(site.longitude / ERFA_DD2R, 360.0);
  return Format("%.3f\u00b0 %c, %.3f\u00b0 %c, %.0f m", std::fabs(latitude),
                latitude < 0 ? 'S' : 'N', std::fabs(longitude), longitude < 0 ? 'W' : 'E',
                site.height);
}

std::string LocalText(const LocalTime& local) {
  // MakePlan takes local times from whole UT seconds, so this mainly turns a double into an
  // integer: 79886 prints as 22:11:26.
  const long s = std::lround(local.seconds);
  return Format("%04d-%02d-%02d %02ld:%02ld:%02ld ", local.date.year, local.date.month,
                local.date.day, s / 3600, s / 60 % 60, s % 60) +
         local.abbreviation;
}

// The value must come already escaped where it is TEXT. Escaping here would spoil GEO, whose
// semicolon is a separator.
std::string Property(const std::string& name, const std::string& value) {
  return IcsFolded(name + ":" + value);
}

}  // namespace

std::string IcsEscaped(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' || c == ';' || c == ',') {
      escaped += '\\';
      escaped += c;
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      // The CR is dropped and the LF that follows writes the escape, so CR LF gives one \n and not
      // two.
      continue;  // CR LF is one line end
    } else if (c == '\n' || c == '\r') {
      escaped += "\\n";
    } else if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) {
      // The cast in the test above keeps UTF-8 intact: as a signed char, a byte from 0x80 up would
      // be negative and turn into a space.
      escaped += ' ';
    } else {
      escaped += c;
    }
  }
  return escaped;
}

std::string IcsFolded(std::string_view line) {
  std::string folded;
  std::size_t room = MostOctets;
  std::size_t start = 0;
  // Exactly 75 octets stay on one line. 160 ASCII octets split into 75, 74 and 11, the last two
  // each behind a space.
  while (line.size() - start > room) {
    // Back up to the start of a UTF-8 sequence: never fold inside one.
    std::size_t end = start + room;
    while (end > start && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) --end;
    // For a two-byte degree sign on octets 75 and 76, the cut has moved back one, so the sign
    // starts the next line whole.
    folded.append(line.substr(start, end - start));
    folded += "\r\n ";
    start = end;
    room = MostOctets - 1;  // the leading space counts
  }
  folded.append(line.substr(start));
  folded += "\r\n";
  return folded;
}

namespace {

// An instant's UTC as 20120605T221138Z, rounded to the second as the plan
// shows it.
std::string IcsDateTime(const Instant& instant) {
  // The date is taken after rounding, so 23:59:59.6 becomes 00:00:00 of the next day. Local times
  // start from the same rounded value and agree with it.
  const double shown = ShownSeconds(instant);
  // floor keeps earlier centuries right: -1 s is day -1 with 86399 s left, 23:59:59 on 1969-12-31.
  const auto days = static_cast<long>(std::floor(shown / SecondsPerDay));
  const auto seconds = static_cast<long>(shown - static_cast<double>(days) * SecondsPerDay);
  const CivilDate date = GregorianFromDays(days);
  return Format("%04d%02d%02dT%02ld%02ld%02ldZ", date.year, date.month, date.day, seconds / 3600,
                seconds / 60 % 60, seconds % 60);
}

}  // namespace

std::string PlanIcs(const Plan& plan, const IcsRequest& request) {
  std::string text = "BEGIN:VCALENDAR\r\n";
  text += "VERSION:2.0\r\n";
  text += "PRODID:-//quorvel//quorvel-sky plan//EN\r\n";
  text += "CALSCALE:GREGORIAN\r\n";
  // The plan's date, not the contact's, goes into the UIDs, so contacts on either side of midnight
  // UT share it.
  const std::string day = Format("%04d%02d%02d", plan.date.year, plan.date.month, plan.date.day);
  std::vector<std::string> uids;
  for (std::size_t i = 0; i < plan.sites.size(); ++i) {
    const LocalSitePlan& s = plan.sites[i];
    // Sites beyond the end of the labels are named by their coordinates.
    const std::string label =
        i < request.labels.size() ? request.labels[i] : SiteCoordinates(s.plan.site);
    const Site& site = s.plan.site;
    // The forced signs separate the two numbers: latitude 21.3 and longitude 202.142 give
    // +21.30000-157.85800.
    std::string where = Format("%+.5f%+.5f", site.latitude / ERFA_DD2R,
                               std::remainder(site.longitude / ERFA_DD2R, 360.0));
    // The same site twice keeps its events apart.
    std::string uidSite = where;
    // The second site with the same key gets -2, the third -3. The suffix follows the order of the
    // sites, so reordering identical ones swaps their UIDs.
    for (int n = 2; std::find(uids.begin(), uids.end(), uidSite) != uids.end(); ++n) {
      uidSite = where + "-" + std::to_string(n);
    }
    uids.push_back(uidSite);
    for (const PlanMoment& m : s.moments) {
      const MomentView& v = m.view;
      if (v.moment == Moment::Greatest) continue;
      const std::string contact = ContactName(v.moment);
      std::string description = "Transit of Venus, contact ";
      description.append(contact).append(": ").append(ContactMeaning(v.moment));
      description.append(".\nSeen from ").append(label).append(" (");
      description.append(SiteCoordinates(site)).append(").\n");
      if (m.local) description += "Local time " + LocalText(*m.local) + ".\n";
      description += Format("The Sun at altitude %.1f\u00b0, azimuth %.1f\u00b0", v.sun.altitude,
                            v.sun.azimuth);
      if (v.visible) {
        description += ".\n";
      } else {
        description += Format(": below %g\u00b0, not seen from here.\n", plan.minAltitude);
      }
      description += Format(
          "Venus's centre at position angle %.1f\u00b0 from the north point of the Sun's disc, "
          "%.1f\u00b0 from the top of the disc as you stand (counter-clockwise as seen by "
          "eye).\n",
          v.sun.positionAngle, v.sun.vertexAngle);
      // Line breaks in the safety text become spaces so that it reads as one paragraph, and its
      // last character is dropped. The text must not be empty, as pop_back needs a character.
      std::string safety = SafeViewing;
      for (char& c : safety) c = c == '\n' ? ' ' : c;
      safety.pop_back();
      description += safety;
      text += "BEGIN:VEVENT\r\n";
      std::string uid = "transit-of-venus-";
      uid.append(day).append("-").append(uidSite).append("-").append(contact);
      text += Property("UID", uid.append("@quorvel-sky"));
      text += Property("DTSTAMP", request.stamp);
      // With no DTEND or DURATION, an event that starts at a date and time also ends there.
      text += Property("DTSTART", IcsDateTime(v.instant));
      std::string summary = "Transit of Venus: contact ";
      summary.append(contact).append(" at ").append(label).append(v.visible ? "" : " (Sun down)");
      text += Property("SUMMARY", IcsEscaped(summary));
      text += Property("LOCATION", IcsEscaped(label));
      text += Property("GEO", Format("%.6f;%.6f", site.latitude / ERFA_DD2R,
                                     std::remainder(site.longitude / ERFA_DD2R, 360.0)));
      text += Property("DESCRIPTION", IcsEscaped(description));
      // TRANSPARENT keeps the event from marking its time as busy.
      text += Property("TRANSP", "TRANSPARENT");
      text += "END:VEVENT\r\n";
    }
  }
  text += "END:VCALENDAR\r\n";
  return text;
}

}  // namespace quorvel::sky
