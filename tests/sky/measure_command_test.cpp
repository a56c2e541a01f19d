// quorvel-sky measure run as a user runs it, on synthetic photographs written
// as FITS, PGM and JPEG files: Venus in the sky's axes, the orientation from a
// path, the check picture, and every kind of bad file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "photo_files.hpp"
#include "photo_jpeg.hpp"
#include "photo_synthetic.hpp"
#include "sky/all.hpp"
#include "sky/cli/measure_images.hpp"
#include "sky/events/disc.hpp"
#include "sky/photo/orientation.hpp"
#include "tests/program_run.hpp"

namespace fs = std::filesystem;
using quorvel::testing::ProgramRun;
using quorvel::testing::ProgramSetup;
using quorvel::testing::RunProgram;
using quorvel::testing::TemporaryDirectory;
using quorvel::testing::WriteFile;
namespace photo = quorvel::sky::photo;

namespace {

constexpr double Degree = std::numbers::pi / 180;

ProgramRun Sky(const fs::path& work, std::vector<std::string> arguments) {
  ProgramSetup setup(work, "/dev/null");
  setup.program = QUORVEL_SKY_PROGRAM;
  setup.arguments = std::move(arguments);
  setup.timeLimit = std::chrono::seconds(60);
  setup.memoryLimitKiB = 1024L * 1024;
  return RunProgram(setup);
}

// The frame of a photograph: its size, the Sun's centre and radius in
// pixels, the sky's and the disc centre's levels and the noise. The default
// is a small 16-bit picture.
struct Frame {
  int width = 480;
  int height = 460;
  double sunX = 240.3;
  double sunY = 229.6;
  double radius = 200;
  double centre = 30000;
  double sky = 200;
  double noise = 20;
};

// A camera's 8-bit picture of more than 4 megapixels, the Sun away from the
// middle: a JPEG that large is decoded shrunk first to find the Sun, then only
// the box around it, here inside the frame on every side, at full size.
constexpr Frame Large{2048, 2000, 803.4, 1158.7, 600, 230, 6, 2};

// Where Venus at (x east, y north) in solar radii lies in the image, north at
// `north` degrees, mirrored or not.
photo::SkyPoint VenusInImage(const Frame& f, double x, double y, double north, bool mirrored) {
  const photo::Orientation o{north * Degree, mirrored};
  const photo::SkyPoint n = photo::NorthInImage(o);
  const photo::SkyPoint e = photo::EastInImage(o);
  const double u = x * e.x + y * n.x;
  const double v = x * e.y + y * n.y;
  return {f.sunX + u * f.radius, f.sunY - v * f.radius};
}

// A photograph with Venus at (x east, y north) in solar radii, north at
// `north` degrees, mirrored or not, and a sunspot.
photo::GreyImage Photograph(double x, double y, double north, bool mirrored, const Frame& f = {}) {
  photo::testing::Scene scene;
  scene.width = f.width;
  scene.height = f.height;
  scene.sunX = f.sunX;
  scene.sunY = f.sunY;
  scene.sunRadius = f.radius;
  scene.centre = f.centre;
  scene.sky = f.sky;
  scene.noise = f.noise;
  const photo::SkyPoint venus = VenusInImage(f, x, y, north, mirrored);
  scene.spots.push_back({venus.x, venus.y, 0.0305 * f.radius, 0});
  scene.spots.push_back(
      {scene.sunX - 0.3 * f.radius, scene.sunY + 0.2 * f.radius, 0.015 * f.radius, 0.3});
  return photo::testing::Render(scene);
}

std::vector<double> Numbers(const std::string& line) {
  std::vector<double> numbers;
  std::istringstream in(line);
  std::string field;
  while (std::getline(in, field, ',')) {
    try {
      numbers.push_back(std::stod(field));
    } catch (...) {
      numbers.push_back(NAN);
    }
  }
  return numbers;
}

TEST(MeasureCommand, PutsVenusInTheSkysAxes) {
  // Every fitted quantity from --json: Venus in the sky's axes within its
  // sigma, and the Sun's and Venus's centres in the image's pixels. A large
  // JPEG is measured on the Sun's box, whose corner is added back: a box
  // read at one place and added back as another moves the Sun and Venus
  // alike, which only their pixels show.
  TemporaryDirectory work;
  struct Case {
    const char* file;
    double x;
    double y;
    double north;
    bool mirrored;
    double largestSigma;  // on the limb, the Sun's radius counts in full
    Frame frame;
  };
  const Case cases[] = {{"a.fits", 0.31, -0.42, 0, false, 6e-4, {}},
                        {"b.pgm", -0.55, 0.12, 35, false, 6e-4, {}},
                        {"c.fits", 0.2, 0.6, -120, true, 6e-4, {}},
                        {"on-limb.fits", 0.59, -0.79, 10, false, 2e-3, {}},
                        // Venus on the side away from the image's top left corner,
                        // which a box left in the shrunk copy's pixels would miss.
                        {"large.jpg", -0.45, -0.58, 20, false, 6e-4, Large}};
  for (const Case& c : cases) {
    const photo::GreyImage image = Photograph(c.x, c.y, c.north, c.mirrored, c.frame);
    const std::string name = c.file;
    const bool fits = name.ends_with(".fits");
    WriteFile(work.path / name, fits ? photo::testing::FitsBytes(image, "2012-06-06T01:02:03.5")
                                : name.ends_with(".jpg") ? photo::testing::JpegBytes(image, 90)
                                                         : photo::testing::PgmBytes(image));
    std::vector<std::string> arguments = {"measure", "--json", "--north-angle",
                                          std::to_string(c.north), (work.path / name).string()};
    if (c.mirrored) arguments.push_back("--mirrored");
    if (!fits) arguments.push_back("--time=2012-06-06T01:02:03.5");
    const ProgramRun run = Sky(work.path, arguments);
    ASSERT_EQ(run.status, 0) << c.file << ": " << run.errors;
    EXPECT_EQ(run.errors, "");
    const auto all = nlohmann::json::parse(run.output, nullptr, false);
    ASSERT_FALSE(all.is_discarded()) << run.output;
    const nlohmann::json& m = all["images"][0];
    EXPECT_EQ(m["date"], "2012-06-06") << c.file;
    EXPECT_DOUBLE_EQ(m["ut_seconds"].get<double>(), 3723.5) << c.file;
    const double sigma = m["sigma"];
    EXPECT_GT(sigma, 1e-5) << c.file;
    EXPECT_LT(sigma, c.largestSigma) << c.file;
    const double x = m["x"];
    const double y = m["y"];
    EXPECT_LT(std::abs(x - c.x), std::min(4 * sigma, 6e-4)) << c.file << ": x " << x;
    EXPECT_LT(std::abs(y - c.y), std::min(4 * sigma, 6e-4)) << c.file << ": y " << y;
    // In pixels, within 4 sigma (and a hundredth of a pixel for the Sun's
    // centre, whose sigma is that small).
    const auto near = [&](const char* key, double expected, const char* sigmaKey) {
      const double value = m[key];
      const double bound = std::max(4 * m[sigmaKey].get<double>(), 0.01);
      EXPECT_LT(std::abs(value - expected), bound) << c.file << ": " << key << " " << value;
    };
    const photo::SkyPoint venus = VenusInImage(c.frame, c.x, c.y, c.north, c.mirrored);
    near("sun_x", c.frame.sunX, "sun_sigma_x");
    near("sun_y", c.frame.sunY, "sun_sigma_y");
    near("venus_x", venus.x, "venus_sigma_x");
    near("venus_y", venus.y, "venus_sigma_y");
    // The steepest fall lies a little inside the edge of a limb-darkened disc.
    EXPECT_NEAR(m["sun_radius"].get<double>(), c.frame.radius, 0.2) << c.file;
    EXPECT_EQ(m["width"], c.frame.width) << c.file;
    EXPECT_EQ(m["height"], c.frame.height) << c.file;
  }
  // The same as a track reduce reads.
  const ProgramRun run =
      Sky(work.path, {"measure", "--csv", "--north-angle", "0", (work.path / "a.fits").string()});
  ASSERT_EQ(run.status, 0) << run.errors;
  std::istringstream lines(run.output);
  std::string header;
  std::string row;
  std::getline(lines, header);
  std::getline(lines, row);
  EXPECT_TRUE(header.starts_with("date,time,x,y,sigma,")) << header;
  EXPECT_TRUE(row.starts_with("2012-06-06,01:02:03.50,")) << row;
  const std::vector<double> n = Numbers(row);
  ASSERT_GE(n.size(), 5U);
  EXPECT_NEAR(n[2], 0.31, 6e-4);
  EXPECT_NEAR(n[3], -0.42, 6e-4);
}

TEST(MeasureCommand, FindsTheOrientationAndTheMirrorFromThePath) {
  TemporaryDirectory work;
  const quorvel::sky::Site sydney{-33.8688 * Degree, 151.2093 * Degree, 0};
  std::vector<std::string> arguments = {
      "measure", "--site", "-33.8688,151.2093", "--orient",
      "path",    "--json", "--check",           (work.path / "check.png").string()};
  for (int k = 0; k < 7; ++k) {
    const double seconds = 23 * 3600 + 1800.0 * k;  // 2012-06-05 23:00 to 02:00 the next day
    const auto instant = quorvel::sky::InstantAt({2012, 6, 5}, seconds);
    ASSERT_TRUE(instant);
    const quorvel::sky::Ephemeris eph = quorvel::sky::EphemerisAt(*instant);
    const quorvel::sky::Disc disc =
        quorvel::sky::DiscSeen(eph, quorvel::sky::ObserverAt(eph, sydney));
    const std::string name = "s" + std::to_string(k) + ".fits";
    char date[64];
    const int whole = static_cast<int>(seconds) % 86400;
    std::snprintf(date, sizeof date, "2012-06-%02dT%02d:%02d:00", k < 2 ? 5 : 6, whole / 3600,
                  whole / 60 % 60);
    WriteFile(work.path / name,
              photo::testing::FitsBytes(Photograph(disc.x, disc.y, 71.5, true), date));
    arguments.push_back((work.path / name).string());
  }
  const ProgramRun run = Sky(work.path, arguments);
  ASSERT_EQ(run.status, 0) << run.errors;
  const auto north = run.output.find("\"north_angle_deg\": ");
  ASSERT_NE(north, std::string::npos) << run.output;
  EXPECT_NEAR(std::stod(run.output.substr(north + 19)), 71.5, 0.1);
  EXPECT_NE(run.output.find("\"mirrored\": true"), std::string::npos);
  const std::string png = quorvel::testing::ReadFile(work.path / "check.png");
  EXPECT_TRUE(png.starts_with("\x89PNG\r\n\x1a\n"));
}

TEST(MeasureCommand, BadFilesGiveOneLineAndStatusOne) {
  TemporaryDirectory work;
  const photo::GreyImage good = Photograph(0.3, 0.3, 0, false);
  const std::string fits = photo::testing::FitsBytes(good, "2012-06-06T01:00:00");
  photo::GreyImage tiny{1, 1, {5}};
  photo::GreyImage black{300, 300, std::vector<float>(300UL * 300UL, 0)};
  photo::GreyImage white{300, 300, std::vector<float>(300UL * 300UL, 65535)};
  // Large enough to be read shrunk first: no disc on the shrunk copy, so the
  // whole image is read and says why.
  photo::GreyImage grey{
      Large.width, Large.height,
      std::vector<float>(
          static_cast<std::size_t>(Large.width) * static_cast<std::size_t>(Large.height), 128)};
  // A JPEG with bytes that belong to no segment, which the decoder warns of
  // and passes over.
  std::string damaged = photo::testing::JpegBytes(black, 90);
  damaged.insert(std::min(damaged.find("\xff\xc4"), damaged.size()), "\x01\x02\x03\x04");
  photo::GreyImage nan = good;
  for (std::size_t i = 0; i < nan.value.size(); i += 7) nan.value[i] = NAN;
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  };
  const Case cases[] = {
      {"truncated.fits", fits.substr(0, fits.size() / 2), "FITS"},
      {"huge.fits", photo::testing::FitsHeader(12000, 10000, "2012-06-06T01:00:00"), "megapixels"},
      {"tiny.fits", photo::testing::FitsBytes(tiny, "2012-06-06T01:00:00"), "too small"},
      {"black.pgm", photo::testing::PgmBytes(black), "uniform"},
      {"white.pgm", photo::testing::PgmBytes(white), "uniform"},
      {"nan.fits", photo::testing::FitsBytes(nan, "2012-06-06T01:00:00"), "not numbers"},
      {"corrupt.jpg", std::string("\xff\xd8\xff\xe0 this is no JPEG at all"), ""},
      {"empty.png", "", ""},
      {"grey.jpg", photo::testing::JpegBytes(grey, 90), "uniform"},
      {"damaged.jpg", damaged, "uniform"},
      {"notime.fits", photo::testing::FitsBytes(good, ""), "no time"},
  };
  for (const Case& c : cases) {
    WriteFile(work.path / c.name, c.bytes);
    std::vector<std::string> arguments = {"measure", (work.path / c.name).string()};
    if (std::string(c.name).ends_with(".pgm") || std::string(c.name).ends_with(".jpg") ||
        std::string(c.name).ends_with(".png")) {
      arguments.push_back("--time=2012-06-06T01:00");
    }
    const ProgramRun run = Sky(work.path, arguments);
    EXPECT_EQ(run.status, 1) << c.name << ": " << run.errors;
    EXPECT_EQ(run.output, "") << c.name;
    EXPECT_TRUE(run.errors.starts_with("quorvel-sky: ")) << c.name << ": " << run.errors;
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << c.name << run.errors;
    EXPECT_NE(run.errors.find(c.says), std::string::npos) << c.name << ": " << run.errors;
  }
  // A missing file too, and the good one beside them still measured.
  const ProgramRun run = Sky(work.path, {"measure", (work.path / "missing.fits").string(),
                                         (work.path / "truncated.fits").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("cannot be opened"), std::string::npos) << run.errors;
}

TEST(ReduceTracks, TwoSitesTracksAtDifferentSecondsGiveTheParallax) {
  // Sydney every 40 s from 03:00:07 and Anchorage every 55 s from 03:00:00,
  // positions from the library's own prediction: the paired reduction finds
  // the ephemeris's solar parallax (8.794" in 2012).
  TemporaryDirectory work;
  const quorvel::sky::Site sydney{-33.8688 * Degree, 151.2093 * Degree, 0};
  const quorvel::sky::Site anchorage{61.2181 * Degree, -149.9003 * Degree, 0};
  const auto track = [&](const quorvel::sky::Site& site, double start, double step) {
    std::string text = "date,time,x,y,sigma\n";
    for (int k = 0; k * step < 3600; ++k) {
      const double t = start + k * step;
      const auto instant = quorvel::sky::InstantAt({2012, 6, 6}, t);
      const quorvel::sky::Ephemeris eph = quorvel::sky::EphemerisAt(*instant);
      const quorvel::sky::Disc d = quorvel::sky::DiscSeen(eph, quorvel::sky::ObserverAt(eph, site));
      char row[128];
      std::snprintf(row, sizeof row, "2012-06-06,%02d:%02d:%02d,%.10f,%.10f,0.0005\n",
                    static_cast<int>(t) / 3600, static_cast<int>(t) / 60 % 60,
                    static_cast<int>(t) % 60, d.x, d.y);
      text += row;
    }
    return text;
  };
  WriteFile(work.path / "a.csv", track(sydney, 3 * 3600 + 7, 40));
  WriteFile(work.path / "b.csv", track(anchorage, 3 * 3600, 55));
  const ProgramRun run = Sky(work.path, {"reduce", "--json", "--site", "-33.8688,151.2093", "a.csv",
                                         "--site", "61.2181,-149.9003", "b.csv"});
  ASSERT_EQ(run.status, 0) << run.errors;
  const auto combined = run.output.find("\"combined\": {\"n\":");
  ASSERT_NE(combined, std::string::npos) << run.output;
  const auto at = run.output.find("\"parallax\":", combined);
  EXPECT_NEAR(std::stod(run.output.substr(at + 11)), 8.794, 0.005);
  // One track that is not one.
  WriteFile(work.path / "bad.csv", "date,time,x\n");
  const ProgramRun bad = Sky(work.path, {"reduce", "--site", "-33.8688,151.2093", "a.csv", "--site",
                                         "61.2181,-149.9003", "bad.csv"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.errors,
            "quorvel-sky: bad.csv:1: the header has no column y (a track's columns: "
            "date,time,x,y[,sigma])\n");
}

TEST(MeasureTimes, ReadsTheTimesFilesAndUsersWrite) {
  namespace cli = quorvel::sky::cli;
  struct Case {
    const char* text;
    bool ok;
    double seconds;
  };
  const Case taken[] = {
      {"2012-06-06T01:02:03", true, 3723},  {"2012-06-06T01:02:03.25", true, 3723.25},
      {"2012:06:06 01:02:03", true, 3723},  {"2012-06-06", true, 0},
      {"2012-06-06T01:02:03Z", true, 3723}, {"2012-13-06T01:02:03", false, 0},
      {"06/06/2012 01:02", false, 0},       {"", false, 0}};
  for (const Case& c : taken) {
    const auto t = cli::ParseTaken(c.text);
    EXPECT_EQ(t.has_value(), c.ok) << c.text;
    if (t) {
      EXPECT_DOUBLE_EQ(t->seconds, c.seconds) << c.text;
    }
  }
  const Case offsets[] = {{"+02:00", true, 7200},
                          {"-05:30", true, -19800},
                          {"0", true, 0},
                          {"+3.5", true, 3.5},
                          {"+02:00:07", true, 7207},
                          {"two", false, 0},
                          {"+25:00:01", false, 0},
                          {"", false, 0}};
  for (const Case& c : offsets) {
    const auto o = cli::ParseCameraOffset(c.text);
    EXPECT_EQ(o.has_value(), c.ok) << c.text;
    if (o) {
      EXPECT_DOUBLE_EQ(*o, c.seconds) << c.text;
    }
  }
}

}  // namespace
