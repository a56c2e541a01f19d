// The transits of 1600-2200: the library's table against the published dates,
// against its own contacts, and complete (every inferior conjunction of the
// years searched); the nearest transits that messages name; and the flags of
// an instant's positions.
#include <gtest/gtest.h>

#include <erfa.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "sky/all.hpp"
#include "sky/core/search.hpp"
#include "sky/core/vsop87.hpp"
#include "sky/text/time_text.hpp"

namespace sky = quorvel::sky;

namespace {

std::string Text(const sky::CalendarDate& d) {
  return sky::DateText(d);
}

// The dates of greatest transit of the ten transits from 1600 to 2200, as
// F. Espenak's catalogue of transits of Venus (NASA GSFC) lists them.
const sky::CalendarDate Published[] = {
    {1631, 12, 7}, {1639, 12, 4}, {1761, 6, 6}, {1769, 6, 3},   {1874, 12, 9},
    {1882, 12, 6}, {2004, 6, 8},  {2012, 6, 6}, {2117, 12, 11}, {2125, 12, 8},
};

TEST(SkyTransits, TheTableIsThePublishedList) {
  ASSERT_EQ(std::size(Published), sky::TransitsInRange.size());
  for (std::size_t i = 0; i < sky::TransitsInRange.size(); ++i) {
    EXPECT_EQ(Text(sky::TransitsInRange[i].greatest), Text(Published[i]));
  }
}

// Each row is what the library's own search of the contacts finds, and no
// transit touches the day before or after it.
TEST(SkyTransits, TheTableIsTheContactsSearchs) {
  for (const sky::TransitDays& t : sky::TransitsInRange) {
    const std::optional<sky::Contacts> c = sky::ContactsOn(t.greatest, std::nullopt);
    ASSERT_TRUE(c && c->contact1 && c->contact4) << Text(t.greatest);
    EXPECT_EQ(Text(c->contact1->date), Text(t.first));
    EXPECT_EQ(Text(c->greatest.date), Text(t.greatest));
    EXPECT_EQ(Text(c->contact4->date), Text(t.last));
    const sky::Instant first = sky::InstantAt(t.first, 0).value();
    const sky::Instant last = sky::InstantAt(t.last, 0).value();
    EXPECT_FALSE(sky::ContactsOn(sky::Later(first, -1)->date, std::nullopt)) << Text(t.first);
    EXPECT_FALSE(sky::ContactsOn(sky::Later(last, 1)->date, std::nullopt)) << Text(t.last);
  }
}

// Every inferior conjunction from 1600 to 2200, from VSOP87 directly: Venus
// passes the Sun's disc as seen from the Earth's centre exactly at the
// table's ten. The least geometric separation of the centres is compared
// with the sum of the radii; light time and aberration move it by far less
// than the nearest miss's margin.
TEST(SkyTransits, NoOtherInferiorConjunctionIsATransit) {
  constexpr double Synodic = 583.92;   // days
  constexpr double First = 2305447.5;  // 1600-01-01 0 h
  constexpr double Last = 2524958.5;   // 2201-01-01 0 h
  constexpr double Conjunction2012 = 2456084.6;
  const auto separation = [](double jd, double& limit) {
    const auto v = sky::VsopPosition(sky::VsopPlanet::Venus, jd, 0);
    const auto e = sky::VsopPosition(sky::VsopPlanet::Earth, jd, 0);
    double sun[3];
    double venus[3];
    for (int i = 0; i < 3; ++i) {
      sun[i] = -e[static_cast<std::size_t>(i)];
      venus[i] = v[static_cast<std::size_t>(i)] - e[static_cast<std::size_t>(i)];
    }
    limit = (sky::SunRadiusAt1Au / eraPm(sun) + sky::VenusRadiusAt1Au / eraPm(venus)) * ERFA_DAS2R;
    return eraSepp(sun, venus);
  };
  std::vector<std::string> found;
  int conjunctions = 0;
  for (const double direction : {-1.0, 1.0}) {
    double guess = direction < 0 ? Conjunction2012 : Conjunction2012 + Synodic;
    while (guess > First - 20 && guess < Last + 20) {
      double limit = 0;
      const double at = sky::Minimum([&](double jd) { return separation(jd, limit); }, guess - 20,
                                     guess + 20, 0.02);
      const double least = separation(at, limit);
      if (at >= First && at < Last) {
        ++conjunctions;
        int year = 0;
        int month = 0;
        int day = 0;
        double fraction = 0;
        eraJd2cal(at, 0, &year, &month, &day, &fraction);
        if (least < limit) found.push_back(Text({year, month, day}));
      }
      guess = at + direction * Synodic;
    }
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> want;
  for (const sky::CalendarDate& d : Published) want.push_back(Text(d));
  EXPECT_EQ(found, want);
  EXPECT_NEAR(conjunctions, 601 * 365.2425 / Synodic, 1.5);
}

TEST(SkyTransits, TheNearestTransits) {
  struct Case {
    sky::CalendarDate date;
    const char* want;
  };
  const Case cases[] = {
      {{2013, 6, 6}, "the nearest are 2012-06-05/06 and 2117-12-10/11"},
      {{2012, 6, 7}, "the nearest are 2012-06-05/06 and 2117-12-10/11"},
      {{2012, 6, 4}, "the nearest are 2004-06-08 and 2012-06-05/06"},
      {{1769, 6, 5}, "the nearest are 1769-06-03/04 and 1874-12-09"},
      {{1600, 1, 1}, "the nearest is 1631-12-07 (none from 1600 before it)"},
      {{1631, 12, 6}, "the nearest is 1631-12-07 (none from 1600 before it)"},
      {{1631, 12, 8}, "the nearest are 1631-12-07 and 1639-12-04"},
      {{2125, 12, 9}, "the nearest is 2125-12-08 (none after it to 2200)"},
      {{2200, 12, 31}, "the nearest is 2125-12-08 (none after it to 2200)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sky::NearestTransitsText(c.date), c.want) << Text(c.date);
    EXPECT_FALSE(sky::TransitTouching(c.date)) << Text(c.date);
  }
  for (const sky::CalendarDate d : {sky::CalendarDate{2012, 6, 5}, sky::CalendarDate{2012, 6, 6},
                                    sky::CalendarDate{1769, 6, 4}}) {
    EXPECT_TRUE(sky::TransitTouching(d)) << Text(d);
  }
}

TEST(SkyCaveats, TheSunsHeight) {
  struct Case {
    double altitude;
    sky::SunHeight want;
  };
  const Case cases[] = {
      {90, sky::SunHeight::Up},    {15, sky::SunHeight::Up},      {14.99, sky::SunHeight::Low},
      {0, sky::SunHeight::Low},    {-0.01, sky::SunHeight::Down}, {-90, sky::SunHeight::Down},
      {NAN, sky::SunHeight::Down},  // never a reason to trust a position
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sky::SunHeightOf(c.altitude), c.want) << c.altitude;
  }
  EXPECT_EQ(sky::SunHeightName(sky::SunHeight::Low), "low");
}

TEST(SkyCaveats, WhyAnInstantCannotBeMeasured) {
  const auto disc = [](sky::Phase phase, double altitude) {
    sky::Disc d;
    d.phase = phase;
    d.sunAltitude = altitude;
    return d;
  };
  struct Case {
    sky::Disc site1;
    sky::Disc site2;
    const char* want;
  };
  const Case cases[] = {
      {disc(sky::Phase::OnDisc, 40), disc(sky::Phase::OnDisc, 2), ""},
      {disc(sky::Phase::BeforeContact1, 40), disc(sky::Phase::OnDisc, 20),
       "at site 1 Venus is before contact I"},
      {disc(sky::Phase::OnDisc, 40), disc(sky::Phase::Leaving, -3.26),
       "at site 2 Venus is leaving the disc (between contacts III and IV); at site 2 the Sun is "
       "below the horizon (-3.3 deg)"},
      {disc(sky::Phase::AfterContact4, 10), disc(sky::Phase::Entering, 10),
       "at site 1 Venus is after contact IV; at site 2 Venus is entering the disc (between "
       "contacts I and II)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sky::WhyNotMeasurable(c.site1, c.site2), c.want);
  }
}

}  // namespace
