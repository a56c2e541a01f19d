// Micro-benchmarks of the three pieces of a pass that do arithmetic on text or
// numbers: number entry's conversion, the results formatter and the parallax
// computation. Inputs cycle through values a streamed observing log produces.
#include <benchmark/benchmark.h>

#include <array>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

#include "compute/conversions.hpp"
#include "compute/number_format.hpp"
#include "console/number_entry.hpp"
#include "console/output.hpp"
#include "evaluation/number_write.hpp"
#include "evaluation/screens.hpp"

namespace {

constexpr std::array<std::string_view, 12> TypedTexts = {
    "0.210490", "0.569903", "-0.676691", "0.534475", "01.45", "1.32",
    "74.204",   "-149.983", "15.76",     " 0.6103",  "1e-3",  "23.28"};

void BM_TextToReal(benchmark::State& state) {
  std::size_t i = 0;
  for ([[maybe_unused]] auto _ : state) {
    const auto result = quorvel::TextToReal(TypedTexts[i]);
    benchmark::DoNotOptimize(result);
    i = i + 1 == TypedTexts.size() ? 0 : i + 1;
  }
}
BENCHMARK(BM_TextToReal);

struct Field {
  double value;
  int width;
  int decimals;
};

// The five values of a results block, over a few passes.
constexpr std::array<Field, 10> ResultFields = {{{34.79871, 5, 1},
                                                 {1.6004641, 5, 2},
                                                 {1.6002071, 5, 2},
                                                 {8.7894812, 4, 1},
                                                 {23467.254, 5, 0},
                                                 {36.41275, 5, 1},
                                                 {1.6004641, 5, 2},
                                                 {1.5813377, 5, 2},
                                                 {9.3212854, 4, 1},
                                                 {22128.87, 5, 0}}};

// The results formatter, and the straightforward route it takes for values it
// cannot settle with one multiplication, on the same values.
template <std::string (*Format)(double, int, int)>
void BM_Format(benchmark::State& state) {
  std::size_t i = 0;
  for ([[maybe_unused]] auto _ : state) {
    const Field& f = ResultFields[i];
    auto text = Format(f.value, f.width, f.decimals);
    benchmark::DoNotOptimize(text);
    i = i + 1 == ResultFields.size() ? 0 : i + 1;
  }
}
BENCHMARK(BM_Format<quorvel::FormatFixed>)->Name("BM_FormatFixed");
BENCHMARK(BM_Format<quorvel::FormatFixedFromDigits>)->Name("BM_FormatFixedFromDigits");

// What the results block does: the text straight into the output buffer,
// written out to /dev/null whenever the buffer is full.
void BM_WriteFixed(benchmark::State& state) {
  const int devNull = ::open("/dev/null", O_WRONLY);
  const int saved = quorvel::OutputDescriptor();
  quorvel::SetOutputDescriptor(devNull);
  std::size_t i = 0;
  for ([[maybe_unused]] auto _ : state) {
    const Field& f = ResultFields[i];
    quorvel::WriteFixed(f.value, f.width, f.decimals);
    i = i + 1 == ResultFields.size() ? 0 : i + 1;
  }
  quorvel::FlushOutput();
  quorvel::SetOutputDescriptor(saved);
  ::close(devNull);
}
BENCHMARK(BM_WriteFixed);

struct Pass {
  double time;  // hh.mm
  double x1, y1, x2, y2;
};

constexpr std::array<Pass, 4> Passes = {{{1.45, 0.210490, 0.569903, 0.220447, 0.534475},
                                         {22.32, -0.676691, 0.610359, -0.667000, 0.574273},
                                         {0.36, 0.152231, 0.561045, 0.161800, 0.528091},
                                         {3.05, 0.846272, 0.520219, 0.855973, 0.483245}}};

// The Sun and the sites of the built-in example, as the first screen leaves them.
quorvel::TransitState ExampleState() {
  quorvel::TransitState s;
  s.answers = {74.204,  22.645, 15.76,   quorvel::HmsParts("16:59:14"), 1.014, 0.715, -33.862,
               151.205, 61.167, -149.983};
  quorvel::PrepareRun(s);
  return s;
}

void BM_ComputeParallax(benchmark::State& state) {
  quorvel::TransitState s = ExampleState();
  std::size_t i = 0;
  for ([[maybe_unused]] auto _ : state) {
    const Pass& p = Passes[i];
    s.pass = {quorvel::PassTimeOf(p.time), p.x1, p.y1, p.x2, p.y2};
    quorvel::ComputeParallax(s);
    benchmark::DoNotOptimize(s.result.parallax);
    i = i + 1 == Passes.size() ? 0 : i + 1;
  }
}
BENCHMARK(BM_ComputeParallax);

}  // namespace

BENCHMARK_MAIN();
