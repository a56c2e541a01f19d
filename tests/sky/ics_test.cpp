// plan --ics: the calendar file read back by libical, the iCalendar library
// of Debian, which must find a valid calendar whose events are each site's
// contacts at the plan's UTC instants, with the texts as written (commas,
// semicolons, line ends, letters beyond ASCII) and the safety line; and the
// escaping and folding on their own.
#include <gtest/gtest.h>
#include <libical/ical.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "sky/places/calendar.hpp"
#include "sky/plan/ics.hpp"
#include "sky/plan/local_plan.hpp"
#include "sky/plan/safe_viewing.hpp"
#include "sky_test_support.hpp"

namespace quorvel::sky {
namespace {

// Tests calendar text at three depths: the escaping and folding helpers against small tables, a
// whole calendar made from a Plan in memory, and the file the plan command writes. In the second,
// each contact in the plan is looked up among the events libical parsed, then the totals are
// compared so that no extra event goes unnoticed. The parsed tree is owned by a unique_ptr, and
// the events and properties taken from it are borrowed, so it has to outlive them. Sites are held
// in radians: Degree multiplies on the way in and divides on the way out.
constexpr double Degree = 0.017453292519943295769;

TEST(Ics, EscapesTheTextValues) {
  const struct {
    const char* text;
    // A doubled backslash here is one in the output, so "\\n" is a backslash and the letter n, not
    // a line end. CR LF gives one such pair, as does a lone CR. The bell becomes a space, hence
    // two spaces before "and", while the tab stays.
    const char* escaped;
  } cases[] = {
      {"Sydney", "Sydney"},
      {"Cape Town, Royal Observatory", "Cape Town\\, Royal Observatory"},
      {"a;b", "a\\;b"},
      {"back\\slash", "back\\\\slash"},
      {"two\nlines", "two\\nlines"},
      {"crlf\r\nend", "crlf\\nend"},
      {"lone\rcr", "lone\\ncr"},
      {"bell\a and tab\t", "bell  and tab\t"},
      {"Vard\u00f8, 70.37\u00b0 N", "Vard\u00f8\\, 70.37\u00b0 N"},
  };
  for (const auto& c : cases) EXPECT_EQ(IcsEscaped(c.text), c.escaped) << c.text;
}

// Every physical line at most 75 octets, continuations begin with a space
// and never with a UTF-8 continuation byte, and unfolding gives the line.
TEST(Ics, FoldsLongLinesBetweenLetters) {
  // Lengths are in octets, the unit of the limit. With 72 a's the text before the first ø is 74
  // octets, so that letter would fill octets 75 and 76 and has to move whole to the next line.
  const std::string cases[] = {
      "SUMMARY:short",
      std::string("X:") + std::string(73, 'a'),                   // 75 octets: not folded
      std::string("X:") + std::string(74, 'a'),                   // 76: folded
      std::string("X:") + std::string(72, 'a') + "\u00f8\u00f8",  // ø across octet 75
      "DESCRIPTION:" + std::string(400, 'b'),
      "D:" +
          [] {
            // After "D:" 73 octets are left on the first line, an odd number, so a cut at exactly
            // 75 would split a letter: at most 36 fit, making 74.
            std::string s;
            for (int i = 0; i < 200; ++i) s += "\u00b0";  // two octets each
            return s;
          }(),
      "D:" +
          [] {
            // Here a continuation has 74 octets after its space, which is no multiple of three
            // either, so later cuts are tested as well as the first.
            std::string s;
            for (int i = 0; i < 100; ++i) s += "\u2609";  // three octets each
            return s;
          }(),
  };
  for (const std::string& line : cases) {
    const std::string folded = IcsFolded(line);
    ASSERT_GE(folded.size(), 2U);
    EXPECT_EQ(folded.substr(folded.size() - 2), "\r\n");
    std::string unfolded;
    std::size_t start = 0;
    bool first = true;
    while (start < folded.size()) {
      const std::size_t end = folded.find("\r\n", start);
      // Has to stop the test: npos + 2 wraps round to 1, and the loop would start over without
      // end.
      ASSERT_NE(end, std::string::npos);
      const std::string physical = folded.substr(start, end - start);
      EXPECT_LE(physical.size(), 75U) << line;
      if (!first) {
        ASSERT_FALSE(physical.empty());
        EXPECT_EQ(physical[0], ' ');
        ASSERT_GE(physical.size(), 2U);
        // The top two bits of a UTF-8 continuation byte are 10. For ø, C3 B8, the lead byte masks
        // to C0 and passes, while B8 masks to 80 and fails.
        EXPECT_NE(static_cast<unsigned char>(physical[1]) & 0xC0, 0x80) << line;
      }
      unfolded += first ? physical : physical.substr(1);
      first = false;
      start = end + 2;
    }
    EXPECT_EQ(unfolded, line);
    // An unfolded line gains just its CR LF, and each fold adds three octets more: 75 octets come
    // out as 77, 76 as 81. So folding must happen exactly when the line is over 75.
    EXPECT_EQ(folded.size() > line.size() + 2, line.size() > 75) << line;
  }
}

// Frees the component with everything under it, also when an ASSERT leaves the test early.
struct CalendarFree {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};

// A text property's value, unescaped; empty when the event lacks it.
std::string TextOf(icalcomponent* event, icalproperty_kind kind) {
  icalproperty* p = icalcomponent_get_first_property(event, kind);
  if (p == nullptr) return "";
  const char* text = nullptr;
  switch (kind) {
    case ICAL_DESCRIPTION_PROPERTY: text = icalproperty_get_description(p); break;
    case ICAL_SUMMARY_PROPERTY: text = icalproperty_get_summary(p); break;
    case ICAL_LOCATION_PROPERTY: text = icalproperty_get_location(p); break;
    // Any kind without a case above is read as a UID, so a new kind needs its own case before it
    // is asked for.
    default: text = icalproperty_get_uid(p);
  }
  return text != nullptr ? text : "";
}

// Sydney and a name that needs escaping and folding, 2012: every contact
// each sees, as an event at the plan's instant, valid by libical's rules.
TEST(Ics, LibicalReadsEachSitesContactsAtThePlansInstants) {
  PlanSite sydney;
  sydney.given.site = {-33.8688 * Degree, 151.2093 * Degree, 0};
  sydney.given.name = "Sydney";
  PlanSite vardo;
  vardo.given.site = {70.3705 * Degree, 31.11 * Degree, 10};
  vardo.given.name = "Vard\u00f8; the fort, by the harbour";
  const std::optional<Plan> plan = MakePlan({2012, 6, 5}, {sydney, vardo}, 0);
  ASSERT_TRUE(plan);
  const std::string text =
      PlanIcs(*plan, {{sydney.given.name, vardo.given.name}, "20261218T010203Z"});
  std::unique_ptr<icalcomponent, CalendarFree> calendar(icalparser_parse_string(text.c_str()));
  ASSERT_TRUE(calendar) << text;
  ASSERT_EQ(icalcomponent_isa(calendar.get()), ICAL_VCALENDAR_COMPONENT);
  // The parser is lenient: it keeps going past a bad line and records it in the tree as an error
  // property, so a non-null result proves little without this count.
  EXPECT_EQ(icalcomponent_count_errors(calendar.get()), 0) << text;
  EXPECT_TRUE(icalrestriction_check(calendar.get())) << text;
  // Counted again because the restriction check adds error properties of its own to the tree.
  EXPECT_EQ(icalcomponent_count_errors(calendar.get()), 0)
      << icalcomponent_as_ical_string(calendar.get());

  std::vector<std::string> uids;
  std::size_t events = 0;
  for (std::size_t s = 0; s < plan->sites.size(); ++s) {
    const LocalSitePlan& site = plan->sites[s];
    const std::string& name = s == 0 ? sydney.given.name : vardo.given.name;
    for (const PlanMoment& m : site.moments) {
      // The greatest phase gets no event. Skipping it here also keeps it from falling through to
      // "IV" below.
      if (m.view.moment == Moment::Greatest) continue;
      ++events;
      // The event of this site and contact, by its summary.
      const char* contact = m.view.moment == Moment::I     ? "I"
                            : m.view.moment == Moment::II  ? "II"
                            : m.view.moment == Moment::III ? "III"
                                                           : "IV";
      const std::string summary =
          std::string("Transit of Venus: contact ") + contact + " at " + name;
      // The walk's position is kept inside the calendar component itself, so a second walk over it
      // must not be nested in this one.
      icalcomponent* found = nullptr;
      for (icalcomponent* e =
               icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT);
           e != nullptr;
           e = icalcomponent_get_next_component(calendar.get(), ICAL_VEVENT_COMPONENT)) {
        if (TextOf(e, ICAL_SUMMARY_PROPERTY).rfind(summary, 0) == 0) found = e;
      }
      ASSERT_NE(found, nullptr) << summary << "\n" << text;
      const icaltimetype start = icalcomponent_get_dtstart(found);
      EXPECT_TRUE(icaltime_is_utc(start));
      const double seconds = static_cast<double>(icaltime_as_timet(start));
      // Exact equality is meant: both sides are whole seconds, the instant being rounded as for
      // display.
      EXPECT_EQ(seconds, ShownSeconds(m.view.instant)) << summary;
      EXPECT_EQ(TextOf(found, ICAL_LOCATION_PROPERTY), name);
      const std::string description = TextOf(found, ICAL_DESCRIPTION_PROPERTY);
      EXPECT_NE(description.find("Seen from " + name), std::string::npos) << description;
      char angles[64];
      std::snprintf(angles, sizeof angles, "position angle %.1f\u00b0", m.view.sun.positionAngle);
      EXPECT_NE(description.find(angles), std::string::npos) << description;
      std::snprintf(angles, sizeof angles, "%.1f\u00b0 from the top", m.view.sun.vertexAngle);
      EXPECT_NE(description.find(angles), std::string::npos) << description;
      EXPECT_NE(description.find("Never look at the Sun with the naked eye"), std::string::npos);
      EXPECT_NE(description.find("project the Sun's image onto a card."), std::string::npos);
      // Holds both ways: an unseen contact must carry the phrase, and a visible one must not.
      EXPECT_EQ(description.find("not seen from here") == std::string::npos, m.view.visible)
          << description;
      const icalgeotype geo =
          icalproperty_get_geo(icalcomponent_get_first_property(found, ICAL_GEO_PROPERTY));
      EXPECT_NEAR(geo.lat, site.plan.site.latitude / Degree, 1e-6);
      EXPECT_NEAR(geo.lon, site.plan.site.longitude / Degree, 1e-6);
      uids.push_back(TextOf(found, ICAL_UID_PROPERTY));
    }
  }
  // Catches what the search by summary can't: a duplicate event, or one for the greatest phase.
  EXPECT_EQ(static_cast<std::size_t>(
                icalcomponent_count_components(calendar.get(), ICAL_VEVENT_COMPONENT)),
            events);
  // Sorting brings equal UIDs together across both sites. Two events lacking a UID would both give
  // an empty string and fail too.
  std::sort(uids.begin(), uids.end());
  EXPECT_EQ(std::adjacent_find(uids.begin(), uids.end()), uids.end());
  // Lines end CR LF and are at most 75 octets.
  std::istringstream lines(text);
  // getline removes the LF but leaves the CR, so 75 octets of text measure 76 here.
  for (std::string line; std::getline(lines, line);) {
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.back(), '\r');
    EXPECT_LE(line.size(), 76U) << line;
  }
}

// The command writes the file beside its usual answer; a file it cannot
// write is one line and status 1, and leaves nothing behind.
TEST(Ics, PlanCommandWritesTheFileWholeOrSaysWhy) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "quorvel-ics-test";
  // Clears what an earlier run left if an ASSERT ended it before the removal at the end.
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path file = dir / "transit.ics";
  const testing::SkyRun run =
      testing::Sky({"plan", "--site", "Honolulu", "--site", "-33.8688,151.2093", "2012-06-05",
                    "--ics", file.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("contact I"), std::string::npos);
  // Binary, so that the CR LF line ends reach the parser as they were written.
  std::ifstream in(file, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::unique_ptr<icalcomponent, CalendarFree> calendar(icalparser_parse_string(text.c_str()));
  ASSERT_TRUE(calendar);
  EXPECT_TRUE(icalrestriction_check(calendar.get()));
  // Two sites with four contacts each.
  EXPECT_EQ(icalcomponent_count_components(calendar.get(), ICAL_VEVENT_COMPONENT), 8);
  EXPECT_NE(text.find("SUMMARY:Transit of Venus: contact I at Honolulu"), std::string::npos);
  // Searched in the raw file, so the comma still has its backslash. A site given as coordinates is
  // named by them, to three decimals with a hemisphere letter: -33.8688 becomes 33.869° S.
  EXPECT_NE(text.find("LOCATION:33.869\u00b0 S\\, 151.209\u00b0 E"), std::string::npos) << text;

  const fs::path missing = dir / "no" / "such" / "transit.ics";
  const testing::SkyRun failed =
      testing::Sky({"plan", "--site", "Honolulu", "2012-06-05", "--ics", missing.string()});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.err.rfind("quorvel-sky: --ics " + missing.string() + ": cannot write: ", 0), 0U)
      << failed.err;
  EXPECT_EQ(std::count(failed.err.begin(), failed.err.end(), '\n'), 1);
  // The command must not create the missing directories on its way to failing.
  EXPECT_FALSE(fs::exists(missing.parent_path()));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace quorvel::sky
