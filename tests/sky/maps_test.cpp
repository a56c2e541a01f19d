// The transit's world map against the contacts ContactsOn finds at each
// place, observing from there with the whole ephemeris.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <variant>

#include "sky/events/contacts.hpp"
#include "sky/maps/coastlines.hpp"
#include "sky/maps/contours.hpp"
#include "sky/maps/projection_text.hpp"
#include "sky/maps/transit_map.hpp"

namespace sky = quorvel::sky;
namespace maps = quorvel::sky::maps;

namespace {

constexpr double Degree = 0.017453292519943295769;
constexpr double LineSeconds = 0.5;  // a line's point against ContactsOn's time there

sky::Site SiteAt(const maps::LonLat& p) {
  return {p.latitude * Degree, p.longitude * Degree, 0};
}

double SecondsAfter(const sky::Instant& instant, const sky::CalendarDate& day) {
  const sky::Instant midnight = sky::InstantAt(day, 0).value();
  return ((instant.ut.whole - midnight.ut.whole) + (instant.ut.fraction - midnight.ut.fraction)) *
         86400;
}

// Every isochrone's points, a sample along each line, are places where
// ContactsOn sees that contact at the line's time, the Sun up.
TEST(TransitMap, IsochronesPassWhereTheContactHappensAtTheirTime) {
  struct Case {
    sky::CalendarDate date;
    double central;
  };
  for (const Case& c : {Case{{2012, 6, 5}, 0}, Case{{2117, 12, 11}, 150}}) {
    const sky::TransitTrack track = sky::TrackTransit(c.date).value();
    maps::MapRequest request;
    request.gridStep = 6;
    request.bandStep = 3;
    request.centralLongitude = c.central;
    const maps::TransitMap map = maps::MapTransit(track, request);
    int contacts[4] = {0, 0, 0, 0};
    for (const maps::MapLine& line : map.lines) {
      ASSERT_GE(line.contact, 0);
      ASSERT_LT(line.contact, 4);
      EXPECT_EQ(std::fmod(line.value, 600), 0);
      ++contacts[line.contact];
      const std::size_t every = line.points.size() / 3 + 1;
      for (std::size_t p = 0; p < line.points.size(); p += every) {
        const maps::LonLat at = line.points[p];
        const sky::Contacts seen = sky::ContactsOn(c.date, SiteAt(at)).value();
        const std::optional<sky::Instant> instants[4] = {seen.contact1, seen.contact2,
                                                         seen.contact3, seen.contact4};
        const std::size_t altitude[4] = {0, 1, 3, 4};
        const auto k = static_cast<std::size_t>(line.contact);
        ASSERT_TRUE(instants[k]);
        EXPECT_NEAR(SecondsAfter(*instants[k], c.date), line.value, LineSeconds)
            << c.date.year << " contact " << k + 1 << " at " << at.latitude << ", " << at.longitude;
        EXPECT_GT(seen.sunAltitude[altitude[k]].value(), -0.01);
      }
    }
    for (const int n : contacts) EXPECT_GT(n, 0) << c.date.year;
  }
}

// Delisle's and Halley's lines: the leverage at their points, the contacts
// found by ContactsOn for the parallax scaled either way.
TEST(TransitMap, LeverageLinesPassWhereTheParallaxMovesTheContactsSoMuch) {
  const sky::CalendarDate day{2012, 6, 5};
  const sky::TransitTrack track = sky::TrackTransit(day).value();
  for (const maps::Leverage kind : {maps::Leverage::Delisle, maps::Leverage::Halley}) {
    maps::MapRequest request;
    request.gridStep = 10;
    request.bandStep = 5;
    request.leverage = kind;
    const maps::TransitMap map = maps::MapTransit(track, request);
    ASSERT_FALSE(map.lines.empty());
    EXPECT_GT(map.levelStep, 0);
    int checked = 0;
    for (const maps::MapLine& line : map.lines) {
      const maps::LonLat at = line.points[line.points.size() / 2];
      const auto timesFor = [&](double scale) {
        sky::ContactsRequest r;
        r.site = SiteAt(at);
        r.parallaxScale = scale;
        return sky::PredictContacts(day, r).value();
      };
      const sky::Contacts more = timesFor(1.05);
      const sky::Contacts less = timesFor(0.95);
      const auto measure = [&](const sky::Contacts& c) {
        if (line.contact < 0) {
          return SecondsAfter(*c.contact3, day) - SecondsAfter(*c.contact2, day);
        }
        return SecondsAfter(*c.contact2, day);
      };
      // ContactsOn's times are good to a tenth of a second each.
      const double leverage =
          (measure(more) - measure(less)) / (0.1 * quorvel::sky::SolarParallaxArcsec);
      EXPECT_NEAR(leverage, line.value, 0.5) << at.latitude << ", " << at.longitude;
      ++checked;
    }
    EXPECT_GT(checked, 2);
  }
}

// What the map shades: the Sun up at a place's contacts I and IV, as
// ContactsOn finds it, at places every 30 degrees; and each place lies in a
// run that says the same.
TEST(TransitMap, ItsRunsShadeWhatEachPlaceSees) {
  const sky::CalendarDate day{2012, 6, 5};
  const sky::TransitTrack track = sky::TrackTransit(day).value();
  maps::MapRequest request;
  request.gridStep = 6;
  request.bandStep = 1;
  const maps::TransitMap map = maps::MapTransit(track, request);
  for (int row = 0; row < 5; ++row) {
    const double latitude = -59.5 + 30 * row;
    for (int column = 0; column < 12; ++column) {
      const double longitude = -180 + 30.0 * column;
      const sky::Site site = SiteAt({longitude, latitude});
      const sky::Contacts seen = sky::ContactsOn(day, site).value();
      const bool first = seen.sunAltitude[0].value() > 0;
      const bool last = seen.sunAltitude[4].value() > 0;
      const maps::Sight sight = maps::SightOf(track, site, sky::SiteContactsAt(track, site, 1));
      switch (sight) {
        case maps::Sight::Whole:
        case maps::Sight::BothEnds: EXPECT_TRUE(first && last); break;
        case maps::Sight::IngressOnly: EXPECT_TRUE(first && !last); break;
        case maps::Sight::EgressOnly: EXPECT_TRUE(!first && last); break;
        case maps::Sight::None: EXPECT_TRUE(!first && !last); break;
      }
      for (const maps::SightRun& run : map.runs) {
        if (latitude > run.south && latitude < run.north && longitude >= run.west &&
            longitude < run.east) {
          EXPECT_EQ(run.sight, sight) << latitude << ", " << longitude;
        }
      }
    }
  }
}

// The published maps of 2012: the whole transit seen in the Pacific, eastern
// Asia and Australia, only its beginning in the Americas' evening, only its
// end in Europe's morning, nothing in most of South America and Africa.
TEST(TransitMap, PlacesSeeWhatThePublishedMapShows) {
  struct Case {
    const char* name;
    double latitude;
    double longitude;
    maps::Sight sight;
  };
  const Case cases[] = {
      {"Sydney", -33.86, 151.21, maps::Sight::Whole},
      {"Honolulu", 21.307, -157.858, maps::Sight::Whole},
      {"Anchorage", 61.218, -149.9, maps::Sight::Whole},
      {"Tokyo", 35.68, 139.69, maps::Sight::Whole},
      {"New York", 40.71, -74.01, maps::Sight::IngressOnly},
      {"Los Angeles", 34.05, -118.24, maps::Sight::IngressOnly},
      {"London", 51.51, -0.13, maps::Sight::EgressOnly},
      {"Berlin", 52.52, 13.40, maps::Sight::EgressOnly},
      {"Rio de Janeiro", -22.91, -43.17, maps::Sight::None},
      {"Cape Town", -33.92, 18.42, maps::Sight::None},
  };
  const sky::TransitTrack track = sky::TrackTransit({2012, 6, 5}).value();
  for (const Case& c : cases) {
    const sky::Site site{c.latitude * Degree, c.longitude * Degree, 0};
    EXPECT_EQ(maps::SightOf(track, site, sky::SiteContactsAt(track, site, 1)), c.sight) << c.name;
  }
}

TEST(TransitMap, SubsolarPointsAtContactsIAndIV) {
  // 2012: geocentric contact I at 22:09:38 UT, the Sun overhead at 22.6 N
  // and 12 h less UT less the equation of time (about 1.5 min) west, 152.8 W;
  // contact IV at 04:49:35 UT the next day, 22.7 N, 107.2 E.
  const sky::TransitTrack track = sky::TrackTransit({2012, 6, 5}).value();
  maps::MapRequest request;
  request.gridStep = 30;
  request.bandStep = 30;
  const maps::TransitMap map = maps::MapTransit(track, request);
  EXPECT_NEAR(map.subsolar[0].latitude, 22.6, 0.2);
  EXPECT_NEAR(map.subsolar[0].longitude, -152.8, 0.1);
  EXPECT_NEAR(map.subsolar[1].latitude, 22.7, 0.2);
  EXPECT_NEAR(map.subsolar[1].longitude, 107.2, 0.1);
  // Seen from there, the Sun stands overhead at the contacts (the site's own
  // are seconds from the geocentric ones).
  const sky::Contacts first = sky::ContactsOn({2012, 6, 5}, SiteAt(map.subsolar[0])).value();
  const sky::Contacts last = sky::ContactsOn({2012, 6, 5}, SiteAt(map.subsolar[1])).value();
  EXPECT_GT(first.sunAltitude[0].value(), 89.8);
  EXPECT_GT(last.sunAltitude[4].value(), 89.8);
}

TEST(TransitMap, ContoursChainAndCloseOnAPlainField) {
  // A cone: its circles of level close on themselves.
  maps::Field field;
  field.grid = {-10, -10, 1, 21, 21};
  for (int j = 0; j < 21; ++j) {
    for (int i = 0; i < 21; ++i) field.values.push_back(std::hypot(i - 10.0, j - 10.0));
  }
  const auto linear = [](maps::LonLat a, maps::LonLat b, double va, double vb) {
    return std::optional<maps::LonLat>(maps::Interpolated(a, b, va, vb, 5.5));
  };
  const auto lines = maps::ContourLines(field, 5.5, linear);
  ASSERT_EQ(lines.size(), 1U);
  const auto& loop = lines.front();
  EXPECT_NEAR(loop.front().longitude, loop.back().longitude, 1e-12);
  EXPECT_NEAR(loop.front().latitude, loop.back().latitude, 1e-12);
  for (const maps::LonLat& p : loop) EXPECT_NEAR(std::hypot(p.longitude, p.latitude), 5.5, 0.1);
  // A point refused breaks the loop into an open line.
  const auto refusing = [](maps::LonLat a, maps::LonLat b, double va, double vb) {
    const maps::LonLat p = maps::Interpolated(a, b, va, vb, 5.5);
    return p.longitude > 5 ? std::nullopt : std::optional<maps::LonLat>(p);
  };
  const auto broken = maps::ContourLines(field, 5.5, refusing);
  ASSERT_EQ(broken.size(), 1U);
  for (const maps::LonLat& p : broken.front()) EXPECT_LE(p.longitude, 5);
}

TEST(TransitMap, CoastlinesLieOnTheGlobe) {
  const auto lines = maps::Coastlines();
  ASSERT_GT(lines.size(), 100U);
  for (const auto& line : lines) {
    ASSERT_GE(line.size(), 2U);
    for (const maps::LonLat& p : line) {
      EXPECT_LE(std::fabs(p.longitude), 180);
      EXPECT_LE(std::fabs(p.latitude), 90);
    }
  }
}

TEST(ProjectionText, TakesNamesAndPlainProjStrings) {
  struct Case {
    const char* text;
    const char* definition;  // nullptr: refused
    double central;
  };
  const Case cases[] = {
      {"robin", "+proj=robin", 0},
      {"eqearth", "+proj=eqearth", 0},
      {"+proj=moll +lon_0=150", "+proj=moll +lon_0=150", 150},
      {"+proj=robin +lon_0=-90.5 +datum=WGS84", "+proj=robin +lon_0=-90.5 +datum=WGS84", -90.5},
      {"+proj=ortho +lat_0=30 +no_defs", "+proj=ortho +lat_0=30 +no_defs", 0},
      {"", nullptr, 0},
      {"Robin", nullptr, 0},
      {"robin ", nullptr, 0},
      {"+proj=robin  +lon_0=3", nullptr, 0},
      {"+lon_0=3", nullptr, 0},
      {"+proj=robin +proj=moll", nullptr, 0},
      {"+lon_0=3 +proj=robin", nullptr, 0},
      {"+init=epsg:3857", nullptr, 0},
      {"+proj=robin +nadgrids=@null", nullptr, 0},
      {"+proj=pipeline +step +proj=robin", nullptr, 0},
      {"+proj=robin +lon_0=east", nullptr, 0},
      {"+proj=robin +lon_0=1e999", nullptr, 0},
      {"+proj=robin +x=/etc/passwd", nullptr, 0},
      {"+proj=robin;rm", nullptr, 0},
      {"+proj=robin +lon_0=", nullptr, 0},
  };
  for (const Case& c : cases) {
    const auto read = maps::ReadProjection(c.text);
    if (c.definition == nullptr) {
      ASSERT_TRUE(std::holds_alternative<std::string>(read)) << c.text;
      EXPECT_EQ(std::get<std::string>(read).find('\n'), std::string::npos);
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<maps::Projection>(read)) << c.text;
    EXPECT_EQ(std::get<maps::Projection>(read).definition, c.definition);
    EXPECT_EQ(std::get<maps::Projection>(read).centralLongitude, c.central);
  }
  EXPECT_TRUE(std::holds_alternative<std::string>(maps::ReadProjection(std::string(300, 'a'))));
}

}  // namespace
