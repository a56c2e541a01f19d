// Contacts against the published geocentric times of the transits of 2004 and
// 2012.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>

#include "sky/all.hpp"

namespace sky = quorvel::sky;

namespace {

constexpr double Degree = 0.017453292519943295769;

// The published contacts are those of a JPL ephemeris with the Sun's radius
// 959.63" and Venus's 8.41" at 1 au, and their UT is TT less the Delta T they
// name (64.6 s in 2004, 66.9 s in 2012): with the same conventions, DE405
// itself (tests/data/de405_reference.py) lands up to 1.2 s from them (2012's
// contact I), as the program does (within 0.05 s of DE405's).
constexpr double GeocentreSeconds = 1.5;
constexpr double SiteSeconds = 1.5;         // the local tables round to the second
constexpr double PositionAngleDegrees = 1;  // published to the whole degree

constexpr double At(int h, int m, int s) {
  return h * 3600.0 + m * 60.0 + s;
}

// Seconds of an instant after 0 h UT of a day (a day or so either side).
double SecondsAfter(const sky::Instant& instant, const sky::CalendarDate& day) {
  const std::optional<double> given = instant.source == sky::DeltaTOrigin::Given
                                          ? std::optional<double>(instant.deltaT)
                                          : std::nullopt;
  const sky::Instant midnight = sky::InstantAt(day, 0, given).value();
  return ((instant.ut.whole - midnight.ut.whole) + (instant.ut.fraction - midnight.ut.fraction)) *
         86400;
}

// What a publication gives of one transit: the Delta T its UT is TT less,
// and the UT date of contact I, from which its times count.
struct Publication {
  double deltaT;
  sky::CalendarDate day1;
};
constexpr Publication Of2004{64.6, {2004, 6, 8}};
constexpr Publication Of2012{66.9, {2012, 6, 5}};

using Five = std::array<std::optional<double>, 5>;  // I, II, greatest, III, IV

struct Published {
  const char* name;
  sky::CalendarDate date;         // the date asked for
  std::optional<sky::Site> site;  // none: the Earth's centre
  Publication publication;
  Five contact;        // seconds after 0 h UT of the publication's day1 (none: not published)
  Five positionAngle;  // degrees
};

const sky::Site Honolulu{21.307 * Degree, -157.858 * Degree, 0};
const sky::Site Anchorage{61.218 * Degree, -149.900 * Degree, 0};

// The published contacts: seconds after 0 h UT of the publication's day1.
constexpr Five Centre2004{At(5, 13, 29), At(5, 32, 55), At(8, 19, 44), At(11, 6, 33),
                          At(11, 25, 59)};
constexpr Five Centre2012{At(22, 9, 38), At(22, 27, 34), At(25, 29, 36), At(28, 31, 38),
                          At(28, 49, 35)};
constexpr Five Honolulu2012{At(22, 10, 7), At(22, 27, 46), {}, At(28, 26, 38), At(28, 44, 38)};
constexpr Five Anchorage2012{At(22, 6, 30), At(22, 24, 4), {}, At(28, 30, 46), At(28, 48, 32)};

TEST(SkyContacts, PublishedTimesAndPositionAngles) {
  const Published cases[] = {
      {"2004 centre", {2004, 6, 8}, {}, Of2004, Centre2004, Five{116, 119, {}, 214, 216}},
      // 2012: either UT date the transit touches names it.
      {"2012 centre", {2012, 6, 5}, {}, Of2012, Centre2012, Five{41, 38, 345, 293, 290}},
      {"2012 centre, 6 June", {2012, 6, 6}, {}, Of2012, Centre2012, {}},
      {"2012 Honolulu", {2012, 6, 5}, Honolulu, Of2012, Honolulu2012, {}},
      {"2012 Anchorage", {2012, 6, 5}, Anchorage, Of2012, Anchorage2012, {}},
  };
  for (const Published& p : cases) {
    sky::ContactsRequest request;
    request.site = p.site;
    request.conventions.deltaT = p.publication.deltaT;
    const std::optional<sky::Contacts> c = sky::PredictContacts(p.date, request);
    ASSERT_TRUE(c) << p.name;
    const sky::Instant got[5] = {c->contact1.value(), c->contact2.value(), c->greatest,
                                 c->contact3.value(), c->contact4.value()};
    for (std::size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(got[i].scale, sky::TimeScale::Ut1) << p.name;
      if (p.contact[i]) {
        EXPECT_NEAR(SecondsAfter(got[i], p.publication.day1), *p.contact[i],
                    p.site ? SiteSeconds : GeocentreSeconds)
            << p.name << " contact " << i;
      }
      ASSERT_TRUE(c->positionAngle[i]) << p.name << " " << i;
      if (p.positionAngle[i]) {
        EXPECT_NEAR(*c->positionAngle[i], *p.positionAngle[i], PositionAngleDegrees)
            << p.name << " contact " << i;
      }
    }
  }
}

// The published least separations of the centres: 626.9" (2004), 554.4" (2012).
TEST(SkyContacts, LeastSeparation) {
  EXPECT_NEAR(sky::ContactsOn({2004, 6, 8}, std::nullopt)->separation, 626.9, 0.1);
  EXPECT_NEAR(sky::ContactsOn({2012, 6, 6}, std::nullopt)->separation, 554.4, 0.1);
}

// The conventions as the published predictions weigh them: Venus's body
// radius (8.34" at 1 au) makes Venus smaller, so contact I comes later and
// II earlier, by about 4.5 s each in 2012; Delta T moves every time by what
// it differs by.
TEST(SkyContacts, ConventionsMoveTheContactsAsTheyShould) {
  sky::ContactsRequest published;
  published.conventions.deltaT = 66.9;
  sky::ContactsRequest body = published;
  body.conventions.venusRadius = sky::VenusRadius::Body;
  sky::ContactsRequest later = published;
  later.conventions.deltaT = 56.9;  // UT 10 s later for the same TT
  const sky::Contacts a = sky::PredictContacts({2012, 6, 5}, published).value();
  const sky::Contacts b = sky::PredictContacts({2012, 6, 5}, body).value();
  const sky::Contacts c = sky::PredictContacts({2012, 6, 5}, later).value();
  const sky::CalendarDate day{2012, 6, 5};
  EXPECT_NEAR(SecondsAfter(*b.contact1, day) - SecondsAfter(*a.contact1, day), 4.5, 1);
  EXPECT_NEAR(SecondsAfter(*b.contact2, day) - SecondsAfter(*a.contact2, day), -4.5, 1);
  EXPECT_NEAR(SecondsAfter(*c.contact1, day) - SecondsAfter(*a.contact1, day), 10, 0.2);
  // Without Delta T given, 2012's times are UTC, and TT - UT1 is the observed 66.77 s.
  const sky::Contacts utc = sky::ContactsOn({2012, 6, 5}, std::nullopt).value();
  EXPECT_EQ(utc.contact1->scale, sky::TimeScale::Utc);
  EXPECT_NEAR(utc.contact1->deltaT, 66.77, 0.02);
}

// A solar parallax twice the true one doubles how far a site's contacts lie
// from the centre's, to first order; at scale 0 the site sees the centre's
// times, and a negative scale is refused.
TEST(SkyContacts, AGivenSolarParallaxScalesTheSitesShift) {
  EXPECT_NEAR(std::asin(sky::EarthRadiusKm / sky::AuKm) * sky::ArcsecondsPerRadian,
              sky::SolarParallaxArcsec, 1e-6);
  sky::ContactsRequest centre;
  sky::ContactsRequest site;
  site.site = Anchorage;
  sky::ContactsRequest doubled = site;
  doubled.parallaxScale = 2;
  const sky::CalendarDate day{2012, 6, 5};
  const double c = SecondsAfter(*sky::PredictContacts(day, centre)->contact2, day);
  const double s = SecondsAfter(*sky::PredictContacts(day, site)->contact2, day);
  const double d = SecondsAfter(*sky::PredictContacts(day, doubled)->contact2, day);
  EXPECT_NEAR((d - c) / (s - c), 2, 0.1);  // 1.96: the site turns on in the meantime
  sky::ContactsRequest none = site;
  none.parallaxScale = 0;
  EXPECT_NEAR(SecondsAfter(*sky::PredictContacts(day, none)->contact2, day), c, 0.1);
  none.parallaxScale = -1;
  EXPECT_FALSE(sky::PredictContacts(day, none));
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
    EXPECT_FALSE(centre.sunAzimuth[i]) << i;
  }
  // From 8 h to 15 h local time: the Sun in the north-east at contact I and
  // in the north-west at IV.
  EXPECT_GT(*site.sunAzimuth[0], 30);
  EXPECT_LT(*site.sunAzimuth[0], 90);
  EXPECT_GT(*site.sunAzimuth[4], 300);
  EXPECT_LT(*site.sunAzimuth[4], 340);
}

}  // namespace
