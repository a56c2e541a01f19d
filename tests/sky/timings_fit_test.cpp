// The solar parallax from contact timings, on simulated campaigns whose
// answer is known: a predictor of made-up geometry, timings drawn about it
// with known noise, clock errors and gross mistakes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string_view>
#include <vector>

#include "sky/timings/timings_fit.hpp"

namespace sky = quorvel::sky;

namespace {

// The statistical tests run at full length when QUORVEL_FULL_TESTS is 1, and
// shorter, with bounds to match, in the everyday test command.
bool FullTier() {
  const char* const value = std::getenv("QUORVEL_FULL_TESTS");
  return value != nullptr && std::string_view(value) == "1";
}

// A transit seen from sites on a sphere: contact k comes Lead x seconds
// early per unit of scale, x being the site's projection on the contact's
// own direction (like the true geometry, within +-1 Earth radius), with
// terms in x^2 and x^3 that make it nonlinear in the scale.
struct World {
  std::vector<double> x;               // per site and contact kind: projection, -1 to 1
  static constexpr double Lead = 400;  // seconds at scale 1
  static constexpr double Square = 6;  // seconds
  static constexpr double Cube = 40;   // seconds
  static constexpr double Base[4] = {18000, 19200, 38000, 39200};

  double Projection(std::size_t site, sky::ContactKind k) const {
    return x[site * 4 + static_cast<std::size_t>(k)];
  }
  double Time(std::size_t site, sky::ContactKind k, double factor) const {
    const double p = Projection(site, k) * factor;
    return Base[static_cast<std::size_t>(k)] - Lead * p + Square * p * p + Cube * p * p * p;
  }
  sky::ContactPredictor Predictor() const {
    return [this](std::size_t site, sky::ContactKind k, double factor) -> std::optional<double> {
      return Time(site, k, factor);
    };
  }
};

World MakeWorld(std::size_t sites, std::mt19937_64& random) {
  std::uniform_real_distribution<double> projection(-1, 1);
  World w;
  for (std::size_t i = 0; i < sites * 4; ++i) w.x.push_back(projection(random));
  return w;
}

struct CampaignSetup {
  std::size_t observers = 30;
  double factor = 1;                // the true parallax over SolarParallaxArcsec
  double noise = 1;                 // true scatter over the stated sigma
  std::size_t gross = 0;            // timings off by 2 to 10 minutes
  double clock = 0;                 // each observer's clock off by up to this, seconds
  double offset[4] = {0, 0, 0, 0};  // observed late, seconds, per contact kind
};

struct Campaign {
  World world;
  std::vector<sky::TimedContact> timings;
  std::vector<bool> gross;
};

// Each observer times two to four contacts (always two for a pair of
// observers, so that Halley's method has pairs too).
Campaign MakeCampaign(const CampaignSetup& setup, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  Campaign c;
  c.world = MakeWorld(setup.observers, random);
  std::uniform_real_distribution<double> sigma(1, 5);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::normal_distribution<double> normal;
  std::uniform_int_distribution<int> kinds(2, 4);
  for (std::size_t o = 0; o < setup.observers; ++o) {
    const int count = o % 3 == 0 ? 2 : kinds(random);
    const double clock = setup.clock * unit(random);
    for (int k = 0; k < 4; ++k) {
      // Two contacts: II and III; three: I, II, III; four: all.
      if ((count == 2 && (k == 0 || k == 3)) || (count == 3 && k == 3)) continue;
      const auto kind = static_cast<sky::ContactKind>(k);
      sky::TimedContact t;
      t.site = o;
      t.observer = o;
      t.contact = kind;
      t.sigma = sigma(random);
      t.time = c.world.Time(o, kind, setup.factor) + clock + setup.offset[k] +
               setup.noise * t.sigma * normal(random);
      c.timings.push_back(t);
      c.gross.push_back(false);
    }
  }
  std::uniform_int_distribution<std::size_t> pick(0, c.timings.size() - 1);
  for (std::size_t g = 0; g < setup.gross; ++g) {
    const std::size_t i = pick(random);
    if (c.gross[i]) continue;
    c.gross[i] = true;
    c.timings[i].time += (unit(random) > 0 ? 1 : -1) * (120 + 480 * (unit(random) + 1) / 2);
  }
  return c;
}

TEST(TimingModels, SensitivityFromThePredictorsOwnDifferences) {
  std::mt19937_64 random(7);
  const World world = MakeWorld(3, random);
  std::vector<sky::TimedContact> timings;
  for (std::size_t site = 0; site < 3; ++site) {
    for (const auto kind : {sky::ContactKind::II, sky::ContactKind::III, sky::ContactKind::II}) {
      timings.push_back({site, site, kind, 0, 1});
    }
  }
  int calls = 0;
  const sky::ContactPredictor counting = [&](std::size_t s, sky::ContactKind k, double f) {
    ++calls;
    return std::optional<double>(world.Time(s, k, f));
  };
  const sky::ContactModels m = sky::ModelContacts(timings, counting, sky::SolarParallaxArcsec);
  ASSERT_FALSE(m.missing);
  EXPECT_EQ(calls, 3 * 2 * 3);  // three factors for each site and contact, once
  for (std::size_t i = 0; i < timings.size(); ++i) {
    const double x = world.Projection(timings[i].site, timings[i].contact);
    const double p0 = sky::SolarParallaxArcsec;
    // d t / d parallax at scale 1, and the second derivative; the central
    // difference of a cubic is off by Cube x^3 ModelStep^2.
    const double slope =
        (-World::Lead * x + 2 * World::Square * x * x + 3 * World::Cube * x * x * x) / p0;
    EXPECT_NEAR(m.models[i].slope, slope, World::Cube * 0.011 / p0) << i;
    EXPECT_NEAR(m.models[i].curvature,
                (2 * World::Square * x * x + 6 * World::Cube * x * x * x) / (p0 * p0), 1e-9)
        << i;
    EXPECT_DOUBLE_EQ(m.models[i].time, world.Time(timings[i].site, timings[i].contact, 1));
  }
  // A contact the site does not see is named.
  const sky::ContactPredictor grazing = [&](std::size_t s, sky::ContactKind k, double f) {
    return s == 1 && k == sky::ContactKind::III ? std::nullopt
                                                : std::optional<double>(world.Time(s, k, f));
  };
  EXPECT_EQ(sky::ModelContacts(timings, grazing, sky::SolarParallaxArcsec).missing, 4u);
}

// Timings without noise give back the parallax they were made with, near
// the models' centre and far from it (where the models are made again), and
// the offsets of the contact kinds.
TEST(TimingFit, ExactTimingsGiveTheirParallaxAndOffsets) {
  struct Case {
    sky::TimingMethod method;
    bool offsets;
    double factor;
  };
  const Case cases[] = {
      {sky::TimingMethod::Delisle, false, 1},   {sky::TimingMethod::Delisle, false, 0.98},
      {sky::TimingMethod::Delisle, false, 1.6}, {sky::TimingMethod::Delisle, false, 0.55},
      {sky::TimingMethod::Delisle, true, 0.98}, {sky::TimingMethod::Halley, false, 1.02},
      {sky::TimingMethod::Halley, false, 1.45}, {sky::TimingMethod::Halley, true, 0.98},
  };
  for (const Case& c : cases) {
    CampaignSetup setup;
    setup.factor = c.factor;
    setup.noise = 0;
    if (c.offsets) setup.offset[1] = 9, setup.offset[2] = -6;
    const Campaign campaign = MakeCampaign(setup, 11);
    const sky::TimingFit fit = sky::ReduceTimings(campaign.timings, campaign.world.Predictor(),
                                                  {c.method, false, c.offsets});
    ASSERT_TRUE(fit.solved) << fit.problem;
    // Exact but for the models' central differences, off by Cube x^3
    // ModelStep^2 per unit of scale: 3e-5 of the parallax and 3e-3 s here, far less for the
    // true geometry, whose third-order term is far smaller.
    EXPECT_NEAR(fit.parallax, c.factor * sky::SolarParallaxArcsec, 4e-5 * fit.parallax) << c.factor;
    EXPECT_EQ(fit.used, campaign.timings.size());
    EXPECT_LT(fit.chi2, 1e-3);
    ASSERT_EQ(fit.iau.size(), campaign.timings.size());
    EXPECT_EQ(fit.iau[0].parallax, sky::SolarParallaxArcsec);
    if (!c.offsets) continue;
    ASSERT_EQ(fit.offsets.size(), 4u);
    for (const sky::ContactOffset& o : fit.offsets) {
      const std::size_t k = static_cast<std::size_t>(o.contact);
      // Halley's method measures them from contact I's.
      const double expected =
          setup.offset[k] - (c.method == sky::TimingMethod::Halley ? setup.offset[0] : 0);
      EXPECT_NEAR(o.value, expected, 3e-3) << k;
      EXPECT_EQ(o.reference, c.method == sky::TimingMethod::Halley && k == 0);
    }
  }
}

// Over many seeded campaigns the fitted parallax scatters about the true one
// as its sigma says, and the gross errors are the ones set aside.
TEST(TimingFit, SigmaIsHonestOverSeededCampaigns) {
  struct Case {
    const char* name;
    sky::TimingMethod method;
    bool offsets;
    double noise;
    std::size_t gross;
    double clock;
  };
  const Case cases[] = {
      {"delisle", sky::TimingMethod::Delisle, false, 1, 0, 0},
      {"delisle, gross errors", sky::TimingMethod::Delisle, false, 1, 4, 0},
      {"delisle, sigmas 3x too small", sky::TimingMethod::Delisle, false, 3, 0, 0},
      {"delisle, offsets, gross", sky::TimingMethod::Delisle, true, 1, 4, 0},
      {"halley, clocks off", sky::TimingMethod::Halley, false, 1, 0, 60},
      {"halley, clocks off, gross", sky::TimingMethod::Halley, false, 1, 4, 60},
      {"halley, sigmas 2x too small", sky::TimingMethod::Halley, false, 2, 0, 60},
  };
  // The full length, 200 campaigns a case, when QUORVEL_FULL_TESTS=1 (CI's
  // long-tests stage); the test command's fast tier runs 50, each bound
  // widened by the square root of the ratio (2), the statistics' own error.
  const bool full = FullTier();
  const int Campaigns = full ? 200 : 50;
  const double widen = full ? 1 : 2;
  std::printf("%-30s %10s %10s %12s %10s %10s\n", "campaigns of 30 observers", "mean pull",
              "pull sd", "spread/sigma", "gross set", "good set");
  for (const Case& c : cases) {
    double sum = 0;
    double squares = 0;
    double estimates = 0;
    double estimateSquares = 0;
    double sigmas = 0;
    std::size_t grossFound = 0;
    std::size_t grossMade = 0;
    std::size_t goodRejected = 0;
    std::size_t good = 0;
    for (int seed = 0; seed < Campaigns; ++seed) {
      CampaignSetup setup;
      setup.factor = 0.97;
      setup.noise = c.noise;
      setup.gross = c.gross;
      setup.clock = c.clock;
      const Campaign campaign = MakeCampaign(setup, 1000 + static_cast<std::uint64_t>(seed));
      const sky::TimingFit fit = sky::ReduceTimings(campaign.timings, campaign.world.Predictor(),
                                                    {c.method, false, c.offsets});
      ASSERT_TRUE(fit.solved) << c.name << " " << seed << ": " << fit.problem;
      const double error = fit.parallax - setup.factor * sky::SolarParallaxArcsec;
      const double pull = error / fit.parallaxSigmaScaled;
      sum += pull;
      squares += pull * pull;
      estimates += error;
      estimateSquares += error * error;
      sigmas += fit.parallaxSigmaScaled;
      std::vector<bool> observerErred(setup.observers, false);
      for (std::size_t i = 0; i < campaign.timings.size(); ++i) {
        if (campaign.gross[i]) observerErred[campaign.timings[i].observer] = true;
      }
      for (std::size_t i = 0; i < campaign.timings.size(); ++i) {
        const bool setAside = fit.rows[i].use != sky::TimingUse::Used;
        if (campaign.gross[i]) {
          ++grossMade;
          grossFound += setAside;
        } else if (c.method == sky::TimingMethod::Delisle ||
                   !observerErred[campaign.timings[i].observer]) {
          // (Halley's method may set aside the other timings of an observer
          // with a gross error: a pair's two are one duration.)
          ++good;
          goodRejected += setAside;
        }
      }
    }
    const double mean = sum / Campaigns;
    const double sd = std::sqrt(squares / Campaigns - mean * mean);
    const double spread =
        std::sqrt(estimateSquares / Campaigns - (estimates / Campaigns) * (estimates / Campaigns));
    const double ratio = spread / (sigmas / Campaigns);
    std::printf("%-30s %10.3f %10.3f %12.3f %5zu/%-4zu %5zu/%-4zu\n", c.name, mean, sd, ratio,
                grossFound, grossMade, goodRejected, good);
    // 200 campaigns: the mean pull is known to +-0.07, the spreads to +-5 %;
    // 50 campaigns: to +-0.14 and +-10 %.
    EXPECT_LT(std::fabs(mean), 0.25 * widen) << c.name;
    EXPECT_NEAR(sd, 1, 0.15 * widen) << c.name;
    EXPECT_NEAR(ratio, 1, 0.15 * widen) << c.name;
    EXPECT_EQ(grossFound, grossMade) << c.name;
    // At 3 sigma about 0.3 % of good timings go, a little more with the
    // scale estimated.
    EXPECT_LT(static_cast<double>(goodRejected), 0.006 * static_cast<double>(good)) << c.name;
  }
}

TEST(TimingFit, KeepAllUsesTheGrossErrorsToo) {
  CampaignSetup setup;
  setup.gross = 3;
  const Campaign campaign = MakeCampaign(setup, 5);
  const sky::TimingFit robust =
      sky::ReduceTimings(campaign.timings, campaign.world.Predictor(), {});
  const sky::TimingFit all = sky::ReduceTimings(campaign.timings, campaign.world.Predictor(),
                                                {sky::TimingMethod::Delisle, true, false});
  ASSERT_TRUE(robust.solved && all.solved);
  EXPECT_EQ(robust.rejected, 3u);
  EXPECT_EQ(all.rejected, 0u);
  EXPECT_EQ(all.used, campaign.timings.size());
  EXPECT_GT(all.chi2PerDof.value(), 100);
  EXPECT_NEAR(robust.parallax, sky::SolarParallaxArcsec, 3 * robust.parallaxSigmaScaled);
  // The rejected are reported with their normalised residuals, far out.
  for (std::size_t i = 0; i < campaign.timings.size(); ++i) {
    if (!campaign.gross[i]) continue;
    EXPECT_EQ(robust.rows[i].use, sky::TimingUse::Rejected);
    EXPECT_GT(std::fabs(robust.rows[i].normalised.value()), 20);
  }
}

TEST(TimingFit, HalleyPairWithAGrossErrorGoesWhole) {
  CampaignSetup setup;
  setup.clock = 30;
  Campaign campaign = MakeCampaign(setup, 9);
  // Observer 0 timed II and III only; its III is ten minutes off.
  ASSERT_EQ(campaign.timings[1].observer, 0u);
  campaign.timings[1].time += 600;
  const sky::TimingFit fit = sky::ReduceTimings(campaign.timings, campaign.world.Predictor(),
                                                {sky::TimingMethod::Halley, false, false});
  ASSERT_TRUE(fit.solved) << fit.problem;
  EXPECT_NE(fit.rows[0].use, sky::TimingUse::Used);
  EXPECT_NE(fit.rows[1].use, sky::TimingUse::Used);
  EXPECT_EQ(fit.rejected + fit.unpaired, 2u);
  EXPECT_EQ(fit.used, campaign.timings.size() - 2);
}

TEST(TimingFit, WhatCannotBeSolvedIsSaid) {
  CampaignSetup setup;
  setup.observers = 4;
  Campaign campaign = MakeCampaign(setup, 3);
  const auto fit = [&](const std::vector<sky::TimedContact>& timings, sky::TimingFitOptions o,
                       const sky::ContactPredictor& predict) {
    return sky::ReduceTimings(timings, predict, o);
  };
  // An observer with one timing under Halley's method.
  std::vector<sky::TimedContact> lonely = campaign.timings;
  lonely.push_back({0, 99, sky::ContactKind::I, 18000, 1});
  const sky::TimingFit halley =
      fit(lonely, {sky::TimingMethod::Halley, false, false}, campaign.world.Predictor());
  EXPECT_FALSE(halley.solved);
  EXPECT_EQ(halley.problemTiming, lonely.size() - 1);
  EXPECT_NE(halley.problem.find("only this contact"), std::string::npos);
  // Predictions that do not move with the parallax.
  const sky::ContactPredictor flat = [](std::size_t, sky::ContactKind, double) {
    return std::optional<double>(20000);
  };
  const sky::TimingFit still = fit(campaign.timings, {}, flat);
  EXPECT_FALSE(still.solved);
  EXPECT_NE(still.problem.find("do not depend"), std::string::npos) << still.problem;
  // One timing, two unknowns.
  const sky::TimingFit few = fit({campaign.timings[0]}, {sky::TimingMethod::Delisle, false, true},
                                 campaign.world.Predictor());
  EXPECT_FALSE(few.solved);
  EXPECT_NE(few.problem.find("too few"), std::string::npos);
  EXPECT_FALSE(fit({}, {}, campaign.world.Predictor()).solved);
}

}  // namespace
