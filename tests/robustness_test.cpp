// Whole-program robustness: seeded streams of hostile bytes fed to the built
// program. Whatever arrives, the run must end by itself, with status 0 at the
// end of input or status 1 and one complete fatal report at the very end,
// never by a signal, a hang or a sanitizer report, and everything written must
// be well-formed lines (tests/output_form.hpp). The seeds are fixed, so a
// failure reproduces; each seed's stream is written next to the failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "output_form.hpp"
#include "program_run.hpp"

namespace quorvel::testing {
namespace {

// Tame streams hold nothing that could end the run with a fatal error: their
// numbers are distinct and lie between 0.1 and 0.9, and their junk never
// converts. They must reach the end of the input. Wild streams add huge and
// tiny exponents, zeros and overflowing numbers, which may end it early.
enum class Family { Tame, Wild };

struct StreamMaker {
  std::mt19937_64 random;
  Family family;
  std::uint64_t serial = 0;  // makes every tame number distinct

  std::size_t Below(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  }

  std::string DistinctNumber() {
    ++serial;
    std::string digits = std::to_string(100000000 + serial * 7919 % 800000000);
    const bool comma = Below(3) == 0;
    return std::string("0") + (comma ? "," : ".") + digits + "3";
  }

  // Bytes that never convert: a '#' is never part of a number. Eight bytes
  // from each draw: a long line is up to 220,000 of them, and the test file
  // compiles unoptimised.
  std::string Junk(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; i += 8) {
      const std::uint64_t word = random();
      std::memcpy(bytes.data() + i, &word, std::min<std::size_t>(8, size - i));
    }
    for (char& c : bytes) {
      if (c == '\n' || c == 26) c = '#';  // line ends and the end mark are tokens of their own
    }
    bytes.insert(Below(bytes.size() + 1), 1, '#');
    return bytes;
  }

  std::string WildNumber() {
    static const char* const texts[] = {
        "1e400",    "-1e400", "1e-400",   "1e308",   "-9e307",        "1e-320",
        "0",        ".",      "-.",       "E5",      "1e99999999999", "1e-99999999999",
        "4.9e-324", "1,5",    "-0,0",     "1e300",   "123456789e-9",  "0.5",
        "2,5e-3",   "1E+2",   "00000001", "-33.862", "61.167",        "1"};
    return texts[Below(std::size(texts))];
  }

  std::string Token() {
    const std::size_t pick = Below(100);
    if (pick < 35) return {};  // Enter: keep the default
    if (pick < 55) return DistinctNumber();
    if (pick < 70) return Junk(1 + Below(12));
    if (pick < 75) return ",,";                  // commas alone
    if (pick < 80) return std::string(1, '\r');  // a lone CR inside a line
    if (pick < 84) return std::string(1, '\0');
    if (pick < 88) return std::string(" ") + DistinctNumber();  // a leading blank is fine
    if (pick < 90) return Junk(20000 + Below(200000));          // a long line
    if (family == Family::Wild && pick < 94) return WildNumber();
    return "16:59:" + std::to_string(Below(60));
  }

  std::string Stream(std::size_t lines) {
    std::string bytes;
    for (std::size_t i = 0; i < lines; ++i) {
      const std::size_t parts = 1 + Below(2);
      for (std::size_t p = 0; p < parts; ++p) bytes += Token();
      if (Below(3000) == 0) bytes.push_back(26);  // the end mark: nothing after it counts
      bytes += Below(4) == 0 ? "\r\n" : "\n";
    }
    if (Below(2) == 0) bytes += Token();  // a last line without LF
    return bytes;
  }
};

struct Seed {
  Family family;
  std::uint64_t seed;
  std::size_t lines;
};

// How a case is shown in test listings and failures, rather than its raw bytes.
void PrintTo(const Seed& s, std::ostream* out) {
  *out << (s.family == Family::Tame ? "tame" : "wild") << " stream of seed " << s.seed << ", "
       << s.lines << " lines";
}

class Robustness : public ::testing::TestWithParam<Seed> {};

TEST_P(Robustness, EndsCleanlyWithWellFormedOutput) {
  const Seed s = GetParam();
  StreamMaker maker{std::mt19937_64(s.seed), s.family};
  const std::string input = maker.Stream(s.lines);

  TemporaryDirectory work;
  TemporaryDirectory streams;
  const std::filesystem::path inputPath = streams.path / "input";
  WriteFile(inputPath, input);
  const ProgramRun run = RunProgram(ProgramSetup(work.path, inputPath));

  const std::string where =
      "seed " + std::to_string(s.seed) + ", " + std::to_string(input.size()) + " bytes of input";
  EXPECT_FALSE(run.timedOut) << where;
  EXPECT_FALSE(run.outgrew) << where;
  EXPECT_EQ(run.errors, "") << where;
  if (s.family == Family::Tame) {
    EXPECT_EQ(run.status, 0) << where;
  }
  EXPECT_EQ(OutputFormError(run.output, run.status), "") << where;
  if (HasFailure()) {
    const std::string kept = "/tmp/quorvel-robustness-" + std::to_string(s.seed) + ".input";
    WriteFile(kept, input);
    ADD_FAILURE() << "the stream is kept in " << kept;
  }
}

std::vector<Seed> Seeds() {
  std::vector<Seed> seeds;
  for (std::uint64_t seed = 1; seed <= 12; ++seed) seeds.push_back({Family::Tame, seed, 400});
  for (std::uint64_t seed = 101; seed <= 124; ++seed) seeds.push_back({Family::Wild, seed, 400});
  return seeds;
}

INSTANTIATE_TEST_SUITE_P(, Robustness, ::testing::ValuesIn(Seeds()),
                         [](const ::testing::TestParamInfo<Seed>& param) {
                           return std::string(param.param.family == Family::Tame ? "tame_"
                                                                                 : "wild_") +
                                  std::to_string(param.param.seed);
                         });

}  // namespace
}  // namespace quorvel::testing
