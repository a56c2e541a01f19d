// Contacts against the published geocentric times of the transits of 2004 and
// 2012.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "sky/sky.hpp"

namespace sky = quorvel::sky;

namespace {

// Within 60 s: eraPlan94 puts Venus up to about 3" off along its path, which
// Venus crosses in about 45 s; the published times come from a JPL ephemeris.
constexpr double ContactSeconds = 60;

struct Published {
  sky::CalendarDate date;  // the date asked for
  sky::CalendarDate day1;  // the UT date of contact I
  double contact[5];       // I, II, greatest, III, IV: seconds after 0 h UT of day1
};

constexpr double At(int h, int m, int s) {
  return h * 3600.0 + m * 60.0 + s;
}

// Seconds of an instant after 0 h UT of a day (a day or so either side).
double SecondsAfter(const sky::Instant& instant, const sky::CalendarDate& day) {
  const sky::Instant midnight = sky::InstantAt(day, 0).value();
  return ((instant.ut1.whole - midnight.ut1.whole) +
          (instant.ut1.fraction - midnight.ut1.fraction)) *
         86400;
}

TEST(SkyContacts, PublishedGeocentricTimes) {
  const Published cases[] = {
      {{2004, 6, 8},
       {2004, 6, 8},
       {At(5, 13, 29), At(5, 32, 55), At(8, 19, 44), At(11, 6, 33), At(11, 25, 59)}},
      // 2012: either UT date the transit touches names it.
      {{2012, 6, 5},
       {2012, 6, 5},
       {At(22, 9, 38), At(22, 27, 34), At(25, 29, 36), At(28, 31, 38), At(28, 49, 35)}},
      {{2012, 6, 6},
       {2012, 6, 5},
       {At(22, 9, 38), At(22, 27, 34), At(25, 29, 36), At(28, 31, 38), At(28, 49, 35)}},
  };
  for (const Published& p : cases) {
    const std::optional<sky::Contacts> c = sky::ContactsOn(p.date, std::nullopt);
    ASSERT_TRUE(c) << p.date.year << "-" << p.date.day;
    const sky::Instant got[5] = {c->contact1.value(), c->contact2.value(), c->greatest,
                                 c->contact3.value(), c->contact4.value()};
    for (int i = 0; i < 5; ++i) {
      EXPECT_NEAR(SecondsAfter(got[i], p.day1), p.contact[i], ContactSeconds)
          << p.date.year << "-" << p.date.day << " contact " << i;
    }
  }
}

TEST(SkyContacts, LeastSeparation) {
  // Published least separations: 626.9" (2004), 554.4" (2012); eraPlan94's
  // error across the path is about 1".
  EXPECT_NEAR(sky::ContactsOn({2004, 6, 8}, std::nullopt)->separation, 626.9, 1.5);
  EXPECT_NEAR(sky::ContactsOn({2012, 6, 6}, std::nullopt)->separation, 554.4, 1.5);
}

TEST(SkyContacts, DatesWithoutATransit) {
  const sky::CalendarDate dates[] = {
      {2004, 6, 7}, {2004, 6, 9},  // the day before and after 2004's
      {2012, 6, 7}, {2012, 6, 4},  // and 2012's
      {2020, 6, 4},                // an inferior conjunction without transit
      {2012, 1, 1},
  };
  for (const sky::CalendarDate& d : dates) {
    EXPECT_FALSE(sky::ContactsOn(d, std::nullopt)) << d.year << "-" << d.month << "-" << d.day;
  }
}

TEST(SkyContacts, ASiteSeesTheContactsMinutesApartFromTheCentre) {
  // Sydney: the parallax shifts each contact by up to about 7 minutes.
  const sky::Site sydney{-33.862 * 0.017453292519943295769, 151.205 * 0.017453292519943295769, 0};
  const sky::Contacts centre = sky::ContactsOn({2012, 6, 6}, std::nullopt).value();
  const sky::Contacts site = sky::ContactsOn({2012, 6, 6}, sydney).value();
  const double shift = SecondsAfter(site.contact1.value(), {2012, 6, 5}) -
                       SecondsAfter(centre.contact1.value(), {2012, 6, 5});
  EXPECT_GT(std::fabs(shift), 30);
  EXPECT_LT(std::fabs(shift), 8 * 60);

  // Sydney saw the whole transit in the morning, the Sun climbing to its noon
  // height of about 33 degrees; from the centre there is no horizon.
  for (std::size_t i = 0; i < 5; ++i) {
    ASSERT_TRUE(site.sunAltitude[i]) << i;
    EXPECT_GT(*site.sunAltitude[i], 10) << i;
    EXPECT_LT(*site.sunAltitude[i], 34) << i;
    EXPECT_FALSE(centre.sunAltitude[i]) << i;
  }
}

}  // namespace
