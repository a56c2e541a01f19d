// quorvel-sky timings run in-process: the worked example of 1769, the JSON a
// program reads, and bad logs that stop with one line and write nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/sky/sky_test_support.hpp"

namespace {

using quorvel::sky::testing::Sky;
using quorvel::sky::testing::SkyRun;

const std::string Example1769 = QUORVEL_EXAMPLES_DIR "/timings-1769-vardo-tahiti.csv";

// A file in the test's own temporary folder holding `text`.
std::string LogFile(const std::string& name, const std::string& text) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("quorvel-timings-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path path = folder / name;
  std::ofstream(path, std::ios::binary) << text;
  return path.string();
}

TEST(TimingsCommand, The1769PairByHalleysMethod) {
  const SkyRun run = Sky({"timings", "--method", "halley", "--sigma", "5", "--json", Example1769});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const nlohmann::json j = nlohmann::json::parse(run.out);
  for (const char* key : {"parallaxArcsec", "parallaxSigmaArcsec", "auKm", "auSigmaKm",
                          "chi2PerDof", "used", "rejected", "rows"}) {
    EXPECT_TRUE(j.contains(key)) << key;
  }
  // The user guide's figures.
  EXPECT_NEAR(j["parallaxArcsec"].get<double>(), 8.66, 0.005);
  EXPECT_NEAR(j["parallaxSigmaFromTimingsArcsec"].get<double>(), 0.063, 0.001);
  EXPECT_NEAR(j["auKm"].get<double>() / 1e6, 151.9, 0.05);
  EXPECT_EQ(j["used"], 4);
  EXPECT_EQ(j["rejected"], nlohmann::json::array());
  ASSERT_EQ(j["rows"].size(), 4u);
  EXPECT_EQ(j["rows"][0]["line"], 7);  // the comments count as lines
  // The midnight Sun at Vardo is low, which is a warning and no reason to drop.
  EXPECT_EQ(j["rows"][0]["warning"], "low Sun");
  EXPECT_EQ(j["rows"][0]["used"], true);
  EXPECT_TRUE(j["rows"][2]["warning"].is_null());
}

// A class's campaign made with contacts --csv for a parallax of its choosing
// comes back as that parallax.
TEST(TimingsCommand, ContactsCsvIsALogForAnotherParallax) {
  std::string log;
  for (const std::string site : {"52,0,30", "-33.9,18.4", "35.7,51.4,1200"}) {
    const SkyRun run =
        Sky({"contacts", "2004-06-08", "--site", site, "--csv", "--parallax", "8.5"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("observer,lat,lon,height,contact,time,sigma,", 0), 0u);
    log += log.empty() ? run.out : run.out.substr(run.out.find('\n') + 1);
  }
  // Times to a tenth of a second: 0.03 s of rounding.
  const SkyRun run = Sky({"timings", "--sigma", "0.05", "--json", LogFile("class.csv", log)});
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json j = nlohmann::json::parse(run.out);
  EXPECT_NEAR(j["parallaxArcsec"].get<double>(), 8.5, 0.003);
  EXPECT_EQ(j["used"], 12);
  EXPECT_EQ(Sky({"contacts", "2004-06-08", "--csv"}).status, 2);
  // 1769's times are UT1, which has no Z to drop: the tenths stay.
  const SkyRun vardo = Sky({"contacts", "1769-06-03", "--site", "Vardo", "--csv"});
  ASSERT_EQ(vardo.status, 0) << vardo.err;
  const std::string first = vardo.out.substr(vardo.out.find('\n') + 1);
  const std::size_t time = first.find(",I,") + 3;
  EXPECT_EQ(first.substr(time, 20), "1769-06-03T19:09:04.") << first;
  EXPECT_NE(std::string("0123456789").find(first[time + 20]), std::string::npos) << first;
  EXPECT_EQ(first[time + 21], ',') << first;
  EXPECT_EQ(Sky({"contacts", "2004-06-08", "--parallax", "0"}).status, 2);
}

// The simulated campaign of examples/: the black drop's offsets and the three
// gross errors found (the file's script puts II 4 s late, III 4 s early).
TEST(TimingsCommand, TheCampaignOf2004) {
  const SkyRun run =
      Sky({"timings", "--contact-offsets", "--json", QUORVEL_EXAMPLES_DIR "/campaign-2004.csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json j = nlohmann::json::parse(run.out);
  EXPECT_EQ(j["rejected"], nlohmann::json::parse("[22, 53, 92]"));
  EXPECT_NEAR(j["parallaxArcsec"].get<double>(), 8.794143,
              3 * j["parallaxSigmaArcsec"].get<double>());
  EXPECT_NEAR(j["contactOffsets"][1]["seconds"].get<double>(), 4, 3 * 0.6);
  EXPECT_NEAR(j["contactOffsets"][2]["seconds"].get<double>(), -4, 3 * 0.3);
}

TEST(TimingsCommand, TableAndCsv) {
  const SkyRun table = Sky({"timings", "--method", "halley", "--sigma", "5", Example1769});
  ASSERT_EQ(table.status, 0) << table.err;
  EXPECT_NE(table.out.find("solar parallax     8.66"), std::string::npos) << table.out;
  EXPECT_NE(table.out.find("Halley's method"), std::string::npos);
  const SkyRun csv = Sky({"timings", "--method", "halley", "--sigma", "5", "--csv", Example1769});
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.out.rfind("line,observer,contact,clock,time,", 0), 0u);
  EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 5);
}

TEST(TimingsCommand, BadLogsSayWhereAndWriteNothing) {
  struct Case {
    std::vector<std::string> options;
    std::string log;
    int status;
    std::string says;
  };
  const std::string header = "observer,lat,lon,contact,time,sigma\n";
  const std::string good = "A,52,0,I,2004-06-08T05:20:43,2\nA,52,0,II,2004-06-08T05:40:28,2\n";
  const Case cases[] = {
      {{},
       "observer,latitude,longitude,contact,time\n",
       1,
       "bad.csv:1: the header has no lat column"},
      {{},
       header + "A,52,0,V,2004-06-08T05:20:43,2\n",
       1,
       "bad.csv:2: column contact: 'V' is not a contact (I, II, III or IV)"},
      {{},
       header + good + "A,52,0,III,2004-06-08T23:00:00,2\n",
       1,
       "bad.csv:4: column time: 2004-06-08T23:00:00 (utc) is 11.6 h from the transit"},
      {{"--method", "halley"},
       header + good + "B,10,20,IV,2004-06-08T11:25:00,2\n",
       1,
       "bad.csv:4: column contact: IV: its observer timed only this contact"},
      {{}, "", 1, "bad.csv: the log is empty"},
      {{"--sigma", "0"}, header + good, 2, "--sigma: must be 0.001 to 3600 seconds"},
      {{"--method", "cassini"}, header + good, 2, "--method"},
      {{"--clock", "local"}, header + good, 2, "--clock"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"timings"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(LogFile("bad.csv", c.log));
    const SkyRun run = Sky(args);
    EXPECT_EQ(run.status, c.status) << c.log;
    EXPECT_EQ(run.out, "") << c.log;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  const SkyRun missing = Sky({"timings", "/nonexistent/log.csv"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("/nonexistent/log.csv: cannot open"), std::string::npos);
}

// --delta-t moves every predicted contact: 10 s more, 10 s earlier (UT1,
// without UTC's Z), and the output says which Delta T it used.
TEST(TimingsCommand, ADeltaTGivenMovesThePredictions) {
  const auto rows = [](const std::string& deltaT) {
    const SkyRun run = Sky({"timings", "--method", "halley", "--sigma", "5", "--json", "--delta-t",
                            deltaT, Example1769});
    EXPECT_EQ(run.status, 0) << run.err;
    const nlohmann::json j = nlohmann::json::parse(run.out);
    EXPECT_EQ(j["conventions"]["deltaTMin"], std::stod(deltaT));
    return j["rows"];
  };
  const auto seconds = [](const std::string& iso) {
    return std::stoi(iso.substr(8, 2)) * 86400.0 + std::stoi(iso.substr(11, 2)) * 3600.0 +
           std::stoi(iso.substr(14, 2)) * 60.0 + std::stod(iso.substr(17));
  };
  const nlohmann::json first = rows("20");
  const nlohmann::json second = rows("30");
  ASSERT_EQ(first.size(), 4U);
  for (std::size_t i = 0; i < first.size(); ++i) {
    const std::string a = first[i]["predictedUt"];
    const std::string b = second[i]["predictedUt"];
    EXPECT_EQ(a.find('Z'), std::string::npos) << a;
    EXPECT_NEAR(seconds(b) - seconds(a), -10, 0.25) << a << " " << b;
  }
  const SkyRun table = Sky({"timings", "--sigma", "5", "--delta-t", "20", Example1769});
  EXPECT_NE(table.out.find("Delta T = TT - UT1 = 20.00 s, given; times UT1"), std::string::npos)
      << table.out;
}

}  // namespace
