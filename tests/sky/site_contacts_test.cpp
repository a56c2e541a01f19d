// The fast contacts of many sites against ContactsOn, which observes from
// each site with the whole ephemeris.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "sky/all.hpp"
#include "sky/events/site_contacts.hpp"

namespace sky = quorvel::sky;

namespace {

// Checks SiteContactsAt, which works out a site's four contact times from a TransitTrack, against
// ContactsOn and PredictContacts, which return instants for one site. Those instants are first
// turned into seconds after 0 h of the track's date, the scale the fast times use. The cases vary
// the site, the date, the conventions and the parallax factor, and end with factor 0, where the
// site must drop out. Both sides of a comparison must get the same date, conventions and factor,
// or they describe different transits.
constexpr double Degree = 0.017453292519943295769;

double SecondsAfter(const sky::Instant& instant, const sky::CalendarDate& day) {
  const sky::Instant midnight = sky::InstantAt(day, 0).value();
  return ((instant.ut.whole - midnight.ut.whole) + (instant.ut.fraction - midnight.ut.fraction)) *
         86400;
}

TEST(SiteContacts, AsContactsOnFindsThemAtEachSite) {
  struct Case {
    sky::CalendarDate date;
    double latitude;
    double longitude;
    double height;
  };
  // The 2012 rows are dated June 5 although that transit ran into June 6 UT, so seconds may pass
  // 86400: 04:44 on June 6 is 103440.
  const Case cases[] = {
      {{2004, 6, 8}, 52, 0, 0},
      {{2004, 6, 8}, -33.9, 151.2, 50},
      {{2004, 6, 8}, 64.1, -21.9, 10},
      {{2004, 6, 8}, 19.8, -155.5, 4200},
      {{2012, 6, 5}, 21.307, -157.858, 0},
      {{2012, 6, 5}, 61.218, -149.9, 0},
      {{2012, 6, 5}, -77.8, 166.7, 0},
      {{1769, 6, 3}, 70.367, 31.1, 10},
      {{1769, 6, 3}, -17.49, -149.48, 2},
  };
  for (const Case& c : cases) {
    const sky::Site site{c.latitude * Degree, c.longitude * Degree, c.height};
    const std::optional<sky::TransitTrack> track = sky::TrackTransit(c.date);
    ASSERT_TRUE(track);
    const std::optional<sky::Contacts> slow = sky::ContactsOn(c.date, site);
    ASSERT_TRUE(slow);
    const sky::SiteContactTimes fast = sky::SiteContactsAt(*track, site, 1);
    const std::optional<sky::Instant> expected[4] = {slow->contact1, slow->contact2, slow->contact3,
                                                     slow->contact4};
    // ContactsOn has an extra altitude at index 2 that belongs to none of the four contacts, so
    // contact III (k = 2) reads index 3 and contact IV index 4.
    const std::size_t altitude[4] = {0, 1, 3, 4};
    for (std::size_t k = 0; k < 4; ++k) {
      // Both sides must agree on whether a contact exists before the values are read; two empty
      // ones count as agreement and are skipped below.
      ASSERT_EQ(fast.times[k].has_value(), expected[k].has_value()) << c.latitude << " " << k;
      if (!expected[k]) continue;
      // ContactsOn settles its times to a tenth of a second.
      EXPECT_NEAR(*fast.times[k], SecondsAfter(*expected[k], c.date), 0.1)
          << c.date.year << " " << c.latitude << " " << c.longitude << " contact " << k + 1;
      EXPECT_NEAR(fast.sunAltitude[k], slow->sunAltitude[altitude[k]].value(), 0.01);
    }
  }
}

// For another parallax too: what the reduction's sensitivities rest on.
// A track made with other conventions finds what PredictContacts finds with
// them, and a Delta T larger by 10 s brings every contact 10 s earlier in
// UT1 (at a site nearly so: the Earth turns meanwhile).
TEST(SiteContacts, TheConventionsGoWithTheTrack) {
  const sky::CalendarDate day{2012, 6, 5};
  const sky::Site honolulu{21.307 * Degree, -157.858 * Degree, 0};
  sky::Conventions conventions;
  conventions.venusRadius = sky::VenusRadius::Body;
  conventions.deltaT = 70;
  const sky::TransitTrack track = sky::TrackTransit(day, conventions).value();
  sky::ContactsRequest request;
  request.site = honolulu;
  request.conventions = conventions;
  const sky::Contacts slow = sky::PredictContacts(day, request).value();
  const sky::SiteContactTimes fast = sky::SiteContactsAt(track, honolulu, 1);
  // SecondsAfter passes no Delta T to InstantAt, so midnight is made here with the same 70 s as
  // the track.
  const sky::Instant midnight = sky::InstantAt(day, 0, conventions.deltaT).value();
  const std::optional<sky::Instant> expected[4] = {slow.contact1, slow.contact2, slow.contact3,
                                                   slow.contact4};
  for (std::size_t k = 0; k < 4; ++k) {
    const double seconds = ((expected[k]->ut.whole - midnight.ut.whole) +
                            (expected[k]->ut.fraction - midnight.ut.fraction)) *
                           86400;
    EXPECT_NEAR(fast.times[k].value(), seconds, 0.1) << k;
  }

  // Nothing but Delta T changes, so the differences below come from it alone.
  conventions.deltaT = 80;
  const sky::TransitTrack later = sky::TrackTransit(day, conventions).value();
  const sky::SiteContactTimes moved = sky::SiteContactsAt(later, honolulu, 1);
  for (std::size_t k = 0; k < 4; ++k) {
    // A contact stays nearly fixed in TT, and UT1 = TT - Delta T, so going from 70 to 80 gives
    // -10.
    EXPECT_NEAR(later.geocentric[k].value() - track.geocentric[k].value(), -10, 0.01) << k;
    EXPECT_NEAR(moved.times[k].value() - fast.times[k].value(), -10, 0.2) << k;
  }
}

TEST(SiteContacts, AsContactsOnFindsThemForAScaledParallax) {
  const sky::CalendarDate day{2004, 6, 8};
  // One track serves both sites and all three factors, because the parallax factor enters in
  // SiteContactsAt and not when the track is made.
  const sky::TransitTrack track = sky::TrackTransit(day).value();
  const sky::Site sites[] = {{52 * Degree, 0, 0}, {-33.9 * Degree, 151.2 * Degree, 50}};
  for (const sky::Site& site : sites) {
    for (const double factor : {0.9, 1.1, 1.5}) {
      const sky::Contacts slow = sky::ContactsOn(day, site, factor).value();
      const sky::SiteContactTimes fast = sky::SiteContactsAt(track, site, factor);
      const std::optional<sky::Instant> expected[4] = {slow.contact1, slow.contact2, slow.contact3,
                                                       slow.contact4};
      for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(fast.times[k].value(), SecondsAfter(expected[k].value(), day), 0.1)
            << site.latitude << " x" << factor << " contact " << k + 1;
      }
    }
  }
}

TEST(SiteContacts, ScaleZeroIsTheEarthsCentre) {
  const sky::TransitTrack track = sky::TrackTransit({2012, 6, 6}).value();
  // The angles are radians, about 40.1 and 120.3 degrees. With factor 0 neither they nor the
  // height may move a contact from its geocentric time.
  const sky::Site anywhere{0.7, 2.1, 300};
  const sky::SiteContactTimes centre = sky::SiteContactsAt(track, anywhere, 0);
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_NEAR(centre.times[k].value(), track.geocentric[k].value(), 1e-3) << k;
  }
  // The 2012 transit counted from 0 h UT of June 6: contact I the evening before.
  EXPECT_LT(track.geocentric[0].value(), 0);
}

}  // namespace
