// FormatFixed and WriteFixed take a short route for the values of a results
// block: one multiplication, when it settles the rounding. Here both are
// compared, byte for byte, with the straightforward route through the 18
// digits std::to_chars prints (FormatFixedFromDigits), on seeded random
// values of every kind and on values built to lie at, or a few units in the
// last place from, a halfway point of the rounding.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "compute/number_format.hpp"
#include "console/output.hpp"
#include "evaluation/number_write.hpp"

namespace quorvel {
namespace {

std::string Describe(double value, int width, int decimals) {
  char text[96];
  std::snprintf(text, sizeof text, "value %.17g (%a), width %d, decimals %d", value, value, width,
                decimals);
  return text;
}

// Returns true when both routes agree; reports the case otherwise.
bool Same(double value, int width, int decimals) {
  const std::string fast = FormatFixed(value, width, decimals);
  const std::string reference = FormatFixedFromDigits(value, width, decimals);
  EXPECT_EQ(reference, fast) << Describe(value, width, decimals);
  return fast == reference;
}

// Stops a table at its first failure, so that one fault does not print
// thousands of lines.
template <typename Cases>
void CheckAll(const Cases& cases) {
  for (const auto& [value, width, decimals] : cases) {
    if (!Same(value, width, decimals)) return;
  }
}

struct Case {
  double value;
  int width;
  int decimals;
};

TEST(FormatFixedEquivalence, ChosenValues) {
  const double values[] = {0.0,
                           -0.0,
                           0.25,
                           -0.25,
                           0.05,
                           0.15,
                           0.35,
                           2.5,
                           -2.5,
                           9.95,
                           9.995,
                           99.95,
                           0.0049999999999999999,
                           0.005,
                           1.005,
                           1e-300,
                           std::numeric_limits<double>::denorm_min(),
                           DBL_MIN,
                           DBL_MAX,
                           -DBL_MAX,
                           1e15,
                           999999999999999.4,
                           999999999999999.5,
                           1e15 - 0.5,
                           4503599627370495.5,
                           9007199254740993.0,
                           1e22,
                           1e23,
                           34.79871,
                           1.6004641,
                           8.7894812,
                           23467.254,
                           -8.7894812,
                           -23467.254,
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
  std::vector<Case> cases;
  for (const double v : values) {
    for (int decimals = 0; decimals <= 20; ++decimals) {
      for (const int width : {-3, 0, 1, 4, 5, 12, 40}) cases.push_back({v, width, decimals});
    }
  }
  CheckAll(cases);
}

TEST(FormatFixedEquivalence, RandomBitPatterns) {
  std::mt19937_64 random(20120606);
  std::vector<Case> cases;
  for (int i = 0; i < 200000; ++i) {
    const double v = std::bit_cast<double>(random());
    cases.push_back({v, static_cast<int>(random() % 9), static_cast<int>(random() % 8)});
  }
  CheckAll(cases);
}

TEST(FormatFixedEquivalence, RandomMagnitudes) {
  // Log-uniform from 10^-8 to 10^17, either sign: every route and its edges.
  std::mt19937_64 random(1761);
  std::uniform_real_distribution<double> exponent(-8.0, 17.0);
  std::vector<Case> cases;
  for (int i = 0; i < 300000; ++i) {
    double v = std::pow(10.0, exponent(random));
    if (random() % 2 != 0) v = -v;
    cases.push_back({v, static_cast<int>(random() % 8), static_cast<int>(random() % 7)});
  }
  CheckAll(cases);
}

TEST(FormatFixedEquivalence, NearHalfwayPoints) {
  // (k + 1/2) / 10^d and its neighbours a few units in the last place away:
  // where the multiplication alone could tip the rounding either way.
  std::mt19937_64 random(1874);
  std::vector<Case> cases;
  for (int i = 0; i < 40000; ++i) {
    const int decimals = static_cast<int>(random() % 6);
    const int digits = 1 + static_cast<int>(random() % 16);
    const auto k = static_cast<double>(random() % static_cast<std::uint64_t>(std::pow(10, digits)));
    const double halfway = (k + 0.5) / std::pow(10.0, decimals);
    double v = halfway;
    for (int step = 0; step < 4; ++step) v = std::nextafter(v, 0.0);
    for (int step = 0; step < 9; ++step) {
      cases.push_back({v, 5, decimals});
      cases.push_back({-v, 5, decimals});
      v = std::nextafter(v, DBL_MAX);
    }
  }
  CheckAll(cases);
}

TEST(FormatFixedEquivalence, WriteFixedWritesTheSameText) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const int savedFd = OutputDescriptor();
  SetOutputDescriptor(fileno(file));

  std::mt19937_64 random(2004);
  std::uniform_real_distribution<double> exponent(-4.0, 16.0);
  std::string expected;
  for (int i = 0; i < 20000; ++i) {
    const double v = (random() % 2 != 0 ? -1 : 1) * std::pow(10.0, exponent(random));
    // Wider fields and more decimals now and then: past the short room of 24
    // characters, and up to the 15 decimals of the short route and beyond.
    const bool wide = random() % 8 == 0;
    const int width = static_cast<int>(random() % (wide ? 32 : 8));
    const int decimals = static_cast<int>(random() % (wide ? 18 : 4));
    if (random() % 2 == 0) {
      Write("|");
      WriteFixed(v, width, decimals);
    } else {
      WriteFixedAfter("|", v, width, decimals);  // the same with the lead in one piece
    }
    expected += "|" + FormatFixedFromDigits(v, width, decimals);
  }
  FlushOutput();
  SetOutputDescriptor(savedFd);

  std::string written(expected.size() + 1, '\0');
  std::rewind(file);
  written.resize(std::fread(written.data(), 1, written.size(), file));
  std::fclose(file);
  EXPECT_TRUE(written == expected) << "WriteFixed differs from the digit route";
}

}  // namespace
}  // namespace quorvel
