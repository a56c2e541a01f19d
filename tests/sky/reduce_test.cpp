// quorvel-sky reduce: accuracy on the 2012 transit data (computed outside this
// project), the classic column against the built quorvel itself, the round
// trip through predict, the error bar on simulated logs, and bad logs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "compute/number_format.hpp"
#include "sky/all.hpp"
#include "sky/cli/command.hpp"
#include "sky/cli/log_read.hpp"
#include "sky/cli/predict_csv.hpp"
#include "sky/cli/reduce.hpp"
#include "tests/program_run.hpp"
#include "tests/sky/sky_test_support.hpp"

namespace sky = quorvel::sky;
namespace cli = quorvel::sky::cli;

namespace {

constexpr double Degrees = 0.017453292519943295769;
constexpr double TrueAu = 23454.79;  // Earth radii: the data's true_au_re

// UTF-8's byte-order mark, as some editors and spreadsheets start a text file.
const std::string Bom = "\xEF\xBB\xBF";

// ------------------------------------------------------------ the 2012 data

using Row = quorvel::sky::testing::ValidationRow;

std::vector<Row> ReadRows() {
  return quorvel::sky::testing::ReadValidationRows(QUORVEL_VALIDATION_DATA);
}

// The row as a log line: hh.mm is June 5 from noon on, June 6 before.
std::string LogLineOf(const Row& row) {
  const std::string& hhmm = row.Text("time");
  const int hours = std::stoi(hhmm.substr(0, 2));
  return std::string(hours >= 12 ? "2012-06-05" : "2012-06-06") + "," + hhmm.substr(0, 2) + ":" +
         hhmm.substr(3, 2) + "," + row.Text("x1") + "," + row.Text("y1") + "," + row.Text("x2") +
         "," + row.Text("y2") + "\n";
}

cli::ReduceRequest RequestOf(const Row& row, cli::ReduceFormat format) {
  cli::ReduceRequest request;
  request.site1 = {row.Number("lat1") * Degrees, row.Number("lon1") * Degrees, 0};
  request.site2 = {row.Number("lat2") * Degrees, row.Number("lon2") * Degrees, 0};
  request.format = format;
  return request;
}

struct Reduced {
  int status = 0;
  std::string out;
  std::string err;
};

Reduced Reduce(const std::string& log, const cli::ReduceRequest& request,
               const std::string& name = "log.csv") {
  std::istringstream in(log);
  std::ostringstream out;
  std::ostringstream err;
  Reduced r;
  r.status = cli::ReduceLog(in, name, request, out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

nlohmann::json ReduceJson(const std::string& log, cli::ReduceRequest request) {
  request.format = cli::ReduceFormat::Json;
  const Reduced r = Reduce(log, request);
  EXPECT_EQ(r.status, 0) << r.err;
  return nlohmann::json::parse(r.out);
}

// The positions of the data are noise-free but rounded to 1e-7 solar radii.
// On a long baseline (a displacement of 15" to 35", 0.016 to 0.036 solar
// radii) that rounding moves the separation, and so the astronomical unit, by
// at most 1e-5 of itself; the two ephemerides (VSOP87 here, the reference's
// own within about 1") differ by up to 2e-6 solar radii in the difference of
// the positions, mostly across the displacement: 5.1e-5 of the AU measured at
// worst, hence 0.007 %. On close pairs (0.2" to 1.3") the same rounding alone
// may reach 7e-4 of the smallest displacement, and 1.6e-4 is measured: 0.05 %.
constexpr double LongTolerance = 7e-5;
constexpr double CloseTolerance = 5e-4;

TEST(Reduce, RigorousAuOnEveryCaseOf2012) {
  const std::vector<Row> rows = ReadRows();
  ASSERT_EQ(rows.size(), 31U);
  double worstLong = 0;
  double worstClose = 0;
  for (const Row& row : rows) {
    const std::string id = row.Text("id");
    const nlohmann::json result =
        ReduceJson("date,time,x1,y1,x2,y2\n" + LogLineOf(row), RequestOf(row, {}));
    const nlohmann::json& o = result.at("observations").at(0);
    ASSERT_TRUE(o.at("au").is_number()) << id;
    const double off = std::fabs(o.at("au").get<double>() / TrueAu - 1);
    const bool close = row.Text("kind") == "close";
    EXPECT_LE(off, close ? CloseTolerance : LongTolerance) << id;
    (close ? worstClose : worstLong) = std::max(close ? worstClose : worstLong, off);
    EXPECT_NEAR(o.at("parallax").get<double>() * o.at("au").get<double>(), sky::ArcsecondsPerRadian,
                1e-6)
        << id;
    EXPECT_NEAR(o.at("auKm").get<double>(), o.at("au").get<double>() * sky::EarthRadiusKm, 1e-3)
        << id;
  }
  std::printf("worst rigorous AU: %.2e long pairs, %.2e close pairs\n", worstLong, worstClose);
}

// The text after `label` in quorvel's output, up to `end`.
std::string After(const std::string& output, const std::string& label, const std::string& end) {
  const std::size_t at = output.find(label);
  if (at == std::string::npos) return "(missing " + label + ")";
  const std::size_t from = at + label.size();
  return output.substr(from, output.find(end, from) - from);
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::string Trimmed(const std::string& text) {
  const std::vector<std::string> words = Words(text);
  return words.empty() ? "" : words.front();
}

// The classic columns are what the built quorvel prints when fed the
// almanac's answers at that instant (almanac --answers) and the two sites, as
// predict --dialogue writes them, the time (likewise) and the same position
// texts: digit for digit, in the table and from the values in JSON.
TEST(Reduce, ClassicColumnIsWhatQuorvelPrints) {
  quorvel::testing::TemporaryDirectory work;
  for (const Row& row : ReadRows()) {
    const std::string id = row.Text("id");
    const std::string line = LogLineOf(row);
    const cli::ReduceRequest request = RequestOf(row, cli::ReduceFormat::Table);

    // The dialogue's input, made with quorvel-sky's own commands' text.
    const sky::CalendarDate date = *sky::ParseDate(line.substr(0, 10));
    const sky::Instant instant = *sky::InstantAt(date, *sky::ParseTime(line.substr(11, 5)));
    std::string input = cli::Dialogue(sky::AlmanacAt(instant), request.site1, request.site2, {});
    input += cli::DialogueTime(instant.utSeconds) + "\n" + row.Text("x1") + "\n" + row.Text("y1") +
             "\n" + row.Text("x2") + "\n" + row.Text("y2") + "\n";
    quorvel::testing::WriteFile(work.path / "input", input);
    const quorvel::testing::ProgramRun run =
        quorvel::testing::RunProgram({work.path, work.path / "input"});
    ASSERT_EQ(run.status, 0) << id << run.errors;
    const std::string beta = After(run.output, "Parallactic displacement beta :", "\"");
    const std::string parallax = After(run.output, "Parallax of the Sun piS :", "\"");
    const std::string au = After(run.output, "1 Astronomical Unit (AU) : ", " RE");

    const Reduced table = Reduce("date,time,x1,y1,x2,y2\n" + line, request);
    ASSERT_EQ(table.status, 0) << id << table.err;
    const std::string tableRow = table.out.substr(table.out.find('\n') + 1);
    const std::vector<std::string> words = Words(tableRow.substr(0, tableRow.find('\n')));
    ASSERT_GE(words.size(), 5U) << id << tableRow;
    EXPECT_EQ(words[2], Trimmed(beta)) << id;
    EXPECT_EQ(words[3], Trimmed(parallax)) << id;
    EXPECT_EQ(words[4], Trimmed(au)) << id;

    const nlohmann::json json = ReduceJson("date,time,x1,y1,x2,y2\n" + line, request);
    const nlohmann::json& o = json.at("observations").at(0);
    EXPECT_EQ(quorvel::FormatFixed(o.at("betaArcsec").get<double>(), 5, 1), beta) << id;
    EXPECT_EQ(quorvel::FormatFixed(o.at("classicParallax").get<double>(), 4, 1), parallax) << id;
    EXPECT_EQ(quorvel::FormatFixed(o.at("classicAu").get<double>(), 5, 0), au) << id;
  }
}

// --------------------------------------------------------------- round trip

// predict's own positions, written by predict --csv and read by reduce, give
// back the parallax the ephemeris assumes, to 1e-6 (the CSV's 1e-10 solar
// radii are 3e-9 of the smallest displacement here).
TEST(Reduce, RoundTripThroughPredict) {
  struct Pair {
    const char* name;
    sky::Site site1;
    sky::Site site2;
  };
  const Pair pairs[] = {
      {"Sydney/Anchorage",
       {-33.862 * Degrees, 151.205 * Degrees, 0},
       {61.167 * Degrees, -149.983 * Degrees, 0}},
      {"Tokyo/Osaka, with heights",
       {35.69 * Degrees, 139.692 * Degrees, 40},
       {34.694 * Degrees, 135.502 * Degrees, 3000}},
      {"Perth/Auckland",
       {-31.953 * Degrees, 115.857 * Degrees, 0},
       {-36.848 * Degrees, 174.763 * Degrees, 0}},
  };
  const double trueParallax = sky::ArcsecondsPerRadian / sky::AuEarthRadii;
  for (const Pair& pair : pairs) {
    SCOPED_TRACE(pair.name);
    std::vector<cli::PredictRow> rows;
    for (const double seconds : {82800.0, 86400.0 + 3600, 86400.0 + 7230.25, 86400.0 + 14400}) {
      cli::PredictRow row;
      row.seconds = seconds;
      row.instant = *sky::InstantAt({2012, 6, 5}, seconds);
      row.discs = sky::DiscAt(row.instant, pair.site1, pair.site2);
      rows.push_back(row);
    }
    cli::ReduceRequest request;
    request.site1 = pair.site1;
    request.site2 = pair.site2;
    const nlohmann::json json = ReduceJson(cli::PredictCsv(rows, {}), request);
    ASSERT_EQ(json.at("observations").size(), rows.size());
    for (const nlohmann::json& o : json.at("observations")) {
      EXPECT_NEAR(o.at("parallax").get<double>() / trueParallax, 1, 1e-6) << o.dump();
      EXPECT_TRUE(o.at("parallaxSigma").is_null());
      EXPECT_TRUE(o.at("auSigma").is_null());
    }
    EXPECT_NEAR(json.at("combined").at("parallax").get<double>() / trueParallax, 1, 1e-6);
  }
}

// ----------------------------------------------------------- the error bar

// 1,000 simulated logs of ten passes each, Gaussian noise of a stated sigma on
// every coordinate (seeded): the spread of the combined AU is what its
// reported sigma says, and chi^2 per degree of freedom averages 1. With 1,000
// logs the spread itself is known to 2.2 % and the mean chi^2/dof (9 degrees
// of freedom) to 1.5 %: 10 % is four to six of those.
TEST(Reduce, SigmaAgreesWithTheScatterOfSimulatedLogs) {
  const sky::Site sydney{-33.862 * Degrees, 151.205 * Degrees, 0};
  const sky::Site anchorage{61.167 * Degrees, -149.983 * Degrees, 0};
  constexpr double Sigma = 0.002;  // solar radii, about 2"
  struct Pass {
    sky::ReductionGeometry geometry;
    sky::DiscPair truth;
  };
  std::vector<Pass> passes;
  for (int i = 0; i < 10; ++i) {
    const sky::Instant instant = *sky::InstantAt({2012, 6, 5}, 82800.0 + i * 1800);
    const sky::Ephemeris e = sky::EphemerisAt(instant);
    passes.push_back({sky::GeometryOf(e, sydney, anchorage), sky::DiscsFrom(e, sydney, anchorage)});
  }
  std::mt19937_64 random(2012);
  std::normal_distribution<double> noise(0, Sigma);
  constexpr int Logs = 1000;
  double sum = 0;
  double sumSquares = 0;
  double sumSigma = 0;
  double sumChi2 = 0;
  for (int log = 0; log < Logs; ++log) {
    sky::Combination combination;
    for (const Pass& pass : passes) {
      const double dx = (pass.truth.site1.x + noise(random)) - (pass.truth.site2.x + noise(random));
      const double dy = (pass.truth.site1.y + noise(random)) - (pass.truth.site2.y + noise(random));
      sky::Combine(combination, sky::SolveParallax(pass.geometry, std::hypot(dx, dy), Sigma));
    }
    const sky::Combined c = sky::CombinedResult(combination);
    ASSERT_EQ(c.n, passes.size());
    sum += *c.au;
    sumSquares += *c.au * *c.au;
    sumSigma += *c.auSigma;
    sumChi2 += *c.chi2PerDof;
  }
  const double mean = sum / Logs;
  const double spread = std::sqrt((sumSquares - sum * mean) / (Logs - 1));
  const double meanSigma = sumSigma / Logs;
  std::printf("AU %.2f, spread %.2f, mean sigma %.2f, mean chi2/dof %.3f\n", mean, spread,
              meanSigma, sumChi2 / Logs);
  EXPECT_NEAR(spread / meanSigma, 1, 0.10);
  EXPECT_NEAR(sumChi2 / Logs, 1, 0.10);
}

// Noise across the line between the two positions lengthens the measured
// separation on average; the solve takes that out when it knows sigma. 40,000
// observations of sigma 2" put the mean parallax within 0.0034" (its standard
// error) of the truth, where the uncorrected bias is 0.027".
TEST(Reduce, NoiseDoesNotBiasTheMeanParallax) {
  const sky::Site sydney{-33.862 * Degrees, 151.205 * Degrees, 0};
  const sky::Site anchorage{61.167 * Degrees, -149.983 * Degrees, 0};
  const sky::Ephemeris e = sky::EphemerisAt(*sky::InstantAt({2012, 6, 6}, 5400));
  const sky::ReductionGeometry geometry = sky::GeometryOf(e, sydney, anchorage);
  const sky::DiscPair truth = sky::DiscsFrom(e, sydney, anchorage);
  constexpr double Sigma = 0.002;
  std::mt19937_64 random(1769);
  std::normal_distribution<double> noise(0, Sigma);
  sky::Combination combination;
  for (int i = 0; i < 40000; ++i) {
    const double dx = (truth.site1.x + noise(random)) - (truth.site2.x + noise(random));
    const double dy = (truth.site1.y + noise(random)) - (truth.site2.y + noise(random));
    sky::Combine(combination, sky::SolveParallax(geometry, std::hypot(dx, dy), Sigma));
  }
  const sky::Combined c = sky::CombinedResult(combination);
  const double trueParallax = sky::ArcsecondsPerRadian / sky::AuEarthRadii;
  EXPECT_NEAR(*c.parallax, trueParallax, 4 * *c.parallaxSigma);
  std::printf("mean parallax %.5f +- %.5f, true %.5f\n", *c.parallax, *c.parallaxSigma,
              trueParallax);
}

// --------------------------------------------------------------- bad logs

const char* const Header = "date,time,x1,y1,x2,y2,sigma\n";
const char* const Good = "2012-06-06,01:30,-0.1457766,0.5859515,-0.1566547,0.5508652,0.001\n";

cli::ReduceRequest SydneyAnchorage(cli::ReduceFormat format = cli::ReduceFormat::Table) {
  cli::ReduceRequest request;
  request.site1 = {-33.862 * Degrees, 151.205 * Degrees, 0};
  request.site2 = {61.167 * Degrees, -149.983 * Degrees, 0};
  request.format = format;
  return request;
}

// Lines of two UT dates in turn: the instants reduced first keep using
// their date's ephemeris fit while the other date's is made (a fuzzer found
// them reading a freed one). Each line's result is what it gives alone.
TEST(Reduce, LinesOfTwoDatesInTurnKeepTheirOwnDay) {
  const std::string header = "date,time,x1,y1,x2,y2,sigma\n";
  const std::vector<std::string> lines = {
      "2012-06-06,04:31,-0.5177466,0.5859515,-0.1566548,0.5508652,0.001",
      "2012-06-05,23:10,0.4,0.4,0.32,0.68,0.001",
      "2012-06-06,04:31,-0.5177466,0.5859515,-0.1566548,0.5508652,0.001",
      "2012-06-05,23:10,0.4,0.4,0.32,0.68,0.001",
      "2012-06-06,02:00,-0.2,0.55,-0.21,0.52,0.001",
  };
  std::string log = header;
  for (const std::string& line : lines) log += line + "\n";
  const nlohmann::json together = ReduceJson(log, SydneyAnchorage());
  ASSERT_EQ(together.at("observations").size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const nlohmann::json alone = ReduceJson(header + lines[i] + "\n", SydneyAnchorage());
    EXPECT_EQ(together.at("observations").at(i).at("parallax"),
              alone.at("observations").at(0).at("parallax"))
        << lines[i];
  }
}

TEST(Reduce, BadLinesStopTheRunBeforeAnyResult) {
  struct Case {
    const char* name;
    std::string log;
    const char* message;
  };
  const std::string start = std::string(Header) + Good;
  const Case cases[] = {
      {"too few fields", start + "2012-06-06,01:45,0.1,0.2,0.3,0.001\n",
       "quorvel-sky: log.csv:3: 6 fields where the header has 7\n"},
      {"not a number", start + "2012-06-06,01:45,0.1,zero,0.3,0.4,0.001\n",
       "quorvel-sky: log.csv:3: column y1: 'zero' is not a number\n"},
      {"off the disc", start + "2012-06-06,01:45,0.1,0.2,-1.6,0.4,0.001\n",
       "quorvel-sky: log.csv:3: column x2: -1.6 solar radii lies beyond 1.5, far off the disc\n"},
      {"a date that is none", start + "2012-06-31,01:45,0.1,0.2,0.3,0.4,0.001\n",
       "quorvel-sky: log.csv:3: column date: '2012-06-31' is not a date (YYYY-MM-DD)\n"},
      {"a time that is none", start + "2012-06-06,1.45,0.1,0.2,0.3,0.4,0.001\n",
       "quorvel-sky: log.csv:3: column time: '1.45' is not a time (hh:mm or hh:mm:ss, UT)\n"},
      {"a negative time", start + "2012-06-06,-9:-9,0.1,0.2,0.3,0.4,0.001\n",
       "quorvel-sky: log.csv:3: column time: '-9:-9' is not a time (hh:mm or hh:mm:ss, UT)\n"},
      {"far from a transit", start + "2012-06-08,01:45,0.1,0.2,0.3,0.4,0.001\n",
       "quorvel-sky: log.csv:3: column time: 2012-06-08 01:45 is more than a day away from a "
       "transit of Venus; the nearest are 2012-06-05/06 and 2117-12-10/11\n"},
      {"sigma 0", start + "2012-06-06,01:45,0.1,0.2,0.3,0.4,0\n",
       "quorvel-sky: log.csv:3: column sigma: 0 is no sigma: it must lie from 1e-12 to 1 solar "
       "radius\n"},
      {"a negative sigma", start + "2012-06-06,01:45,0.1,0.2,0.3,0.4,-0.01\n",
       "quorvel-sky: log.csv:3: column sigma: -0.01 is no sigma: it must lie from 1e-12 to 1 "
       "solar radius\n"},
      {"a date outside the ephemeris's years",
       std::string(Header) + "1590-06-06,01:45,0.1,0.2,0.3,0.4,0.001\n",
       "quorvel-sky: log.csv:2: column date: 1590-06-06 lies outside the years 1600 to 2200\n"},
      {"no header column x2", "date,time,x1,y1,y2\n",
       "quorvel-sky: log.csv:1: column x2: missing from the header, which has 'date', 'time', "
       "'x1', 'y1', 'y2' (a log needs date, time, x1, y1, x2, y2 and may have sigma, separated "
       "by commas, tabs or semicolons)\n"},
      {"a header in another language", "Datum;Zeit;x1;y1;x2;y2\n",
       "quorvel-sky: log.csv:1: column date: missing from the header, which has 'Datum', 'Zeit', "
       "'x1', 'y1', 'x2', 'y2' (a log needs date, time, x1, y1, x2, y2 and may have sigma, "
       "separated by commas, tabs or semicolons)\n"},
      {"a decimal comma in a comma CSV", start + "2012-06-06,01:45,0.1,0.2,0.3,0.4,\"0,001\"\n",
       "quorvel-sky: log.csv:3: column sigma: '0,001' is not a number (decimals take a point: "
       "0.001)\n"},
      {"empty", "", "quorvel-sky: log.csv: the log is empty\n"},
      {"comments only", "# passes of June 6\n\n",
       "quorvel-sky: log.csv: the log has no header row, only comments and blank lines\n"},
      {"a header and comments only", std::string("# passes of June 6\n") + Header + "# none\n",
       "quorvel-sky: log.csv: the log holds no observation after its header (line 2)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const cli::ReduceFormat format :
         {cli::ReduceFormat::Table, cli::ReduceFormat::Csv, cli::ReduceFormat::Json}) {
      const Reduced r = Reduce(c.log, SydneyAnchorage(format));
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, c.message);
    }
  }
}

// TSV, comments, blank lines, CR LF line ends, blanks around fields and
// columns reduce does not use all read alike.
// A byte-order mark, lines ended by CR alone, semicolons with decimal
// commas, capitals and quotes, as spreadsheets write them, read alike too
// (each was once "column date: missing from the header" or the like).
TEST(Reduce, LogLayouts) {
  const std::string csv = std::string(Header) + Good;
  const std::string layouts[] = {
      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): the lines of one text, joined on purpose
      "# two sites\r\n\r\nsunAlt\tdate\ttime\tx1\ty1\tx2\ty2\tsigma\r\n"
      "33.2\t2012-06-06\t01:30\t-0.1457766\t 0.5859515\t-0.1566547\t0.5508652\t0.001\r\n",
      Bom + csv,
      Bom + "# a comment first\n" + csv,
      "# CR alone\rdate,time,x1,y1,x2,y2,sigma\r\r"
      "2012-06-06,01:30,-0.1457766,0.5859515,-0.1566547,0.5508652,0.001\r",
      "Date;Time;X1;Y1;X2;Y2;Sigma\n2012-06-06;01:30;-0,1457766;0,5859515;-0,1566547;0,5508652;0,"
      "001",
      "\"date\",\"time\",\"x1\",\"y1\",\"x2\",\"y2\",\"sigma\"\n"
      "\"2012-06-06\",\"01:30\",-0.1457766,0.5859515,-0.1566547,0.5508652,0.001\n",
  };
  const nlohmann::json a = ReduceJson(csv, SydneyAnchorage());
  for (const std::string& layout : layouts) {
    EXPECT_EQ(ReduceJson(layout, SydneyAnchorage()), a) << layout;
  }
}

// Lines end with LF, CR LF or CR alone, whatever the blocks they are read in
// (the longest line a log may have spans two); a byte-order mark goes from
// the first line only. One byte more is a line too long, which stops them.
TEST(Reduce, LogLinesWhateverTheirEnds) {
  for (const std::size_t longest : {sky::MostLineBytes, sky::MostLineBytes + 1}) {
    std::string text = Bom;
    text += "a\r\nb\rc\n\r\n";
    text += Bom;
    text += "d\r";
    text += std::string(longest, 'e');
    text += "\r\nlast";
    std::istringstream in(text);
    cli::LogLines lines(in);
    std::vector<std::string> got;
    for (std::string line; lines.Next(line);) got.push_back(line);
    std::vector<std::string> want = {"a", "b", "c", "", Bom + "d"};
    if (longest == sky::MostLineBytes) want.insert(want.end(), {std::string(longest, 'e'), "last"});
    EXPECT_EQ(got, want) << longest;
    EXPECT_EQ(lines.TooLong(), longest > sky::MostLineBytes);
  }
}

TEST(Reduce, JsonHasTheKeysAndNullForAnUnknownSigma) {
  const nlohmann::json json = ReduceJson(
      "date,time,x1,y1,x2,y2\n2012-06-06,01:30,-0.1457766,0.5859515,-0.1566547,0.5508652\n",
      SydneyAnchorage());
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"combined", "conventions", "observations"}));
  keys.clear();
  for (const auto& [key, value] : json.at("observations").at(0).items()) keys.push_back(key);
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string>{"au", "auKm", "auSigma", "betaArcsec", "classicAu",
                                            "classicParallax", "date", "parallax", "parallaxSigma",
                                            "phase1", "phase2", "residual", "setAside", "sun1",
                                            "sun2", "sunAlt1", "sunAlt2", "time"}));
  keys.clear();
  for (const auto& [key, value] : json.at("combined").items()) keys.push_back(key);
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string>{"au", "auKm", "auSigma", "chi2PerDof", "flagged", "n",
                                            "parallax", "parallaxSigma", "ruleScale", "setAside",
                                            "sigmaScale"}));
  EXPECT_TRUE(json.at("observations").at(0).at("parallaxSigma").is_null());
  EXPECT_TRUE(json.at("combined").at("auSigma").is_null());
  EXPECT_TRUE(json.at("combined").at("chi2PerDof").is_null());
  EXPECT_EQ(json.at("combined").at("n"), 1);
}

// --sigma serves lines without their own; a line's own sigma wins.
TEST(Reduce, SigmaFromTheCommandLineAndFromTheLine) {
  cli::ReduceRequest request = SydneyAnchorage();
  request.sigma = 0.002;
  const std::string log =
      std::string(Header) + Good + "2012-06-06,01:30,-0.1457766,0.5859515,-0.1566547,0.5508652,\n";
  const nlohmann::json json = ReduceJson(log, request);
  const double first = json.at("observations").at(0).at("parallaxSigma");
  const double second = json.at("observations").at(1).at("parallaxSigma");
  // The slope of D differs by the bias correction alone (1e-4 of it).
  EXPECT_NEAR(second / first, 2, 1e-3);
  EXPECT_NEAR(json.at("combined").at("parallaxSigma").get<double>(),
              1 / std::sqrt(1 / (first * first) + 1 / (second * second)), 1e-12);
}

// Sites that coincide predict no displacement: each line says so instead of
// giving a number, and nothing enters the combination.
TEST(Reduce, NoBaselineIsReportedNotPrinted) {
  cli::ReduceRequest request = SydneyAnchorage();
  request.site2 = request.site1;
  const Reduced table = Reduce(std::string(Header) + Good, request);
  EXPECT_EQ(table.status, 0) << table.err;
  EXPECT_NE(table.out.find("no result: the baseline seen from the Sun is too short"),
            std::string::npos)
      << table.out;
  const nlohmann::json json = ReduceJson(std::string(Header) + Good, request);
  EXPECT_TRUE(json.at("observations").at(0).at("au").is_null());
  EXPECT_EQ(json.at("combined").at("n"), 0);
  EXPECT_TRUE(json.at("combined").at("au").is_null());
}

// Two sites a kilometre apart cannot give an AU from a separation of 36":
// no scale of the Earth up to a thousand times reaches it.
TEST(Reduce, ABaselineTooShortForTheSeparation) {
  cli::ReduceRequest request = SydneyAnchorage();
  request.site2 = {request.site1.latitude + 1e-4, request.site1.longitude, 0};
  const nlohmann::json json = ReduceJson(std::string(Header) + Good, request);
  EXPECT_TRUE(json.at("observations").at(0).at("parallax").is_null());
  EXPECT_EQ(json.at("combined").at("n"), 0);
}

TEST(Reduce, CommandLineErrors) {
  struct Case {
    std::vector<const char*> args;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {{"quorvel-sky", "reduce", "--site1", "-33.862,151.205", "--site2", "61.167,-149.983",
        "--sigma", "0", "log.csv"},
       2,
       "quorvel-sky: --sigma: '0' is no sigma: a decimal number of solar radii from 1e-12 to 1\n"},
      {{"quorvel-sky", "reduce", "--site1", "-33.862,151.205", "--site2", "61.167,-149.983",
        "/nonexistent/log.csv"},
       1,
       "quorvel-sky: /nonexistent/log.csv: cannot open: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(sky::cli::RunSky(static_cast<int>(c.args.size()), c.args.data(), out, err), c.status);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), c.message);
  }
}

}  // namespace

namespace {

// Identical positions with a sigma: parallax 0 with its sigma, an AU that is
// no number, and the line counts in the combination (dropping it would favour
// the longer separations).
TEST(Reduce, ASeparationWithinItsNoiseCountsAsZero) {
  const nlohmann::json json =
      ReduceJson(std::string(Header) + Good + "2012-06-06,01:30,-0.15,0.57,-0.15,0.57,0.001\n",
                 SydneyAnchorage());
  const nlohmann::json& zero = json.at("observations").at(1);
  EXPECT_EQ(zero.at("parallax"), 0.0);
  EXPECT_TRUE(zero.at("parallaxSigma").is_number());
  EXPECT_TRUE(zero.at("au").is_null());
  EXPECT_TRUE(zero.at("auSigma").is_null());
  EXPECT_EQ(json.at("combined").at("n"), 2);
}

}  // namespace

namespace {

// Far from the true parallax the solve iterates on the exact separation,
// which for sites 200 km apart is only good to 2e-8 of itself: asked for
// 1e-13, it once gave up at five times the true parallax.
TEST(Reduce, FarFromTheTrueParallaxCloseSitesStillSolve) {
  const sky::Site sydney{-33.862 * Degrees, 151.205 * Degrees, 0};
  const sky::Site canberra{-35.281 * Degrees, 149.129 * Degrees, 0};
  const sky::Ephemeris e = sky::EphemerisAt(*sky::InstantAt({2012, 6, 5}, 82800));
  const sky::ReductionGeometry g = sky::GeometryOf(e, sydney, canberra);
  for (const double times : {0.1, 5.0, 8.0, 30.0, 300.0}) {
    SCOPED_TRACE(times);
    const double separation = times * sky::SeparationAt(e, g.observer1, g.observer2, 1);
    const sky::Rigorous r = sky::SolveParallax(g, separation, std::nullopt);
    ASSERT_TRUE(r.solved) << r.problem;
    // The solution gives the separation back, to the exact geometry's rounding.
    EXPECT_NEAR(sky::SeparationAt(e, g.observer1, g.observer2, r.scale) / separation, 1, 1e-6);
  }
}

}  // namespace

namespace {

// Every byte a person reads: printable, a blank or a line end.
bool IsPlainText(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return c == '\n' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
  });
}

// A sigma that makes the error bars huge (from the command line or the log)
// is written as a number or refused; the table once held 64 bytes of the
// stack, NULs and pointers, where the fixed-point text did not fit.
TEST(Reduce, HugeNumbersAreNeverGarbage) {
  cli::ReduceRequest request = SydneyAnchorage();
  const std::string log = std::string(Header) + "2012-06-06,01:30:00,-0.14,0.58,-0.15,0.55,\n";
  for (const double sigma : {1e300, 1e30, 1e-300}) {
    SCOPED_TRACE(sigma);
    request.sigma = sigma;
    const Reduced r = Reduce(log, request);
    EXPECT_TRUE(IsPlainText(r.out)) << r.out;
    EXPECT_TRUE(IsPlainText(r.err)) << r.err;
    EXPECT_TRUE(r.status == 0 || (r.out.empty() && !r.err.empty())) << r.err;
  }
  const Reduced own = Reduce(
      std::string(Header) + "2012-06-06,01:30:00,-0.14,0.58,-0.15,0.55,1e300\n", SydneyAnchorage());
  EXPECT_TRUE(IsPlainText(own.out)) << own.out;
  EXPECT_TRUE(own.status == 0 || (own.out.empty() && !own.err.empty())) << own.err;
}

// Two sites at one place make quorvel's classic parallax enormous: its
// field is wider than the column, and the columns once ran together
// ("29.9749286960812.9").
TEST(Reduce, ColumnsNeverRunTogether) {
  cli::ReduceRequest request = SydneyAnchorage();
  request.site1 = {0, 0, 0};
  request.site2 = {0, 0, 0};
  const Reduced r =
      Reduce(std::string(Header) + "2012-06-06,01:30:00,-0.14,0.58,-0.15,0.55,\n", request);
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::string line;
  std::getline(lines, line);  // the head
  std::getline(lines, line);
  std::istringstream fields(line);
  std::string date;
  std::string time;
  double beta = 0;
  double parallax = 0;
  double au = 0;
  fields >> date >> time >> beta >> parallax >> au;
  EXPECT_TRUE(fields) << line;
  EXPECT_NEAR(beta, 29.9, 0.05) << line;
  EXPECT_GT(parallax, 1e9) << line;
}

}  // namespace

namespace {

// The shipped example has one misread position (site 1 at 02:15, y too
// large by 0.03), which pulled the combined AU 7 % low with nothing said
// (21,798 +/- 454 Earth radii, chi^2/dof 10.4). The residual rule sets that
// line, and only it, aside; --keep-all keeps it, flagged all the same, and
// then says plainly that the sigma is scaled by sqrt(chi^2/dof).
TEST(Reduce, TheExamplesMisreadLineIsSetAside) {
  std::ifstream file(QUORVEL_EXAMPLE_LOG);
  std::ostringstream text;
  text << file.rdbuf();
  cli::ReduceRequest request = SydneyAnchorage(cli::ReduceFormat::Json);
  const Reduced robust = Reduce(text.str(), request);
  ASSERT_EQ(robust.status, 0) << robust.err;
  const nlohmann::json json = nlohmann::json::parse(robust.out);
  std::vector<std::string> aside;
  for (const nlohmann::json& line : json.at("observations")) {
    if (line.at("setAside").get<bool>()) aside.push_back(line.at("time"));
  }
  EXPECT_EQ(aside, std::vector<std::string>{"02:15"});
  const nlohmann::json& combined = json.at("combined");
  EXPECT_EQ(combined.at("setAside"), 1);
  EXPECT_EQ(combined.at("n"), 11);
  // Within its sigma of the true value, where the misread line put it 4
  // sigma below.
  const double au = combined.at("au");
  EXPECT_LT(std::fabs(au - TrueAu), combined.at("auSigma").get<double>()) << au;
  EXPECT_LT(combined.at("chi2PerDof").get<double>(), 2.0);

  request.keepAll = true;
  const nlohmann::json all = nlohmann::json::parse(Reduce(text.str(), request).out);
  EXPECT_EQ(all.at("combined").at("setAside"), 0);
  EXPECT_EQ(all.at("combined").at("n"), 12);
  const double scale = all.at("combined").at("sigmaScale");
  EXPECT_NEAR(scale * scale, all.at("combined").at("chi2PerDof").get<double>(), 1e-9);
  EXPECT_GT(all.at("observations").at(7).at("residual").get<double>(), 3.0);

  request.format = cli::ReduceFormat::Table;
  const Reduced table = Reduce(text.str(), request);
  EXPECT_NE(table.out.find("The lines scatter more than their sigmas say"), std::string::npos)
      << table.out;
  request.keepAll = false;
  const Reduced flagged = Reduce(text.str(), request);
  EXPECT_NE(flagged.out.find("02:15  "), std::string::npos);
  EXPECT_NE(flagged.out.find("  set aside\n"), std::string::npos) << flagged.out;
  EXPECT_NE(flagged.out.find("1 set aside by the residual rule, 11 used"), std::string::npos);
}

}  // namespace

namespace {

// --sigma once took 0x10 (16, though a log refuses hex), inf and 1e999 (every
// result "-"), 1e-320 ("parallax - +/- 0.000000") and "" (no sigma at all).
TEST(Reduce, SigmaOutsideItsRangeIsAUsageError) {
  for (const char* sigma : {"0x10", "inf", "1e999", "1e-320", "", "2", "nan"}) {
    const quorvel::sky::testing::SkyRun run =
        quorvel::sky::testing::Sky({"reduce", "--site1", "-33.862,151.205", "--site2",
                                    "61.167,-149.983", "--sigma", sigma, "log.csv"});
    EXPECT_EQ(run.status, 2) << sigma;
    EXPECT_EQ(run.out, "") << sigma;
    EXPECT_NE(run.err.find("is no sigma"), std::string::npos) << run.err;
  }
}

// One place named twice has no baseline: the dialogue's column would print
// a parallax of 10^11 arcseconds. Both reduce and plot's log refuse it.
TEST(Reduce, OnePlaceTwiceIsNoPairOfSites) {
  const std::vector<std::vector<std::string>> runs = {
      {"reduce", "--site", "0,0", "--site", "0,0", "log.csv"},
      {"reduce", "--site", "Honolulu", "--site", "Honolulu", "log.csv"},
      {"plot", "--site", "0,0", "--site", "0,0", "--results", "log.csv"},
      {"plot", "--site", "0,0", "--site", "0,0", "2012-06-06", "--log", "log.csv"},
  };
  for (const std::vector<std::string>& args : runs) {
    const quorvel::sky::testing::SkyRun run = quorvel::sky::testing::Sky(args);
    EXPECT_EQ(run.status, 2) << args[2];
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("one place"), std::string::npos) << run.err;
  }
}

}  // namespace

namespace {

// Each line says where the ephemeris puts Venus from each site and how high
// the Sun stands there; a line with Venus off the disc or the Sun low or down
// is flagged in every format, and still combined: a flag is a warning.
TEST(Reduce, LinesAreFlaggedNeverDropped) {
  struct Case {
    const char* line;  // Sydney, then Anchorage or London
    bool london;
    const char* phase1;
    const char* phase2;
    const char* sun1;
    const char* sun2;
  };
  const Case cases[] = {
      // The Sun just risen at Sydney, and an hour before contact I.
      {"2012-06-05,21:00,0.9761,0.8701,0.9618,0.8405", false, "before-I", "before-I", "low", "up"},
      {"2012-06-06,01:45,-0.2099,0.5702,-0.2199,0.5348", false, "on-disc", "on-disc", "up", "up"},
      {"2012-06-06,04:45,-0.9620,0.3770,-0.9599,0.3404", false, "after-IV", "leaving", "up", "low"},
      // Night in London.
      {"2012-06-06,01:45,-0.2099,0.5702,-0.2042,0.5294", true, "on-disc", "on-disc", "up", "down"},
  };
  for (const Case& c : cases) {
    cli::ReduceRequest request = SydneyAnchorage();
    if (c.london) request.site2 = {51.5 * Degrees, -0.1 * Degrees, 0};
    const std::string log = std::string("date,time,x1,y1,x2,y2,sigma\n") + c.line + ",0.002\n";
    const bool flagged = std::string(c.phase1) != "on-disc" || std::string(c.phase2) != "on-disc" ||
                         std::string(c.sun1) != "up" || std::string(c.sun2) != "up";

    const nlohmann::json json = ReduceJson(log, request);
    const nlohmann::json& o = json.at("observations").at(0);
    EXPECT_EQ(o.at("phase1"), c.phase1) << c.line;
    EXPECT_EQ(o.at("phase2"), c.phase2) << c.line;
    EXPECT_EQ(o.at("sun1"), c.sun1) << c.line;
    EXPECT_EQ(o.at("sun2"), c.sun2) << c.line;
    EXPECT_EQ(json.at("combined").at("flagged"), flagged ? 1 : 0) << c.line;
    EXPECT_EQ(json.at("combined").at("n"), 1) << c.line;  // combined all the same

    request.format = cli::ReduceFormat::Csv;
    const Reduced csv = Reduce(log, request);
    const std::string row = csv.out.substr(csv.out.find('\n') + 1);
    const std::string fields = std::string(",") + c.phase1 + "," + c.phase2 + ",";
    EXPECT_NE(row.find(fields), std::string::npos) << row;
    EXPECT_NE(row.find(std::string(",") + c.sun1 + "," + c.sun2 + "\n"), std::string::npos) << row;
    EXPECT_EQ(csv.out.find("# flagged: 1") != std::string::npos, flagged) << csv.out;

    request.format = cli::ReduceFormat::Table;
    const Reduced table = Reduce(log, request);
    const std::string first = table.out.substr(0, table.out.find("\n\n"));
    EXPECT_EQ(first.find("  [site ") != std::string::npos, flagged) << first;
    EXPECT_EQ(table.out.find("a warning only") != std::string::npos, flagged) << table.out;
    if (std::string(c.sun2) == "down") {
      EXPECT_NE(first.find("site 2: Sun down (-12.3 deg)]"), std::string::npos) << first;
    }
    if (std::string(c.phase1) == "before-I") {
      EXPECT_NE(first.find("[site 1: before-I, Sun low (0.2 deg); site 2: before-I]"),
                std::string::npos)
          << first;
    }
  }
}

// The CSV's combined row has each count under its own heading.
TEST(Reduce, TheCombinedCsvRowKeepsTheColumns) {
  const Reduced r =
      Reduce("date,time,x1,y1,x2,y2,sigma\n2012-06-06,01:45,-0.2099,0.5702,-0.2199,0.5348,0.002\n",
             SydneyAnchorage(cli::ReduceFormat::Csv));
  std::istringstream lines(r.out);
  std::string header;
  std::string row;
  std::string combined;
  std::getline(lines, header);
  std::getline(lines, row);
  std::getline(lines, combined);
  const auto fields = [](const std::string& text) {
    std::vector<std::string> all;
    std::istringstream in(text);
    for (std::string field; std::getline(in, field, ',');) all.push_back(field);
    if (!text.empty() && text.back() == ',') all.emplace_back();
    return all;
  };
  const std::vector<std::string> names = fields(header);
  const std::vector<std::string> values = fields(combined);
  const auto at = [&](const std::string& name) {
    const auto i = std::find(names.begin(), names.end(), name) - names.begin();
    return static_cast<std::size_t>(i) < values.size() ? values[static_cast<std::size_t>(i)]
                                                       : std::string("(none)");
  };
  EXPECT_EQ(fields(row).size(), names.size()) << row;
  EXPECT_EQ(at("date"), "combined");
  EXPECT_EQ(at("n"), "1");
  EXPECT_EQ(at("residual"), "");
  EXPECT_EQ(at("setAside"), "0");
  // Every note after the table is a comment.
  for (std::string line; std::getline(lines, line);) EXPECT_EQ(line.substr(0, 2), "# ") << line;
}

// What predict --csv writes, reduce reads: every quarter of an hour from
// five hours before contact I to five after IV, either the log (with its
// flags) or, for positions beyond 1.5 solar radii, one line and nothing.
TEST(Reduce, WhatPredictWritesReduceReads) {
  const std::string sydney = "-33.862,151.205";
  const std::string anchorage = "61.167,-149.983";
  int written = 0;
  int refused = 0;
  for (int minutes = 17 * 60; minutes <= 34 * 60; minutes += 15) {
    char time[8];
    std::snprintf(time, sizeof time, "%02d:%02d", minutes / 60, minutes % 60);
    const quorvel::sky::testing::SkyRun predicted = quorvel::sky::testing::Sky(
        {"predict", "--csv", "--site1", sydney, "--site2", anchorage, "2012-06-05", time});
    if (predicted.status != 0) {
      ++refused;
      EXPECT_EQ(predicted.status, 1) << time;
      EXPECT_EQ(predicted.out, "") << time;
      EXPECT_NE(predicted.err.find("solar radii lies beyond 1.5"), std::string::npos)
          << predicted.err;
      continue;
    }
    ++written;
    const Reduced r = Reduce(predicted.out, SydneyAnchorage());
    EXPECT_EQ(r.status, 0) << time << ": " << r.err;
  }
  // Both happen: the positions run from 3.5 solar radii to the disc and out.
  EXPECT_GT(written, 20);
  EXPECT_GT(refused, 20);
}

}  // namespace
