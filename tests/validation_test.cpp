// Validation on the transit of 2012: each row of tests/data/transits-2012.tsv
// is fed to the built program exactly as a person would answer its prompts,
// the fifteen answers one a line and then the end of input, and the results
// block it prints is compared with the true values of the row.
//
// Per case:
//   - the program ends with status 0 and writes no fatal report;
//   - the printed beta lies within 0.1" of true_beta_arcsec;
//   - the printed astronomical unit lies within 1 % of true_au_re for the
//     kinds ns, ew and eq2, and within 3 % for close (nearby sites);
//   - the printed parallax (one decimal) agrees with the printed astronomical
//     unit up to the rounding of both.
// tests/data/README.md says where the data come from and why the tolerances
// are these.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "program_run.hpp"

namespace fs = std::filesystem;
using quorvel::testing::ProgramRun;
using quorvel::testing::ProgramSetup;
using quorvel::testing::RunProgram;
using quorvel::testing::TemporaryDirectory;
using quorvel::testing::WriteFile;

namespace {

const fs::path DataPath = QUORVEL_VALIDATION_DATA;

constexpr std::size_t CaseCount = 31;

// The columns holding the fifteen answers, in the order the prompts ask.
constexpr std::array<std::string_view, 15> AnswerColumns = {
    "sunRa", "sunDec", "sunRadius", "sidereal", "sunDistance", "radiusRatio", "lat1", "lon1",
    "lat2",  "lon2",   "time",      "x1",       "y1",          "x2",          "y2"};

// Arcseconds in one radian: the astronomical unit in Earth radii is this over
// the solar parallax in arcseconds.
constexpr double ArcsecondsPerRadian = 206264.806;

constexpr double BetaTolerance = 0.1;             // arcseconds
constexpr double ParallaxRounding = 0.05;         // half the last printed decimal, arcseconds
constexpr double AstronomicalUnitRounding = 0.5;  // half an Earth radius

struct Case {
  std::string id;
  std::string pair;
  std::string kind;
  std::vector<std::string> answers;  // as AnswerColumns
  double trueBeta = 0.0;             // arcseconds
  double trueAu = 0.0;               // Earth equatorial radii
};

struct Data {
  std::vector<Case> cases;
  std::string problem;  // empty when the file was read whole
};

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

std::optional<double> ToNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  if (errno != 0 || *end != '\0') return std::nullopt;
  return value;
}

Data ReadData() {
  Data data;
  std::ifstream in(DataPath);
  if (!in) {
    data.problem = "cannot open " + DataPath.string();
    return data;
  }
  std::string line;
  std::getline(in, line);
  const std::vector<std::string> header = SplitTabs(line);
  const auto column = [&header, &data](std::string_view name) {
    for (std::size_t i = 0; i < header.size(); ++i) {
      if (header[i] == name) return i;
    }
    data.problem = "no column " + std::string(name) + " in " + DataPath.string();
    return std::size_t{0};
  };
  const std::size_t id = column("id");
  const std::size_t pair = column("pair");
  const std::size_t kind = column("kind");
  const std::size_t trueBeta = column("true_beta_arcsec");
  const std::size_t trueAu = column("true_au_re");
  std::vector<std::size_t> answers;
  answers.reserve(AnswerColumns.size());
  for (const std::string_view name : AnswerColumns) answers.push_back(column(name));
  if (!data.problem.empty()) return data;

  for (std::size_t row = 2; std::getline(in, line); ++row) {
    const std::vector<std::string> fields = SplitTabs(line);
    const std::string where = DataPath.filename().string() + " line " + std::to_string(row);
    if (fields.size() != header.size()) {
      data.problem = where + ": " + std::to_string(fields.size()) + " fields, want " +
                     std::to_string(header.size());
      return data;
    }
    Case c;
    c.id = fields[id];
    c.pair = fields[pair];
    c.kind = fields[kind];
    for (const std::size_t i : answers) c.answers.push_back(fields[i]);
    const std::optional<double> beta = ToNumber(fields[trueBeta]);
    const std::optional<double> au = ToNumber(fields[trueAu]);
    if (!beta || !au) {
      data.problem = where + ": true_beta_arcsec or true_au_re is not a number";
      return data;
    }
    c.trueBeta = *beta;
    c.trueAu = *au;
    data.cases.push_back(std::move(c));
  }
  return data;
}

const Data& TheData() {
  static const Data data = ReadData();
  return data;
}

// The figures of the results block, as printed.
struct Results {
  double beta = 0.0;              // arcseconds
  double delta = 0.0;             // Earth radii
  double projected = 0.0;         // Earth radii
  double parallax = 0.0;          // arcseconds
  double astronomicalUnit = 0.0;  // Earth radii
};

// The number printed after the label, its blanks and before unit + CR LF,
// written as -?[0-9]+(.[0-9]+)?; the first line that has this form counts.
bool IsPrintedNumber(std::string_view text) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  const std::size_t point = text.find('.');
  const auto allDigits = [](std::string_view part) {
    return !part.empty() &&
           std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (point == std::string_view::npos) return allDigits(text);
  return allDigits(text.substr(0, point)) && allDigits(text.substr(point + 1));
}

std::optional<double> PrintedValue(const std::string& output, const std::string& label,
                                   const std::string& unit) {
  const std::string ending = unit + "\r\n";
  for (std::size_t at = output.find(label); at != std::string::npos;
       at = output.find(label, at + 1)) {
    std::size_t first = at + label.size();
    if (first >= output.size() || output[first] != ' ') continue;
    while (first < output.size() && output[first] == ' ') ++first;
    const std::size_t end = output.find(ending, first);
    if (end == std::string::npos) continue;
    const std::string number = output.substr(first, end - first);
    if (IsPrintedNumber(number)) return ToNumber(number);
  }
  return std::nullopt;
}

std::optional<Results> ParseResults(const std::string& output) {
  const auto beta = PrintedValue(output, "Parallactic displacement beta :", "\"");
  const auto delta = PrintedValue(output, "Linear distance of the two observers Delta :", " RE");
  const auto projected = PrintedValue(output, "Projected distance Delta*sin(w) :", " RE");
  const auto parallax = PrintedValue(output, "Parallax of the Sun piS :", "\"");
  const auto au = PrintedValue(output, "1 Astronomical Unit (AU) :", " RE");
  if (!beta || !delta || !projected || !parallax || !au) return std::nullopt;
  return Results{*beta, *delta, *projected, *parallax, *au};
}

std::string Number(double value, int digits) {
  std::ostringstream text;
  text.setf(std::ios::fixed);
  text.precision(digits);
  text << value;
  return text.str();
}

// Passes when got lies within tolerance of want; otherwise says which case
// and figure, and gives want, got, the difference and the tolerance.
testing::AssertionResult Within(const std::string& id, std::string_view what, double want,
                                double got, double tolerance, std::string_view unit, int digits) {
  if (std::fabs(got - want) <= tolerance) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << id << ": " << what << " want " << Number(want, digits) << unit << " +/- "
         << Number(tolerance, digits) << unit << ", got " << Number(got, digits) << unit
         << " (off by " << Number(got - want, digits) << unit << ", "
         << Number((got - want) / want * 100.0, 3) << " %)";
}

std::optional<double> AuTolerance(const std::string& kind) {
  if (kind == "ns" || kind == "ew" || kind == "eq2") return 0.01;
  if (kind == "close") return 0.03;
  return std::nullopt;
}

TEST(ValidationData, HoldsEveryCase) {
  const Data& data = TheData();
  EXPECT_EQ(data.problem, "");
  EXPECT_EQ(data.cases.size(), CaseCount) << "cases in " << DataPath;
  for (const Case& c : data.cases) {
    EXPECT_TRUE(AuTolerance(c.kind).has_value()) << c.id << ": unknown kind " << c.kind;
  }
}

// Names the case when the framework prints a parameter.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.id;
}

class Validation : public testing::TestWithParam<Case> {};

TEST_P(Validation, ResultsMatchTheTruth) {
  const Case& c = GetParam();
  const TemporaryDirectory work;
  std::string input;
  for (const std::string& answer : c.answers) input.append(answer).append("\n");
  WriteFile(work.path / ".stdin", input);
  const ProgramRun run = RunProgram(ProgramSetup(work.path, work.path / ".stdin"));

  EXPECT_EQ(run.status, 0) << c.id << ": exit status want 0, got " << run.status;
  const std::size_t fatal = run.output.find("Exception");
  EXPECT_EQ(fatal, std::string::npos)
      << c.id << ": fatal report: " << run.output.substr(fatal == std::string::npos ? 0 : fatal);

  const std::optional<Results> results = ParseResults(run.output);
  ASSERT_TRUE(results.has_value()) << c.id << ": no complete results block in the output:\n"
                                   << run.output;

  EXPECT_TRUE(Within(c.id, "beta", c.trueBeta, results->beta, BetaTolerance, "\"", 3));

  const std::optional<double> share = AuTolerance(c.kind);
  ASSERT_TRUE(share.has_value()) << c.id << ": unknown kind " << c.kind;
  EXPECT_TRUE(Within(c.id,
                     "astronomical unit in Earth radii (kind " + c.kind + ", limit " +
                         Number(*share * 100.0, 0) + " %)",
                     c.trueAu, results->astronomicalUnit, *share * c.trueAu, "", 1));

  // The parallax printed to 0.1" and the astronomical unit printed to whole
  // Earth radii come from the same number: 206264.806 / AU must lie within
  // half a printed decimal of the parallax, widened by what half an Earth
  // radius in the AU moves that quotient.
  const double au = results->astronomicalUnit;
  ASSERT_GT(au, 0.0) << c.id << ": astronomical unit not positive";
  const double fromAu = ArcsecondsPerRadian / au;
  const double consistency =
      ParallaxRounding + ArcsecondsPerRadian * AstronomicalUnitRounding / (au * au) + 1e-9;
  EXPECT_TRUE(Within(c.id, "parallax against 206264.806/AU", fromAu, results->parallax, consistency,
                     "\"", 4));
}

INSTANTIATE_TEST_SUITE_P(Transit2012, Validation, testing::ValuesIn(TheData().cases),
                         [](const testing::TestParamInfo<Case>& param) {
                           std::string name = param.param.id;
                           for (char& ch : name) {
                             if (ch == '-') ch = '_';
                           }
                           return name;
                         });

}  // namespace
