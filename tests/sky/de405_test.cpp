// The DE405 positions: contacts against an independent computation from
// JPL's DE405 itself with ERFA (tests/data/de405-contacts.tsv, written by
// tests/data/de405_reference.py), the ease into VSOP87 at the span's ends,
// and VSOP87 unchanged outside it.
#include <erfa.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "sky/all.hpp"
#include "sky/cli/conventions.hpp"
#include "sky/core/de405.hpp"
#include "sky/core/planets.hpp"

namespace sky = quorvel::sky;

namespace {

constexpr double Degree = 0.017453292519943295769;

// The goal: every contact within 0.05 s of DE405's.
constexpr double ContactSeconds = 0.05;

struct Row {
  std::string transit;
  sky::CalendarDate day;
  double deltaT = 0;
  std::string site;
  std::optional<sky::Site> where;
  std::array<double, 4> contacts{};  // UT1 seconds after 0 h UT1 of day
};

std::vector<Row> ReadRows() {
  std::ifstream file(QUORVEL_DE405_DATA);
  std::vector<Row> rows;
  std::string line;
  bool header = true;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (header) {
      header = false;
      continue;
    }
    std::istringstream in(line);
    Row row;
    std::string day;
    std::string latitude;
    std::string longitude;
    std::getline(in, row.transit, '\t');
    std::getline(in, day, '\t');
    row.day = {std::stoi(day.substr(0, 4)), std::stoi(day.substr(5, 2)),
               std::stoi(day.substr(8, 2))};
    std::string field;
    std::getline(in, field, '\t');
    row.deltaT = std::stod(field);
    std::getline(in, row.site, '\t');
    std::getline(in, latitude, '\t');
    std::getline(in, longitude, '\t');
    if (latitude != "-") {
      row.where = sky::Site{std::stod(latitude) * Degree, std::stod(longitude) * Degree, 0};
    }
    for (double& c : row.contacts) {
      std::getline(in, field, '\t');
      c = std::stod(field);
    }
    rows.push_back(row);
  }
  return rows;
}

double SecondsAfter(const sky::Instant& instant, const sky::CalendarDate& day, double deltaT) {
  const sky::Instant midnight = sky::InstantAt(day, 0, deltaT).value();
  return ((instant.ut.whole - midnight.ut.whole) + (instant.ut.fraction - midnight.ut.fraction)) *
         86400;
}

// The worst difference from the reference over its rows, by the theory.
double WorstDifference(sky::EphemerisTheory theory, bool print) {
  const std::vector<Row> rows = ReadRows();
  EXPECT_GE(rows.size(), 2U) << QUORVEL_DE405_DATA;
  double worst = 0;
  for (const Row& row : rows) {
    sky::ContactsRequest request;
    request.site = row.where;
    request.conventions.deltaT = row.deltaT;
    request.conventions.theory = theory;
    const std::optional<sky::Contacts> c = sky::PredictContacts(row.day, request);
    if (!c) {
      ADD_FAILURE() << row.transit << " " << row.site << ": no contacts";
      continue;
    }
    const std::optional<sky::Instant> got[4] = {c->contact1, c->contact2, c->contact3, c->contact4};
    for (std::size_t i = 0; i < 4; ++i) {
      if (!got[i]) {
        ADD_FAILURE() << row.transit << " " << row.site << ": no contact " << i + 1;
        continue;
      }
      const double difference = SecondsAfter(*got[i], row.day, row.deltaT) - row.contacts[i];
      if (print) {
        std::printf("%s %-10s contact %zu: %+.3f s\n", row.transit.c_str(), row.site.c_str(), i + 1,
                    difference);
      }
      worst = std::max(worst, std::fabs(difference));
    }
  }
  return worst;
}

TEST(SkyDe405, ContactsWithinAFewHundredthsOfASecondOfDe405) {
  EXPECT_LT(WorstDifference(sky::EphemerisTheory::De405, true), ContactSeconds);
}

// VSOP87 alone is a few tenths of a second out: what the DE405 span mends
// (and a check that the reference can tell the two apart).
TEST(SkyDe405, Vsop87AloneIsTenthsOfASecondOut) {
  const double worst = WorstDifference(sky::EphemerisTheory::Vsop87, false);
  EXPECT_GT(worst, 0.1);
  EXPECT_LT(worst, 1);
}

// The Earth about the Sun against eraEpv00 (a fit to DE405 within several km):
// the same frame, time and lunar offset.
TEST(SkyDe405, TheEarthAgreesWithErfasFitToDe405) {
  for (int k = 0; k < 374; ++k) {
    const double jd = 2437000.5 + 97.3 * k;
    const std::optional<sky::VsopState> earth = sky::De405StateAt(sky::VsopPlanet::Earth, jd, 0.25);
    ASSERT_TRUE(earth);
    double pvh[2][3];
    double pvb[2][3];
    eraEpv00(jd, 0.25, pvh, pvb);
    for (std::size_t axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(earth->position[axis], pvh[0][axis], 1e-7) << jd;  // 15 km
      EXPECT_NEAR(earth->velocity[axis], pvh[1][axis], 3e-9) << jd;  // 5 mm/s
    }
  }
}

// Outside 1960-2060 the positions are VSOP87's to the bit; across each end
// the two are eased into each other without a step: from day to day the
// position moves as smoothly as either theory's.
TEST(SkyDe405, VsopOutsideAndNoStepAtTheEnds) {
  const auto position = [](sky::EphemerisTheory theory, double jd) {
    return sky::PlanetStateAt(sky::VsopPlanet::Venus, jd, 0, theory).position;
  };
  for (const double jd : {2436934.0, 2400000.5, 2473460.0, 2500000.5}) {
    EXPECT_EQ(position(sky::EphemerisTheory::De405, jd),
              position(sky::EphemerisTheory::Vsop87, jd));
    EXPECT_EQ(sky::De405Share(sky::EphemerisTheory::De405, jd, 0), 0);
  }
  EXPECT_EQ(sky::De405Share(sky::EphemerisTheory::De405, 2451545.0, 0), 1);
  EXPECT_EQ(sky::De405Share(sky::EphemerisTheory::Vsop87, 2451545.0, 0), 0);
  for (const double start : {2436900.5, 2473060.5}) {
    // The second difference of the position day by day, the blend's less
    // VSOP87's: DE405's own curvature against VSOP87 is below 1e-9 au, where a
    // step of 0.01" at 0.28 au would be 1.4e-8 au.
    double worst = 0;
    for (int day = 0; day < 420; ++day) {
      const double jd = start + day;
      std::array<double, 3> second{};
      for (int k = -1; k <= 1; ++k) {
        const auto blend = position(sky::EphemerisTheory::De405, jd + k);
        const auto vsop = position(sky::EphemerisTheory::Vsop87, jd + k);
        for (std::size_t axis = 0; axis < 3; ++axis) {
          second[axis] += (k == 0 ? -2 : 1) * (blend[axis] - vsop[axis]);
        }
      }
      for (const double s : second) worst = std::max(worst, std::fabs(s));
    }
    EXPECT_LT(worst, 2e-9) << start;
  }
}

// The velocity is the position's rate, across the ease too.
TEST(SkyDe405, VelocityIsThePositionsRate) {
  for (const double jd : {2437100.5, 2451545.0, 2456084.0, 2473200.5}) {
    for (const sky::VsopPlanet planet : {sky::VsopPlanet::Venus, sky::VsopPlanet::Earth}) {
      const double h = 0.001;
      const auto at = [&](double d) {
        return sky::PlanetStateAt(planet, jd, d, sky::EphemerisTheory::De405);
      };
      const sky::VsopState middle = at(0);
      for (std::size_t axis = 0; axis < 3; ++axis) {
        const double rate = (at(h).position[axis] - at(-h).position[axis]) / (2 * h);
        EXPECT_NEAR(middle.velocity[axis], rate, 1e-10) << jd;
      }
    }
  }
}

// The conventions name the ephemeris the instants used: DE405 inside its
// span, VSOP87 outside it or when asked for, both across an end.
TEST(SkyDe405, TheConventionsNameTheEphemeris) {
  struct Case {
    sky::CalendarDate date;
    sky::EphemerisTheory theory;
    const char* line;
  };
  const Case cases[] = {
      {{2012, 6, 6},
       sky::EphemerisTheory::De405,
       "Ephemeris: JPL DE405 for Venus and the Earth-Moon"},
      {{2012, 6, 6}, sky::EphemerisTheory::Vsop87, "Ephemeris: VSOP87 for Venus and the Earth,"},
      {{1874, 12, 9}, sky::EphemerisTheory::De405, "Ephemeris: VSOP87 for Venus and the Earth,"},
      {{2117, 12, 11}, sky::EphemerisTheory::De405, "Ephemeris: VSOP87 for Venus and the Earth,"},
      {{1960, 6, 1}, sky::EphemerisTheory::De405, "Ephemeris: JPL DE405 over 1960-2060, eased"},
  };
  for (const Case& c : cases) {
    sky::Conventions conventions;
    conventions.theory = c.theory;
    const std::string text =
        quorvel::sky::cli::ConventionsText(conventions, {sky::InstantAt(c.date, 3600).value()});
    EXPECT_EQ(text.rfind(c.line, 0), 0U) << c.date.year << ": " << text;
  }
}

}  // namespace
