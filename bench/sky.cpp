// Micro-benchmarks of quorvel-sky's library: one almanac plus one predict
// instant (two sites), and a whole transit's contacts. bench/sky.sh runs them.
#include <benchmark/benchmark.h>

#include <optional>

#include "sky/all.hpp"

namespace sky = quorvel::sky;

namespace {

constexpr double Degree = 0.017453292519943295769;
const sky::Site Sydney{-33.862 * Degree, 151.205 * Degree, 0};
const sky::Site Anchorage{61.167 * Degree, -149.983 * Degree, 0};

// The work of one instant of a run of many (predict, almanac --instants):
// the ephemeris, the almanac and both sites. What depends on the date alone
// (the nutation, the sidereal time at 0 h, the ephemeris's fit) is made once
// per date, as those runs make it.
void BM_AlmanacAndPredictInstant(benchmark::State& state) {
  const sky::Instant midnight = sky::InstantAt({2012, 6, 6}, 0).value();
  const sky::AlmanacDay day = sky::AlmanacDayOf(midnight).value();
  const sky::EphemerisFit fit = sky::FitAround({2012, 6, 6}).value();
  double seconds = 6300;
  for ([[maybe_unused]] auto _ : state) {
    const sky::Instant instant = sky::InstantAt({2012, 6, 6}, seconds).value();
    const sky::Ephemeris ephemeris =
        sky::EphemerisAt(instant, day.nutation, sky::VenusRadius::Published, &fit);
    benchmark::DoNotOptimize(sky::AlmanacFrom(ephemeris, day));
    benchmark::DoNotOptimize(sky::DiscsFrom(ephemeris, Sydney, Anchorage));
    seconds += 1;  // a new instant each time
  }
}
BENCHMARK(BM_AlmanacAndPredictInstant);

// The same for a lone instant on a date not seen before: the nutation (IAU
// 2000A) as well, and the full VSOP87 series instead of a fit.
void BM_AlmanacAndPredictInstantNewDate(benchmark::State& state) {
  int day = 0;
  for ([[maybe_unused]] auto _ : state) {
    const sky::CalendarDate date{2012, 6, 1 + day % 28};
    const sky::Instant instant = sky::InstantAt(date, 6300).value();
    const sky::Ephemeris ephemeris = sky::EphemerisAt(instant);
    benchmark::DoNotOptimize(sky::AlmanacFrom(ephemeris));
    benchmark::DoNotOptimize(sky::DiscsFrom(ephemeris, Sydney, Anchorage));
    ++day;
  }
}
BENCHMARK(BM_AlmanacAndPredictInstantNewDate);

void BM_ContactsGeocentric(benchmark::State& state) {
  for ([[maybe_unused]] auto _ : state)
    benchmark::DoNotOptimize(sky::ContactsOn({2012, 6, 6}, std::nullopt));
}
BENCHMARK(BM_ContactsGeocentric)->Unit(benchmark::kMillisecond);

void BM_ContactsSite(benchmark::State& state) {
  for ([[maybe_unused]] auto _ : state)
    benchmark::DoNotOptimize(sky::ContactsOn({2012, 6, 6}, Sydney));
}
BENCHMARK(BM_ContactsSite)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
