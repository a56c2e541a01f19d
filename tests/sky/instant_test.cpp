// Right at every instant. Days from the calendar: the sidereal time at 0 h of an instant's date is
// the same for every time of that day, on every path, and is ERFA's; the
// dates derived from instants hold at 23:59:59.95, at 00:00:00 and on both
// sides of the date line. The nutation is the instant's, so that the Sun
// stays on JPL's at any time of day.
#include <erfa.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "sky/core/ephemeris.hpp"
#include "sky/core/time.hpp"
#include "sky/events/almanac.hpp"
#include "sky/places/calendar.hpp"
#include "sky/places/local_time.hpp"
#include "sky/plan/local_plan.hpp"
#include "sky/plan/plan.hpp"

namespace quorvel::sky {
namespace {

constexpr double HoursPerRadian = 12 / 3.14159265358979323846;

// ERFA's Greenwich apparent sidereal time (IAU 2006/2000A) at 0 h of the
// date on the program's time scale, hours.
double ErfaSiderealAtMidnight(CalendarDate date) {
  const Instant midnight = InstantAt(date, 0).value();
  return eraGst06a(midnight.ut1.whole, midnight.ut1.fraction, midnight.tt.whole,
                   midnight.tt.fraction) *
         HoursPerRadian;
}

struct Day {
  CalendarDate date;
};

// 1769 and 2117 on UT1, 1988 and 2012 on UTC; the days of the issue's
// wrong minutes among them.
const Day Days[] = {{{1769, 6, 3}}, {{1988, 3, 17}}, {{2012, 6, 6}}, {{2117, 12, 11}}};

TEST(SkyDays, SiderealTimeAtMidnightIsTheDaysForEveryMinute) {
  for (const Day& d : Days) {
    SCOPED_TRACE(d.date.year);
    const double expected = ErfaSiderealAtMidnight(d.date);
    const DayNutation nutation = NutationOn(d.date).value();
    std::vector<Instant> instants;
    instants.reserve(1440 + 2);
    for (int minute = 0; minute < 1440; ++minute) {
      instants.push_back(InstantAt(d.date, minute * 60.0).value());
    }
    // The last twentieth of a second of the day, and a hair before midnight.
    instants.push_back(InstantAt(d.date, 86399.95).value());
    instants.push_back(InstantAt(d.date, std::nextafter(86400.0, 0.0)).value());
    for (const Instant& instant : instants) {
      ASSERT_EQ(instant.date, d.date) << instant.utSeconds;
      // The day's part, as reduce and the batch take it (nutation known).
      const AlmanacDay day = AlmanacDayOf(instant, &nutation).value();
      ASSERT_EQ(day.date, d.date) << instant.utSeconds;
      ASSERT_NEAR(day.siderealHours, expected, 1e-9) << instant.utSeconds;
    }
    // almanac --instants and predict's many instants: the batch.
    const std::vector<Almanac> batch = AlmanacBatch(instants);
    for (std::size_t i = 0; i < batch.size(); ++i) {
      ASSERT_NEAR(batch[i].siderealHours, expected, 1e-9) << instants[i].utSeconds;
    }
    // almanac of one instant and predict --dialogue: every 37th minute (each
    // computes its own nutation) and the day's last instants.
    for (std::size_t i = 0; i < instants.size(); i += (i + 2 >= instants.size() ? 1U : 37U)) {
      ASSERT_NEAR(AlmanacAt(instants[i]).siderealHours, expected, 1e-9) << instants[i].utSeconds;
    }
  }
}

TEST(SkyDays, TheIssuesMinutes) {
  // 16:59:14 for the whole of 2012-06-06, 11:39:09 for 1988-03-17 (as
  // almanacs print them, to the second).
  struct Case {
    CalendarDate date;
    double seconds;
    double hours;
  };
  const Case cases[] = {{{2012, 6, 6}, 55 * 60, 16 + 59 / 60.0 + 14 / 3600.0},
                        {{2012, 6, 6}, 93 * 60, 16 + 59 / 60.0 + 14 / 3600.0},
                        {{2012, 6, 6}, 121 * 60, 16 + 59 / 60.0 + 14 / 3600.0},
                        {{1988, 3, 17}, 243 * 60, 11 + 39 / 60.0 + 9 / 3600.0}};
  for (const Case& c : cases) {
    EXPECT_NEAR(AlmanacAt(InstantAt(c.date, c.seconds).value()).siderealHours, c.hours, 0.5 / 3600);
  }
}

TEST(SkyDays, DatesAfterAreTheCalendars) {
  struct Case {
    CalendarDate date;
    int days;
    CalendarDate expected;
  };
  const Case cases[] = {{{2012, 6, 6}, 1, {2012, 6, 7}},   {{2012, 6, 6}, -1, {2012, 6, 5}},
                        {{2012, 12, 31}, 1, {2013, 1, 1}}, {{1900, 3, 1}, -1, {1900, 2, 28}},
                        {{2000, 3, 1}, -1, {2000, 2, 29}}, {{1769, 6, 3}, 0, {1769, 6, 3}},
                        {{2117, 12, 31}, 1, {2118, 1, 1}}};
  for (const Case& c : cases) EXPECT_EQ(DateAfter(c.date, c.days).value(), c.expected);
  EXPECT_FALSE(DateAfter({2012, 2, 30}, 1));
}

TEST(SkyDays, InstantsNearMidnightKeepTheirDay) {
  // 23:59:59.95 is still the day; 00:00:00 and 86400 s the next; the
  // midnight of each is its own date's.
  struct Case {
    double seconds;
    CalendarDate date;
  };
  const Case cases[] = {{86399.95, {2012, 6, 5}}, {std::nextafter(86400.0, 0.0), {2012, 6, 5}},
                        {86400, {2012, 6, 6}},    {0, {2012, 6, 5}},
                        {-0.05, {2012, 6, 4}},    {-1e-12, {2012, 6, 4}}};
  for (const Case& c : cases) {
    for (const std::optional<double> deltaT : {std::optional<double>(), std::optional(70.0)}) {
      const Instant instant = InstantAt({2012, 6, 5}, c.seconds, deltaT).value();
      EXPECT_EQ(instant.date, c.date) << c.seconds;
      const Instant midnight = MidnightOf(instant).value();
      EXPECT_EQ(midnight.date, c.date) << c.seconds;
      EXPECT_EQ(midnight.utSeconds, 0) << c.seconds;
      EXPECT_EQ(midnight.deltaT, deltaT ? *deltaT : midnight.deltaT);
    }
  }
}

TEST(SkyDays, TimesPast24hBelongToTheNextDay) {
  // predict's 24:00 and later (TIME up to 47:59): the instant, its date and
  // its sidereal time at 0 h are the next day's, as --dialogue's base is.
  const CalendarDate day{2012, 6, 5};
  const CalendarDate next{2012, 6, 6};
  const double expected = ErfaSiderealAtMidnight(next);
  for (const double seconds : {86400.0, 86400.05, 86400 + 3299.95, 2 * 86400 - 0.05}) {
    const Instant instant = InstantAt(day, seconds).value();
    EXPECT_EQ(instant.date, next) << seconds;
    EXPECT_NEAR(AlmanacAt(instant).siderealHours, expected, 1e-9) << seconds;
  }
  // And the Julian calendar's day: the date typed, never a fraction of one.
  EXPECT_EQ(DaysFromGregorian(GregorianFromJulian({1769, 5, 23})),
            DaysFromGregorian(CivilDate{1769, 6, 3}));
  const CivilDate julian = JulianFromGregorian({2117, 12, 11});  // 14 days behind then
  EXPECT_EQ(julian.year * 10000 + julian.month * 100 + julian.day, 21171127);
}

TEST(SkyDays, LocalDatesEastAndWestOfTheDateLine) {
  // Kiritimati keeps UTC+14, Pago Pago UTC-11: the same instant is two days
  // apart there. Times shown are rounded to the second, so 23:59:59.95 UT is
  // shown as the next day's 00:00:00 everywhere, dates included.
  const TimeZone east = OpenTimeZone("Pacific/Kiritimati").zone.value();
  const TimeZone west = OpenTimeZone("Pacific/Pago_Pago").zone.value();
  struct Case {
    CalendarDate date;
    double seconds;
    CivilDate east;
    double eastSeconds;
    CivilDate west;
    double westSeconds;
  };
  const Case cases[] = {
      {{2012, 6, 5}, 86399.95, {2012, 6, 6}, 14 * 3600.0, {2012, 6, 5}, 13 * 3600.0},
      {{2012, 6, 6}, 0, {2012, 6, 6}, 14 * 3600.0, {2012, 6, 5}, 13 * 3600.0},
      {{2012, 6, 6}, 36000, {2012, 6, 7}, 0, {2012, 6, 5}, 23 * 3600.0},
      {{2012, 6, 6}, 39599.95, {2012, 6, 7}, 3600, {2012, 6, 6}, 0},
  };
  for (const Case& c : cases) {
    const double ut = ShownSeconds(InstantAt(c.date, c.seconds).value());
    const LocalTime e = LocalTimeAt(east, ut, -157.4);
    const LocalTime w = LocalTimeAt(west, ut, -170.7);
    EXPECT_EQ(DaysFromGregorian(e.date), DaysFromGregorian(c.east)) << c.seconds;
    EXPECT_EQ(e.seconds, c.eastSeconds) << c.seconds;
    EXPECT_EQ(DaysFromGregorian(w.date), DaysFromGregorian(c.west)) << c.seconds;
    EXPECT_EQ(w.seconds, c.westSeconds) << c.seconds;
    // Local mean time just either side of the line: +179.9 and -179.9 are
    // a day apart in date, 48 minutes apart in offset.
    const LocalTime lmt = LocalTimeAt(OpenTimeZone("LMT").zone.value(), ut, 179.9);
    const LocalTime lmtWest = LocalTimeAt(OpenTimeZone("LMT").zone.value(), ut, -179.9);
    EXPECT_EQ(lmt.offset - lmtWest.offset, 86352) << c.seconds;
    EXPECT_EQ(DaysFromGregorian(lmt.date) - DaysFromGregorian(lmtWest.date),
              lmt.seconds < lmtWest.seconds ? 1 : 0)
        << c.seconds;
  }
}

TEST(SkyNutation, OfTheInstantIsTheFullSeries) {
  // Against ERFA's full series at the instant: within 0.0002" over the day,
  // 0.002" from a day before to two days after; at 0 h exactly the series.
  constexpr double MasPerRadian = 206264806.247;
  for (int year = 1600; year <= 2200; year += 23) {
    const CalendarDate date{year, 1 + year % 12, 1 + year % 28};
    const DayNutation nutation = NutationOn(date).value();
    const Instant midnight = InstantAt(date, 0).value();
    for (int sixteenth = -16; sixteenth <= 32; ++sixteenth) {
      const double days = sixteenth / 16.0;
      const double tt1 = midnight.tt.whole;
      const double tt2 = midnight.tt.fraction + days;
      double dpsi = 0;
      double deps = 0;
      eraNut06a(tt1, tt2, &dpsi, &deps);
      const NutationAngles at = NutationAt(nutation, tt1, tt2);
      const double limit = days >= 0 && days <= 1 ? 0.2 : 2;
      ASSERT_NEAR(at.dpsi * MasPerRadian, dpsi * MasPerRadian, limit) << year << " " << days;
      ASSERT_NEAR(at.deps * MasPerRadian, deps * MasPerRadian, limit) << year << " " << days;
      if (days == 0) {
        ASSERT_NEAR(at.dpsi * MasPerRadian, dpsi * MasPerRadian, 1e-6);
        ASSERT_NEAR(at.deps * MasPerRadian, deps * MasPerRadian, 1e-6);
      }
    }
  }
  // A run's fit carries the same nutation (within 20 microarcseconds) from a
  // day before to two days after.
  const CalendarDate date{2012, 6, 5};
  const EphemerisFit fit = FitAround(date).value();
  const DayNutation nutation = NutationOn(date).value();
  for (int step = 0; step <= 28; ++step) {
    const double hours = -23 + 2.5 * step;
    const Instant instant = InstantAt(date, hours * 3600).value();
    const Ephemeris fitted = EphemerisAt(instant, nutation, VenusRadius::Published, &fit);
    const Ephemeris plain = EphemerisAt(instant, nutation);
    for (std::size_t i = 0; i < 3; ++i) {
      for (std::size_t j = 0; j < 3; ++j) {
        ASSERT_NEAR(fitted.npb[i][j], plain.npb[i][j], 1e-10) << hours;
      }
    }
  }
  // The last day of the range has no next 0 h: the day before serves.
  EXPECT_TRUE(NutationOn({LastYear, 12, 31}).has_value());
}

// The apparent Sun from ERFA alone: the Earth from eraEpv00 (a fit to JPL's
// DE405 within a few kilometres, 1900-2100), light time, aberration (eraAb)
// and the full precession-nutation at the instant (eraPnm06a). Degrees.
std::pair<double, double> ErfaSun(const Instant& instant) {
  const double tt1 = instant.tt.whole;
  const double tt2 = instant.tt.fraction;
  double pvh[2][3];
  double pvb[2][3];
  eraEpv00(tt1, tt2, pvh, pvb);
  constexpr double LightAuPerDay = 173.1446326742403;
  double toSun[3] = {0, 0, 0};
  double distance = 0;
  double tau = 0;
  for (int pass = 0; pass < 3; ++pass) {
    double h[2][3];
    double b[2][3];
    eraEpv00(tt1, tt2 - tau, h, b);
    for (int i = 0; i < 3; ++i) toSun[i] = (b[0][i] - h[0][i]) - pvb[0][i];
    distance = eraPm(toSun);
    tau = distance / LightAuPerDay;
  }
  double natural[3];
  eraSxp(1 / distance, toSun, natural);
  double v[3];
  eraSxp(1 / LightAuPerDay, pvb[1], v);
  const double bm1 = std::sqrt(1 - eraPm(v) * eraPm(v));
  double proper[3];
  eraAb(natural, v, distance, bm1, proper);
  double npb[3][3];
  eraPnm06a(tt1, tt2, npb);
  double ofDate[3];
  eraRxp(npb, proper, ofDate);
  double ra = 0;
  double dec = 0;
  eraC2s(ofDate, &ra, &dec);
  return {eraAnp(ra) * ERFA_DR2D, dec * ERFA_DR2D};
}

TEST(SkyNutation, TheSunOnJplsAtAnyTimeOfDay) {
  // Late in the day, where the nutation held from 0 h put the Sun's right
  // ascension 0.17" off, and through whole days of other years.
  struct Case {
    CalendarDate date;
    double seconds;
  };
  std::vector<Case> cases = {{{1943, 8, 20}, 17 * 3600 + 10 * 60},
                             {{2035, 12, 2}, 23 * 3600 + 43 * 60}};
  for (const CalendarDate date : {CalendarDate{1908, 3, 30}, CalendarDate{1974, 11, 12},
                                  CalendarDate{2012, 6, 6}, CalendarDate{2089, 5, 17}}) {
    for (int hour = 0; hour < 24; hour += 3) cases.push_back({date, hour * 3600 + 1799.5});
  }
  std::vector<Instant> instants;
  instants.reserve(cases.size());
  for (const Case& c : cases) instants.push_back(InstantAt(c.date, c.seconds).value());
  const std::vector<Almanac> batch = AlmanacBatch(instants);
  for (std::size_t i = 0; i < instants.size(); ++i) {
    const auto [ra, dec] = ErfaSun(instants[i]);
    const Almanac one = AlmanacAt(instants[i]);
    const double cosDec = std::cos(dec * ERFA_DD2R);
    SCOPED_TRACE(testing::Message() << cases[i].date.year << " " << cases[i].seconds);
    EXPECT_NEAR((one.sunRa - ra) * 3600 * cosDec, 0, 0.1);
    EXPECT_NEAR((one.sunDec - dec) * 3600, 0, 0.1);
    EXPECT_NEAR((batch[i].sunRa - ra) * 3600 * cosDec, 0, 0.1);
    EXPECT_NEAR((batch[i].sunDec - dec) * 3600, 0, 0.1);
  }
}

}  // namespace
}  // namespace quorvel::sky
