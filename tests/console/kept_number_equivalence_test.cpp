// The prompts of a pass read their numbers with ReadReal's kept route: the
// lead and the prompt in one piece, and a text kept with Enter not converted
// again. Here seeded random answers (typed numbers with a point or a comma,
// Enter, rejected texts) go through that route and through the general one,
// ReadReal(prompt, text, value), in-process: both must write the same bytes
// and give the same values, and every value must be the double the C
// library's strtod gives for the text shown as the default (commas read as
// points), a conversion of its own.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "console/fatal.hpp"
#include "console/number_entry.hpp"
#include "console/output.hpp"
#include "console/prompt.hpp"

namespace quorvel {
namespace {

constexpr std::string_view Prompt = "                                             x1: ";
constexpr std::string_view Lead = "\r\nPosition 1:\r\n===========\r\n";
const std::string LeadAndPrompt = std::string(Lead) + std::string(Prompt);

// What one run read: each value with the default text it came from.
struct Reading {
  double value;
  std::string text;
};
std::vector<Reading> readings;

// The run's state lives here: RunInProcess abandons the stack at the end of
// the input.
std::string defaultText;
KeptNumber kept;

void ReadGeneral() {
  RestartStandardInput();
  for (;;) {
    Write(Lead);  // what the pass writes before the prompt
    double value = 0.0;
    ReadReal(Prompt, defaultText, value);
    readings.push_back({value, defaultText});
  }
}

void ReadKept() {
  RestartStandardInput();
  for (;;) {
    double value = 0.0;
    ReadReal(LeadAndPrompt, Prompt.size(), defaultText, kept, value);
    readings.push_back({value, defaultText});
  }
}

std::string Answers(std::mt19937_64& random, int count) {
  static const char* const rejected[] = {"abc", "0.21o", "1e", "-", "+", "0,2 1", "- 5", "0.2105 "};
  std::string lines;
  for (int i = 0; i < count; ++i) {
    const auto roll = random() % 100;
    if (roll < 30) {
      lines += "\n";  // Enter: the default is kept
    } else if (roll < 40) {
      lines += std::string(rejected[random() % std::size(rejected)]) + "\n";
    } else {
      char text[64];
      const double value = static_cast<double>(random() % 2000001) / 1e6 - 1.0;
      std::snprintf(text, sizeof text, "%.*f", static_cast<int>(random() % 8), value);
      std::string typed = text;
      if (const auto point = typed.find('.'); point != std::string::npos && random() % 4 == 0) {
        typed[point] = ',';  // a decimal comma
      }
      if (random() % 10 == 0) typed.insert(0, 1, ' ');
      lines += typed + "\n";
    }
  }
  return lines;
}

struct RunResult {
  std::vector<Reading> readings;
  std::string output;
};

RunResult RunReading(void (*run)(), const std::string& input, std::string initialText) {
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::tmpfile();
  std::fwrite(input.data(), 1, input.size(), in);
  std::fflush(in);
  std::rewind(in);
  const int savedInput = dup(STDIN_FILENO);
  dup2(fileno(in), STDIN_FILENO);
  SetOutputDescriptor(fileno(out));
  readings.clear();
  defaultText = std::move(initialText);
  kept = KeptNumber{};

  EXPECT_EQ(RunInProcess(run), 0);

  SetOutputDescriptor(STDOUT_FILENO);
  dup2(savedInput, STDIN_FILENO);
  close(savedInput);
  RunResult result{readings, {}};
  std::rewind(out);
  char block[4096];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, out)) > 0;)
    result.output.append(block, n);
  std::fclose(in);
  std::fclose(out);
  return result;
}

// The value strtod gives for the default text, commas read as points.
double Reference(std::string text) {
  for (char& c : text) c = c == ',' ? '.' : c;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  EXPECT_EQ(end, text.c_str() + text.size()) << text;
  return value;
}

TEST(KeptNumberEquivalence, RandomAnswersGiveTheGeneralRoutesBytesAndValues) {
  std::mt19937_64 random(2012);
  for (int round = 0; round < 20; ++round) {
    const std::string input = Answers(random, 400);
    const RunResult general = RunReading(ReadGeneral, input, "0.210490");
    const RunResult fast = RunReading(ReadKept, input, "0.210490");
    ASSERT_EQ(fast.output, general.output) << "round " << round;
    ASSERT_EQ(fast.readings.size(), general.readings.size()) << "round " << round;
    ASSERT_GT(fast.readings.size(), 250U);
    for (std::size_t i = 0; i < fast.readings.size(); ++i) {
      const Reading& r = fast.readings[i];
      ASSERT_EQ(r.text, general.readings[i].text) << "round " << round << ", reading " << i;
      const double expected = Reference(r.text);
      ASSERT_EQ(std::bit_cast<std::uint64_t>(r.value), std::bit_cast<std::uint64_t>(expected))
          << "round " << round << ", reading " << i << ": " << r.text;
      ASSERT_EQ(std::bit_cast<std::uint64_t>(general.readings[i].value),
                std::bit_cast<std::uint64_t>(expected))
          << "round " << round << ", reading " << i << ": " << r.text;
    }
  }
}

// A rejected text kept with Enter is rejected again, not taken for the last
// accepted value: the bell and the prompt showing the text, until a number.
TEST(KeptNumberEquivalence, EnterAfterARejectionIsRejectedAgain) {
  const std::string input = "0,5\n\nabc\n\n\n0.25\n\n";
  const RunResult fast = RunReading(ReadKept, input, "1");
  ASSERT_EQ(fast.readings.size(), 4U);
  EXPECT_EQ(fast.readings[0].value, 0.5);
  EXPECT_EQ(fast.readings[1].value, 0.5);
  EXPECT_EQ(fast.readings[2].value, 0.25);
  EXPECT_EQ(fast.readings[3].value, 0.25);
  EXPECT_EQ(fast.output, RunReading(ReadGeneral, input, "1").output);
  EXPECT_NE(fast.output.find(" (abc) \a" + std::string(Prompt) + " (abc) \a"), std::string::npos);
}

}  // namespace
}  // namespace quorvel
