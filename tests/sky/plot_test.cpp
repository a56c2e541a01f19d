// quorvel-sky plot: the figure's geometry directly, then the drawing as a
// picture. The SVG is rendered by rsvg-convert to PNG and its pixels are
// checked where the astronomy puts things: the limb at the radius, the paths
// at the positions `predict` gives, the magnified inset, nothing outside the
// canvas. Every file written is checked as XML by xmllint.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "sky/cli/command.hpp"
#include "sky/figures/figures.hpp"
#include "sky/figures/svg.hpp"
#include "tests/sky/sky_test_support.hpp"

namespace sky = quorvel::sky;
namespace figures = quorvel::sky::figures;
namespace svg = quorvel::sky::svg;
namespace fs = std::filesystem;

namespace {

// ------------------------------------------------------------- helpers

using quorvel::sky::testing::Sky;
using quorvel::sky::testing::SkyRun;

std::string Quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

bool ValidXml(const fs::path& file) {
  return std::system((std::string(QUORVEL_XMLLINT) + " --noout " + Quoted(file)).c_str()) == 0;
}

struct Rgba {
  int r = 0;
  int g = 0;
  int b = 0;
  int a = 0;
};

Rgba FromHex(const std::string& hex) {
  const long v = std::strtol(hex.c_str() + 1, nullptr, 16);
  return {static_cast<int>(v >> 16 & 255), static_cast<int>(v >> 8 & 255),
          static_cast<int>(v & 255), 255};
}

bool Near(const Rgba& p, const Rgba& want, int tolerance = 60) {
  return p.a > 200 &&
         std::abs(p.r - want.r) + std::abs(p.g - want.g) + std::abs(p.b - want.b) <= tolerance;
}

// Black or a thin black line's grey, not the Sun's disc nor white.
bool Dark(const Rgba& p) {
  return p.a > 200 && p.r + p.g + p.b < 450;
}

// A PNG read with libpng's simplified interface, as RGBA.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;

  Rgba At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {};
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(x)) *
                          4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
  }
  // Whether a pixel within `radius` px of (x, y) passes the test.
  template <typename Test>
  bool Around(double x, double y, int radius, Test test) const {
    const int cx = static_cast<int>(std::lround(x));
    const int cy = static_cast<int>(std::lround(y));
    for (int dy = -radius; dy <= radius; ++dy) {
      for (int dx = -radius; dx <= radius; ++dx) {
        if (test(At(cx + dx, cy + dy))) return true;
      }
    }
    return false;
  }
};

Image ReadPng(const fs::path& file) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  Image image;
  if (!png_image_begin_read_from_file(&png, file.c_str())) return image;
  png.format = PNG_FORMAT_RGBA;
  image.rgba.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) return {};
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  return image;
}

// The SVG rendered at its own size, or (margin > 0) with a margin of that many
// pixels around the canvas, so that anything drawn outside it shows.
Image Render(const fs::path& svgFile, int margin = 0) {
  fs::path source = svgFile;
  if (margin > 0) {
    std::ifstream in(svgFile);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const figures::Layout layout;
    const auto n = [](double v) { return std::to_string(static_cast<int>(v)); };
    const std::string root = "width=\"" + n(layout.width) + "\" height=\"" + n(layout.height) +
                             "\" viewBox=\"0 0 " + n(layout.width) + " " + n(layout.height) + "\"";
    const std::size_t at = text.find(root);
    if (at == std::string::npos) return {};
    text.replace(at, root.size(),
                 "width=\"" + n(layout.width + 2 * margin) + "\" height=\"" +
                     n(layout.height + 2 * margin) + "\" viewBox=\"" + n(-margin) + " " +
                     n(-margin) + " " + n(layout.width + 2 * margin) + " " +
                     n(layout.height + 2 * margin) + "\"");
    source = svgFile.string() + ".wide.svg";
    std::ofstream(source) << text;
  }
  const fs::path png = source.string() + ".png";
  const std::string command =
      std::string(QUORVEL_RSVG_CONVERT) + " " + Quoted(source) + " -o " + Quoted(png);
  if (std::system(command.c_str()) != 0) return {};
  return ReadPng(png);
}

const std::string Sydney = "-33.862,151.205";
const std::string Anchorage = "61.218,-149.900";

class PlotFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("quorvel-plot-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // plot's picture of a transit, written with -o and checked as XML.
  fs::path Plot(const std::string& site1, const std::string& site2, const std::string& date,
                const std::vector<std::string>& more = {}) {
    fs::path file = dir_ / ("plot-" + date + ".svg");
    std::vector<std::string> args = {"plot", "--site1", site1, "--site2",
                                     site2,  date,      "-o",  file.string()};
    args.insert(args.end(), more.begin(), more.end());
    const SkyRun run = Sky(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(ValidXml(file)) << file;
    return file;
  }

  fs::path dir_;
};

// ------------------------------------------------------------ geometry

TEST(PlotGeometry, NorthIsUpAndEastIsLeft) {
  const figures::Projection p{{500, 400}, 300, 0, 0};
  struct Case {
    const char* name;
    double x, y;              // disc, solar radii: x east, y north
    double canvasX, canvasY;  // px, y down
  };
  const Case cases[] = {
      {"centre", 0, 0, 500, 400},      {"east limb", 1, 0, 200, 400},
      {"west limb", -1, 0, 800, 400},  {"north limb", 0, 1, 500, 100},
      {"south limb", 0, -1, 500, 700}, {"north-east", 0.5, 0.25, 350, 325},
  };
  for (const Case& c : cases) {
    const svg::Point at = p(c.x, c.y);
    EXPECT_DOUBLE_EQ(at.x, c.canvasX) << c.name;
    EXPECT_DOUBLE_EQ(at.y, c.canvasY) << c.name;
  }
  // Magnified about a point of the disc: that point at the centre, distances scaled.
  const figures::Projection inset{{880, 590}, 6000, 0.1, 0.6};
  EXPECT_DOUBLE_EQ(inset(0.1, 0.6).x, 880);
  EXPECT_DOUBLE_EQ(inset(0.1, 0.6).y, 590);
  EXPECT_DOUBLE_EQ(inset(0.11, 0.6).x, 880 - 60);
}

TEST(PlotGeometry, ClipToBoxKeepsWhatLiesInside) {
  const figures::Box box{0, 0, 100, 100};
  struct Case {
    const char* name;
    std::vector<svg::Point> line;
    std::vector<std::vector<svg::Point>> parts;
  };
  const Case cases[] = {
      {"inside", {{10, 10}, {50, 50}, {90, 20}}, {{{10, 10}, {50, 50}, {90, 20}}}},
      {"across", {{-50, 50}, {150, 50}}, {{{0, 50}, {100, 50}}}},
      {"in then out", {{50, 50}, {50, 150}}, {{{50, 50}, {50, 100}}}},
      {"outside", {{-10, -10}, {-10, 200}, {200, 200}}, {}},
      {"out and back in",
       {{50, 50}, {150, 50}, {150, 80}, {50, 80}},
       {{{50, 50}, {100, 50}}, {{100, 80}, {50, 80}}}},
      {"diagonal corner to corner", {{-10, -10}, {110, 110}}, {{{0, 0}, {100, 100}}}},
  };
  for (const Case& c : cases) {
    const auto parts = figures::ClipToBox(c.line, box);
    ASSERT_EQ(parts.size(), c.parts.size()) << c.name;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      ASSERT_EQ(parts[i].size(), c.parts[i].size()) << c.name << " part " << i;
      for (std::size_t k = 0; k < parts[i].size(); ++k) {
        EXPECT_NEAR(parts[i][k].x, c.parts[i][k].x, 1e-9) << c.name << " part " << i;
        EXPECT_NEAR(parts[i][k].y, c.parts[i][k].y, 1e-9) << c.name << " part " << i;
      }
    }
  }
}

TEST(PlotGeometry, PathsAreCutWhereTheSunCrossesTheHorizon) {
  // The Sun sets between the second and third points and rises again
  // between the fourth and fifth.
  const std::vector<sky::PathPoint> points = {{0, 0.9, 0.5, 6},
                                              {60, 0.8, 0.5, 2},
                                              {120, 0.7, 0.5, -2},
                                              {180, 0.6, 0.5, -1},
                                              {240, 0.5, 0.5, 3}};
  const std::vector<figures::Piece> pieces = figures::SplitAtHorizon(points);
  ASSERT_EQ(pieces.size(), 3U);
  EXPECT_TRUE(pieces[0].sunUp);
  EXPECT_FALSE(pieces[1].sunUp);
  EXPECT_TRUE(pieces[2].sunUp);
  // Each cut lies where the altitude passes zero, and ends one piece and
  // starts the next, so that the drawn pieces join.
  EXPECT_DOUBLE_EQ(pieces[0].points.back().seconds, 90);
  EXPECT_DOUBLE_EQ(pieces[0].points.back().x, 0.75);
  EXPECT_DOUBLE_EQ(pieces[1].points.front().seconds, 90);
  EXPECT_DOUBLE_EQ(pieces[1].points.back().seconds, 195);
  EXPECT_DOUBLE_EQ(pieces[2].points.front().seconds, 195);
  EXPECT_EQ(pieces[2].points.back().seconds, 240);
  // The Earth's centre always sees the Sun: one piece.
  EXPECT_EQ(figures::SplitAtHorizon({{0, 0, 0, 90}, {60, 0, 0, 90}}).size(), 1U);
}

// A straight transit made up: the geocentric chord at y = 0.5 and the sites'
// chords `gap` solar radii apart about it.
sky::Transit MadeUpTransit(double gap) {
  sky::Transit t;
  for (int i = 0; i <= 10; ++i) {
    const double s = i * 600.0;
    const double x = 0.9 - 0.18 * i;
    t.geocentre.points.push_back({s, x, 0.5, 90});
    t.path1.points.push_back({s, x, 0.5 + gap / 2, 30});
    t.path2.points.push_back({s, x, 0.5 - gap / 2, 30});
  }
  t.greatest = 3000;
  return t;
}

TEST(PlotGeometry, TheInsetMagnifiesTwentyTimesUnlessTheChordsWouldNotFit) {
  const figures::Layout layout;  // a 280 px box on a disc of 300 px radius
  struct Case {
    double gap;  // solar radii
    int magnification;
  };
  const Case cases[] = {{0.027, 20}, {0.032, 20}, {0.04, 15}, {0.05, 10}, {0.09, 5}};
  for (const Case& c : cases) {
    const figures::InsetView view = figures::InsetFor(MadeUpTransit(c.gap), layout);
    EXPECT_EQ(view.magnification, c.magnification) << c.gap;
    EXPECT_DOUBLE_EQ(view.projection.scale, layout.sunRadius * c.magnification);
    // Centred between the chords at greatest transit.
    EXPECT_DOUBLE_EQ(view.projection.y0, 0.5) << c.gap;
    EXPECT_NEAR(view.projection.x0, 0, 1e-12) << c.gap;
  }
}

TEST(PlotText, TextIsEscapedForXml) {
  EXPECT_EQ(svg::EscapeXml("a<b & 'c' \"d\">"), "a&lt;b &amp; &apos;c&apos; &quot;d&quot;&gt;");
  EXPECT_EQ(svg::EscapeXml("σ ± 1\x01"), "σ ± 1\uFFFD");
  svg::Scene scene{100, 50, "x < y & z", {}, {}};
  scene.shapes.emplace_back(svg::Text{{1, 2}, "<\"AU\" & 'σ'>", 12, svg::Anchor::Middle});
  scene.shapes.emplace_back(svg::Circle{{12.345, -0.001}, 3, {}});
  const std::string text = svg::SvgText(scene);
  EXPECT_NE(text.find("&lt;&quot;AU&quot; &amp; &apos;σ&apos;&gt;"), std::string::npos) << text;
  // Two decimals, no trailing zeros, no negative zero.
  EXPECT_NE(text.find("<circle cx=\"12.35\" cy=\"0\" r=\"3\""), std::string::npos) << text;
}

// The figure of a transit where the Sun rises at site 2 during the transit:
// that path is dashed, then solid.
TEST(PlotFigure, APathIsDashedWhileTheSunIsDown) {
  constexpr double Degrees = 0.017453292519943295769;
  const quorvel::sky::Site sydney{-33.862 * Degrees, 151.205 * Degrees, 0};
  const quorvel::sky::Site paris{48.853 * Degrees, 2.349 * Degrees, 0};
  const auto transit = sky::TransitOn({2012, 6, 6}, sydney, paris);
  ASSERT_TRUE(transit);
  int dashed = 0;
  int solid = 0;
  for (const svg::Shape& shape : figures::TransitFigure(*transit, {}).shapes) {
    const auto* line = std::get_if<svg::Polyline>(&shape);
    if (line == nullptr || line->style.stroke != figures::Site2Colour || line->points.size() < 3) {
      continue;
    }
    (line->style.dash.empty() ? solid : dashed) += 1;
  }
  // On the disc, dashed then solid; in the inset, which stands where both
  // sites see the Sun, dashed until the sunrise in Paris just before its
  // centre, then solid.
  EXPECT_EQ(dashed, 2);
  EXPECT_EQ(solid, 2);
  const figures::InsetView view = figures::InsetFor(*transit, {});
  EXPECT_GT(sky::PointAt(transit->path2, view.seconds)->sunAltitude, 0);
}

// ------------------------------------------------------------- pictures

TEST_F(PlotFiles, TheLimbLiesAtTheSunsRadius) {
  const Image image = Render(Plot(Sydney, Anchorage, "2012-06-05"));
  ASSERT_GT(image.width, 0);
  const figures::Layout layout;
  const Rgba sunFill = FromHex("#fdf3c4");
  const Rgba white{255, 255, 255, 255};
  // Round the southern half, where the 2012 paths do not come; the axes
  // (90 degrees) left out.
  for (int degrees = 10; degrees <= 170; degrees += 10) {
    if (degrees == 90) continue;
    const double c = std::cos(degrees * 0.017453292519943295769);
    const double s = std::sin(degrees * 0.017453292519943295769);
    const auto at = [&](double r) {
      return std::pair{layout.sunCentre.x + r * c, layout.sunCentre.y + r * s};
    };
    const auto [x, y] = at(layout.sunRadius);
    EXPECT_TRUE(image.Around(x, y, 1, Dark)) << degrees << " degrees";
    const auto [xi, yi] = at(layout.sunRadius - 5);
    EXPECT_TRUE(Near(image.At(static_cast<int>(xi), static_cast<int>(yi)), sunFill, 20))
        << degrees << " degrees, inside";
    const auto [xo, yo] = at(layout.sunRadius + 5);
    EXPECT_TRUE(Near(image.At(static_cast<int>(xo), static_cast<int>(yo)), white, 20))
        << degrees << " degrees, outside";
  }
}

TEST_F(PlotFiles, PathsPassWherePredictPutsVenus) {
  const Image image = Render(Plot(Sydney, Anchorage, "2012-06-05"));
  ASSERT_GT(image.width, 0);
  // Two instants away from the 30-minute marks and their labels.
  const SkyRun predict = Sky({"predict", "--site1", Sydney, "--site2", Anchorage, "2012-06-05",
                              "23:17", "26:41", "--json"});
  ASSERT_EQ(predict.status, 0) << predict.err;
  // North up, east to the left, one solar radius the layout's radius.
  const figures::Layout layout;
  const auto disc = [&](double x, double y) {
    return svg::Point{layout.sunCentre.x - x * layout.sunRadius,
                      layout.sunCentre.y - y * layout.sunRadius};
  };
  const Rgba site1 = FromHex(figures::Site1Colour);
  const Rgba site2 = FromHex(figures::Site2Colour);
  const nlohmann::json predicted = nlohmann::json::parse(predict.out);
  for (const nlohmann::json& row : predicted.at("rows")) {
    const std::string time = row["time"];
    const svg::Point p1 = disc(row["x1"], row["y1"]);
    const svg::Point p2 = disc(row["x2"], row["y2"]);
    EXPECT_TRUE(image.Around(p1.x, p1.y, 1, [&](Rgba p) { return Near(p, site1); })) << time;
    EXPECT_TRUE(image.Around(p2.x, p2.y, 1, [&](Rgba p) { return Near(p, site2); })) << time;
    // The chords are some 10 px apart: each site's colour is missing from
    // the other's position, so a path drawn a few px off would fail.
    EXPECT_FALSE(image.Around(p1.x, p1.y, 2, [&](Rgba p) { return Near(p, site2); })) << time;
    EXPECT_FALSE(image.Around(p2.x, p2.y, 2, [&](Rgba p) { return Near(p, site1); })) << time;
  }
}

TEST_F(PlotFiles, TheInsetShowsTheChordsFarApart) {
  const Image image = Render(Plot(Sydney, Anchorage, "2012-06-05"));
  ASSERT_GT(image.width, 0);
  const figures::Box box = figures::Layout{}.inset;
  const double midX = (box.left + box.right) / 2;
  const double midY = (box.top + box.bottom) / 2;
  // The frame.
  EXPECT_TRUE(image.Around(midX, box.top, 1, Dark));
  EXPECT_TRUE(image.Around(midX, box.bottom, 1, Dark));
  EXPECT_TRUE(image.Around(box.left, midY, 1, Dark));
  EXPECT_TRUE(image.Around(box.right, midY, 1, Dark));
  // Down the middle column, each site's chord, twenty times as far apart
  // as on the disc (about 0.027 solar radii there: 8 px on the disc).
  const Rgba site1 = FromHex(figures::Site1Colour);
  const Rgba site2 = FromHex(figures::Site2Colour);
  std::vector<int> rows1;
  std::vector<int> rows2;
  for (int y = static_cast<int>(box.top) + 2; y < static_cast<int>(box.bottom) - 2; ++y) {
    const Rgba p = image.At(static_cast<int>(midX), y);
    if (Near(p, site1)) rows1.push_back(y);
    if (Near(p, site2)) rows2.push_back(y);
  }
  ASSERT_FALSE(rows1.empty());
  ASSERT_FALSE(rows2.empty());
  EXPECT_GT(std::abs(rows2.front() - rows1.front()), 120);
}

TEST_F(PlotFiles, NothingIsDrawnOutsideTheCanvas) {
  const int margin = 60;
  struct Case {
    std::string site1, site2, date;
  };
  const Case cases[] = {
      {Sydney, Anchorage, "2012-06-05"},
      {"-33.925,18.424", "59.913,10.752", "2004-06-08"},   // Cape Town, Oslo
      {"-77.846,166.676", "78.223,15.647", "2012-06-06"},  // the poles' stations: the widest gap
      {"0,-90", "0,90", "2117-12-11"},  // a transit of the next pair, both sites at the equator
  };
  const figures::Layout layout;
  for (const Case& c : cases) {
    const Image image = Render(Plot(c.site1, c.site2, c.date), margin);
    ASSERT_EQ(image.width, static_cast<int>(layout.width) + 2 * margin) << c.date;
    int outside = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const bool inCanvas =
            x >= margin && x < image.width - margin && y >= margin && y < image.height - margin;
        if (!inCanvas && image.At(x, y).a != 0) ++outside;
      }
    }
    EXPECT_EQ(outside, 0) << c.site1 << " " << c.site2 << " " << c.date;
  }
}

TEST_F(PlotFiles, WithoutOutputFileTheSvgGoesToStandardOutput) {
  const SkyRun run = Sky({"plot", "--site1", Sydney, "--site2", Anchorage, "2012-06-06"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.rfind("<?xml", 0), 0U);
  std::ofstream(dir_ / "out.svg") << run.out;
  EXPECT_TRUE(ValidXml(dir_ / "out.svg"));
}

TEST_F(PlotFiles, AnUnwritablePathIsOneLineAndLeavesNoFile) {
  fs::create_directories(dir_ / "taken.svg");  // a directory cannot be renamed over
  const std::string paths[] = {(dir_ / "missing" / "x.svg").string(),
                               (dir_ / "taken.svg").string()};
  for (const std::string& path : paths) {
    const SkyRun run =
        Sky({"plot", "--site1", Sydney, "--site2", Anchorage, "2012-06-05", "-o", path});
    EXPECT_EQ(run.status, 1) << path;
    EXPECT_EQ(run.out, "") << path;
    EXPECT_EQ(run.err.rfind("quorvel-sky: -o " + path + ": cannot write: ", 0), 0U) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  // Nothing left behind: only the directory that was there.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++entries;
  EXPECT_EQ(entries, 1);
  EXPECT_TRUE(fs::is_empty(dir_ / "taken.svg"));
}

TEST_F(PlotFiles, AnExistingFileIsReplacedWhole) {
  std::ofstream(dir_ / "p.svg") << "old";
  const SkyRun run = Sky({"plot", "--site1", Sydney, "--site2", Anchorage, "2012-06-05", "-o",
                          (dir_ / "p.svg").string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(ValidXml(dir_ / "p.svg"));
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++entries;
  EXPECT_EQ(entries, 1);
}

// A log made from predict's own positions at four times, the third with
// site 1's position moved `offNorth` solar radii north, off its chord; with
// a sigma column unless sigma is 0.
std::string LogFromPredict(double offNorth, double sigma) {
  const SkyRun predict = Sky({"predict", "--site1", Sydney, "--site2", Anchorage, "2012-06-05",
                              "23:10", "24:20", "25:40", "27:10", "--json"});
  std::string log = "# made from predict\ndate,time,x1,y1,x2,y2";
  log += sigma > 0 ? ",sigma\n" : "\n";
  int i = 0;
  const nlohmann::json predicted = nlohmann::json::parse(predict.out);
  for (const nlohmann::json& row : predicted.at("rows")) {
    const std::string time = row["time"];  // ISO 8601: 2012-06-05T23:10:00Z
    const double y1 = row["y1"].get<double>() + (i++ == 2 ? offNorth : 0);
    char line[200];
    std::snprintf(line, sizeof line, "%s,%s,%.10f,%.10f,%.10f,%.10f", time.substr(0, 10).c_str(),
                  time.substr(11, 8).c_str(), row["x1"].get<double>(), y1, row["x2"].get<double>(),
                  row["y2"].get<double>());
    log += line + (sigma > 0 ? "," + std::to_string(sigma) : std::string()) + "\n";
  }
  return log;
}

void OffChord(const Image& image, double off, double sigma);

TEST_F(PlotFiles, AMeasuredPointOffItsChordShowsOffIt) {
  const double off = 0.08;     // solar radii: 24 px on the disc
  const double sigma = 0.025;  // a circle of 7.5 px
  // Sigma in the log, or for the whole log with --sigma.
  std::ofstream(dir_ / "log.csv") << LogFromPredict(off, sigma);
  std::ofstream(dir_ / "plain.csv") << LogFromPredict(off, 0);
  const std::vector<std::string> ways[] = {
      {"--log", (dir_ / "log.csv").string()},
      {"--log", (dir_ / "plain.csv").string(), "--sigma", std::to_string(sigma)}};
  for (const std::vector<std::string>& way : ways) {
    SCOPED_TRACE(way[1]);
    OffChord(Render(Plot(Sydney, Anchorage, "2012-06-05", way)), off, sigma);
  }
}

// The third observation of LogFromPredict(off, sigma) drawn off its chord.
void OffChord(const Image& image, double off, double sigma) {
  ASSERT_GT(image.width, 0);
  const figures::Layout layout;
  const auto disc = [&](double x, double y) {
    return svg::Point{layout.sunCentre.x - x * layout.sunRadius,
                      layout.sunCentre.y - y * layout.sunRadius};
  };
  const SkyRun predict =
      Sky({"predict", "--site1", Sydney, "--site2", Anchorage, "2012-06-05", "25:40", "--json"});
  const nlohmann::json row = nlohmann::json::parse(predict.out).at("rows").at(0);
  const Rgba site1 = FromHex(figures::Site1Colour);
  const auto isSite1 = [&](Rgba p) { return Near(p, site1); };
  // The moved point is drawn where it was measured, north of the chord ...
  const svg::Point moved = disc(row["x1"], row["y1"].get<double>() + off);
  EXPECT_TRUE(image.Around(moved.x, moved.y, 1, isSite1));
  // ... with its sigma circle round it ...
  // (a thin circle: its blue blends with the Sun's yellow)
  const auto bluish = [](Rgba p) { return p.a > 200 && p.b > p.r + 25; };
  EXPECT_TRUE(image.Around(moved.x + sigma * layout.sunRadius, moved.y, 1, bluish));
  EXPECT_TRUE(image.Around(moved.x, moved.y - sigma * layout.sunRadius, 1, bluish));
  // ... and nothing of the path lies between it and the chord: the gap shows.
  const svg::Point onChord = disc(row["x1"], row["y1"]);
  for (int k = 9; k <= 12; ++k) {
    const double f = k * 0.05;
    const double gx = onChord.x + f * (moved.x - onChord.x) - 3;  // beside the joining line
    const double gy = onChord.y + f * (moved.y - onChord.y);
    EXPECT_FALSE(image.Around(gx, gy, 1, isSite1)) << f;
  }
}

TEST_F(PlotFiles, TheLogsResultIsInTheLegend) {
  std::ofstream(dir_ / "log.csv") << LogFromPredict(0, 1e-5);
  const fs::path file =
      Plot(Sydney, Anchorage, "2012-06-05", {"--log", (dir_ / "log.csv").string()});
  std::ifstream in(file);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Noise-free positions with a small sigma: the combined AU is the true one,
  // about 23,455 Earth radii.
  EXPECT_NE(text.find("The log, 4 observations:"), std::string::npos);
  EXPECT_NE(text.find("AU = 23,45"), std::string::npos) << text;
}

TEST_F(PlotFiles, ABadLogIsOneLineWithFileAndLineAndNoPicture) {
  const fs::path log = dir_ / "bad.csv";
  std::ofstream(log) << "date,time,x1,y1,x2,y2\n2012-06-05,23:10,0.4,0.7,0.39,0.68\n"
                        "2012-06-05,23:20,0.4,seven,0.39,0.68\n";
  const fs::path out = dir_ / "never.svg";
  for (const char* option : {"--log", "--results"}) {
    std::vector<std::string> args = {"plot", "--site1",    Sydney, "--site2",   Anchorage,
                                     option, log.string(), "-o",   out.string()};
    if (std::string(option) == "--log") args.push_back("2012-06-05");
    const SkyRun run = Sky(args);
    EXPECT_EQ(run.status, 1) << option;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(log.string() + ":3: column y1: "), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_FALSE(fs::exists(out));
  }
  const SkyRun missing = Sky(
      {"plot", "--site1", Sydney, "--site2", Anchorage, "--results", (dir_ / "no.csv").string()});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "quorvel-sky: " + (dir_ / "no.csv").string() +
                             ": cannot open: No such file or directory\n");
}

// reduce and plot say the same of a log, in one form: the program's name,
// then FILE:LINE or FILE (reduce once lacked the name, and an empty log was
// "FILE:0").
TEST_F(PlotFiles, ReduceAndPlotSayTheSameOfALog) {
  const std::pair<const char*, const char*> logs[] = {
      {"empty.csv", ""},
      {"comments.csv", "# nothing yet\n"},
      {"header.csv", "date,time,x1,y1,x2,y2\n"},
      {"bad.csv", "date,time,x1,y1,x2,y2\n2012-06-05,23:20,0.4,seven,0.39,0.68\n"},
  };
  std::vector<fs::path> paths = {dir_ / "absent.csv", dir_};
  for (const auto& [name, text] : logs) {
    std::ofstream(dir_ / name) << text;
    paths.push_back(dir_ / name);
  }
  for (const fs::path& path : paths) {
    const SkyRun reduce = Sky({"reduce", "--site1", Sydney, "--site2", Anchorage, path.string()});
    EXPECT_EQ(reduce.status, 1) << path;
    EXPECT_EQ(reduce.out, "") << path;
    EXPECT_TRUE(reduce.err.starts_with("quorvel-sky: " + path.string() + ":")) << reduce.err;
    EXPECT_EQ(reduce.err.find(":0:"), std::string::npos) << reduce.err;
    EXPECT_EQ(std::count(reduce.err.begin(), reduce.err.end(), '\n'), 1) << reduce.err;
    for (const char* option : {"--log", "--results"}) {
      std::vector<std::string> args = {"plot",    "--site1", Sydney,       "--site2",
                                       Anchorage, option,    path.string()};
      if (std::string(option) == "--log") args.push_back("2012-06-05");
      const SkyRun plot = Sky(args);
      EXPECT_EQ(plot.status, 1) << path;
      EXPECT_EQ(plot.err, reduce.err) << option;
    }
  }
}

// The results: what stands where, read off the figure's shapes.
TEST(PlotResults, ClassicBesideRigorousWithBarsTheBandAndTheIauLine) {
  const std::vector<figures::AuPoint> points = {
      {0, 23000.0, 400.0, 23300.0, 405.0},
      {3600, 23800.0, 200.0, 23700.0, 202.0},
      {7200, std::nullopt, std::nullopt, 23500.0, std::nullopt},
  };
  figures::ResultsNotes notes;
  notes.combined.n = 3;
  notes.combined.au = 23600;
  notes.combined.auSigma = 180;
  const figures::ResultsLayout layout;
  const svg::Scene scene = figures::ResultsFigure(points, notes, layout);
  const figures::Box& area = layout.area;
  const auto within = [&](svg::Point p) {
    return p.x > area.left && p.x < area.right && p.y > area.top && p.y < area.bottom;
  };
  std::vector<svg::Point> classic;   // squares
  std::vector<svg::Point> rigorous;  // dots
  std::vector<double> bars;          // lengths of the vertical error bars
  std::vector<double> iauY;
  std::vector<double> bandHeights;
  for (const svg::Shape& shape : scene.shapes) {
    if (const auto* r = std::get_if<svg::Rect>(&shape)) {
      const svg::Point centre{r->corner.x + r->width / 2, r->corner.y + r->height / 2};
      if (r->width < 20 && r->style.fill == "white" && within(centre)) classic.push_back(centre);
      if (r->width == area.right - area.left && r->style.stroke == "none") {
        bandHeights.push_back(r->height);
      }
    } else if (const auto* c = std::get_if<svg::Circle>(&shape)) {
      if (within(c->centre)) rigorous.push_back(c->centre);
    } else if (const auto* l = std::get_if<svg::Polyline>(&shape)) {
      const svg::Point& a = l->points.front();
      const svg::Point& b = l->points.back();
      // (the grid's vertical lines span the whole frame)
      if (a.x == b.x && std::fabs(a.y - b.y) > 10 &&
          std::fabs(a.y - b.y) < area.bottom - area.top - 1) {
        bars.push_back(std::fabs(a.y - b.y));
      }
      if (!l->style.dash.empty() && a.y == b.y && a.x == area.left) iauY.push_back(a.y);
    }
  }
  ASSERT_EQ(classic.size(), 2U);
  ASSERT_EQ(rigorous.size(), 3U);
  // Side by side: the classic point just left of the rigorous one, at one time.
  EXPECT_LT(classic[0].x, rigorous[0].x);
  EXPECT_NEAR(rigorous[0].x - classic[0].x, 10, 1e-9);
  // Heights in proportion to the values: px per Earth radius from two points.
  const double scale = (rigorous[0].y - rigorous[1].y) / (23700.0 - 23300.0);
  EXPECT_GT(scale, 0);  // larger values higher up
  EXPECT_NEAR(classic[0].y - rigorous[0].y, (23300.0 - 23000.0) * scale, 1e-6);
  // Error bars of 2 sigma, for the four points with a sigma.
  ASSERT_EQ(bars.size(), 4U);
  EXPECT_NEAR(bars[0], 2 * 400 * scale, 1e-6);
  EXPECT_NEAR(bars[1], 2 * 405 * scale, 1e-6);
  // The band of plus and minus sigma, and the IAU value as a line.
  ASSERT_EQ(bandHeights.size(), 1U);
  EXPECT_NEAR(bandHeights[0], 2 * 180 * scale, 1e-6);
  ASSERT_EQ(iauY.size(), 1U);
  EXPECT_NEAR(rigorous[0].y - iauY[0], (quorvel::sky::AuEarthRadii - 23300.0) * scale, 1e-6);
}

TEST(PlotText, NumbersAreGroupedByThousands) {
  const std::tuple<double, int, const char*> cases[] = {
      {23454.792, 2, "23,454.79"},
      {149597870.7, 0, "149,597,871"},
      {999.5, 0, "1,000"},
      {-1234.5, 1, "-1,234.5"},
      {12, 0, "12"},
      {0.05, 1, "0.1"},
  };
  for (const auto& [value, decimals, text] : cases) {
    EXPECT_EQ(figures::Grouped(value, decimals), text) << value;
  }
}

TEST(PlotCommand, BadArgumentsAreUsageErrorsAndNoTransitHasNoAnswer) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string start;  // of the one line on standard error
  };
  const Case cases[] = {
      {{"plot", "--site1", "95,0", "--site2", Anchorage, "2012-06-05"}, 2, "quorvel-sky: --site1"},
      {{"plot", "--site1", Sydney, "--site2", Anchorage, "2012-13-05"}, 2, "quorvel-sky: DATE"},
      {{"plot", "--site1", Sydney, "--site2", Anchorage}, 2, "quorvel-sky: DATE is required"},
      {{"plot", "--site1", Sydney, "--site2", Anchorage, "--log", "a", "--results", "b"},
       2,
       "quorvel-sky: "},
      {{"plot", "--site1", Sydney, "--site2", Anchorage, "2012-07-05"},
       1,
       "quorvel-sky: DATE 2012-07-05: no transit of Venus on this date; the nearest are "
       "2012-06-05/06 and 2117-12-10/11\n"},
      {{"plot", "--site1", Sydney, "--site2", Anchorage, "2300-06-05"}, 1, "quorvel-sky: DATE"},
  };
  for (const Case& c : cases) {
    const SkyRun run = Sky(c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind(c.start, 0), 0U) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
}

}  // namespace

namespace {

// A log of another transit, or of two, is refused where it was drawn on the
// wrong disc or over centuries of time axis (586,645 texts, 120 MB); DATE
// with --results is refused where it was ignored.
TEST_F(PlotFiles, LogsOfOtherTransitsAreRefused) {
  std::ofstream(dir_ / "2004.csv")
      << "date,time,x1,y1,x2,y2\n2004-06-08,08:00,-0.14,0.58,-0.15,0.55\n";
  std::ofstream(dir_ / "mixed.csv") << "date,time,x1,y1,x2,y2\n1639-12-04,18:00,0.1,0.2,0.1,0.21\n"
                                       "2117-12-11,02:00,0.1,0.2,0.1,0.21\n";
  std::ofstream(dir_ / "2012.csv")
      << "date,time,x1,y1,x2,y2\n2012-06-06,01:30,-0.14,0.58,-0.15,0.55\n";
  const std::string sites[] = {"--site1", Sydney, "--site2", Anchorage};
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* named;
  };
  const Case cases[] = {
      {{"2012-06-05", "--log", (dir_ / "2004.csv").string()}, 1, "another transit"},
      {{"--results", (dir_ / "mixed.csv").string()}, 1, "more than one transit"},
      {{"2012-06-05", "--results", (dir_ / "2012.csv").string()}, 2, "DATE goes with --log"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"plot"};
    args.insert(args.end(), std::begin(sites), std::end(sites));
    args.insert(args.end(), c.args.begin(), c.args.end());
    const SkyRun run = Sky(args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
  }
}

// A combined parallax of 0 (identical positions with their sigma) has no
// finite AU: the legends say so, where they once read "AU = inf \u00b1 inf".
TEST_F(PlotFiles, LegendsShowNoInfiniteNumbers) {
  const fs::path log = dir_ / "zero.csv";
  std::ofstream(log)
      << "date,time,x1,y1,x2,y2,sigma\n2012-06-06,01:30,-0.15,0.57,-0.15,0.57,0.001\n";
  for (const char* option : {"--log", "--results"}) {
    std::vector<std::string> args = {"plot",    "--site1", Sydney,      "--site2",
                                     Anchorage, option,    log.string()};
    if (std::string(option) == "--log") args.push_back("2012-06-06");
    const SkyRun run = Sky(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find("inf"), std::string::npos) << option;
    EXPECT_EQ(run.out.find("nan"), std::string::npos) << option;
    EXPECT_NE(run.out.find("no finite AU"), std::string::npos) << option;
  }
}

// The example's misread line is ringed in both pictures and left out of the
// legend's result; --keep-all keeps it in.
TEST_F(PlotFiles, LinesSetAsideAreRinged) {
  for (const char* option : {"--log", "--results"}) {
    std::vector<std::string> args = {"plot", "--site1",          Sydney, "--site2", Anchorage,
                                     option, QUORVEL_EXAMPLE_LOG};
    if (std::string(option) == "--log") args.push_back("2012-06-06");
    const SkyRun run = Sky(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("stroke-dasharray=\"3 2\""), std::string::npos) << option;
    EXPECT_NE(run.out.find("11 observations"), std::string::npos) << option;
    args.emplace_back("--keep-all");
    const SkyRun all = Sky(args);
    EXPECT_EQ(all.out.find("stroke-dasharray=\"3 2\""), std::string::npos) << option;
    EXPECT_NE(all.out.find("12 observations"), std::string::npos) << option;
  }
}

// A line flagged as reduce flags it (here Venus before contact I at both
// sites, the Sun 10.7 degrees high at Sydney) is in a diamond at the flagged sites'
// positions and in the results, and the legend says why; the example log
// has none. A flag is a warning: the line is still combined.
TEST_F(PlotFiles, FlaggedLinesAreMarked) {
  const fs::path log = dir_ / "flagged.csv";
  std::ofstream(log) << "date,time,x1,y1,x2,y2,sigma\n"
                        "2012-06-05,22:00,0.7282,0.8073,0.7118,0.7775,0.002\n"
                        "2012-06-06,01:45,-0.2099,0.5702,-0.2199,0.5348,0.002\n";
  // The diamonds: closed polylines of five points, black, 1.2 px.
  const auto diamonds = [](const std::string& svg) {
    int n = 0;
    for (std::size_t at = svg.find("<polyline"); at != std::string::npos;
         at = svg.find("<polyline", at + 1)) {
      const std::string line = svg.substr(at, svg.find('\n', at) - at);
      const std::size_t from = line.find("points=\"") + 8;
      const std::string points = line.substr(from, line.find('"', from) - from);
      const std::size_t blank = points.find(' ');
      if (std::count(points.begin(), points.end(), ' ') == 4 &&
          points.substr(0, blank) == points.substr(points.rfind(' ') + 1) &&
          line.find("stroke=\"black\" stroke-width=\"1.2\"") != std::string::npos) {
        ++n;
      }
    }
    return n;
  };
  for (const char* option : {"--log", "--results"}) {
    for (const std::string& file : {log.string(), std::string(QUORVEL_EXAMPLE_LOG)}) {
      std::vector<std::string> args = {"plot",    "--site1", Sydney, "--site2",
                                       Anchorage, option,    file};
      if (std::string(option) == "--log") args.push_back("2012-06-06");
      const SkyRun run = Sky(args);
      ASSERT_EQ(run.status, 0) << run.err;
      const bool flagged = file == log.string();
      const bool positions = std::string(option) == "--log";
      // Two positions and the legend's sample; one result.
      EXPECT_EQ(diamonds(run.out), flagged ? (positions ? 3 : 1) : 0) << option << " " << file;
      EXPECT_EQ(run.out.find(positions ? "flagged: off the disc" : "in a diamond: flagged") !=
                    std::string::npos,
                flagged)
          << option << " " << file;
      if (flagged) {
        EXPECT_NE(run.out.find("2 observations"), std::string::npos) << option;
      }
    }
  }
}

}  // namespace
