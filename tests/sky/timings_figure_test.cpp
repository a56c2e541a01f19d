// The timings figure read off its shapes: where each residual stands, how
// the rejected are marked and listed, how a large campaign is cut down, and
// that under Halley's method the picture does not depend on the clocks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "sky/figures/figures.hpp"
#include "sky/timings/timings_log.hpp"
#include "sky/timings/timings_reduce.hpp"
#include "tests/sky/sky_test_support.hpp"

namespace sky = quorvel::sky;
namespace figures = quorvel::sky::figures;
namespace svg = quorvel::sky::svg;
namespace fs = std::filesystem;
using quorvel::sky::testing::Sky;
using quorvel::sky::testing::SkyRun;

namespace {

constexpr const char* Red = "#c0392b";

figures::TimingMark Mark(std::size_t line, std::string observer, sky::ContactKind contact,
                         double before, double after, double sigma,
                         sky::TimingUse use = sky::TimingUse::Used) {
  return {line, std::move(observer), contact, before, after, sigma, use};
}

figures::TimingsNotes Notes() {
  figures::TimingsNotes n;
  n.transit = "2004-06-08";
  n.parallax = 8.80;
  n.parallaxSigma = 0.02;
  n.auKm = sky::AuKmFor(n.parallax);
  n.auSigmaKm = n.auKm * n.parallaxSigma / n.parallax;
  n.chi2PerDof = 0.9;
  n.chi2 = 1.8;
  n.dof = 2;
  return n;
}

std::vector<const svg::Text*> Texts(const svg::Scene& scene) {
  std::vector<const svg::Text*> texts;
  for (const svg::Shape& shape : scene.shapes) {
    if (const auto* t = std::get_if<svg::Text>(&shape)) texts.push_back(t);
  }
  return texts;
}

const svg::Text* TextOf(const svg::Scene& scene, const std::string& text) {
  for (const svg::Text* t : Texts(scene)) {
    if (t->text == text) return t;
  }
  return nullptr;
}

bool Mentions(const svg::Scene& scene, const std::string& part) {
  const std::vector<const svg::Text*> texts = Texts(scene);
  return std::any_of(texts.begin(), texts.end(), [&part](const svg::Text* t) {
    return t->text.find(part) != std::string::npos;
  });
}

// Observer A timed I and II and was used; B timed I and II and both were
// rejected, the second by far: its residual lies beyond the axis.
TEST(TimingsFigure, ResidualsStandWhereTheyAreAndTheRejectedAreCrossedAndListed) {
  using sky::ContactKind;
  const std::vector<figures::TimingMark> marks = {
      Mark(2, "A", ContactKind::I, 2, 1, 1),
      Mark(3, "A", ContactKind::II, -3, -2, 2),
      Mark(4, "B", ContactKind::I, 4, 3.5, 1, sky::TimingUse::Rejected),
      Mark(5, "B", ContactKind::II, 40, 39, 1, sky::TimingUse::Rejected),
  };
  const svg::Scene scene = figures::TimingsFigure(marks, Notes());
  std::vector<double> zeros;  // the panels' zero lines, left to right
  std::vector<svg::Point> open;
  std::vector<svg::Point> filled;
  std::vector<svg::Polyline> red;
  for (const svg::Shape& shape : scene.shapes) {
    if (const auto* c = std::get_if<svg::Circle>(&shape)) {
      if (c->centre.y > 120) (c->style.fill == "white" ? open : filled).push_back(c->centre);
    } else if (const auto* l = std::get_if<svg::Polyline>(&shape)) {
      if (l->style.stroke == "#555555") zeros.push_back(l->points.front().x);
      if (l->style.stroke == Red && l->points.front().y > 120) red.push_back(*l);
    }
  }
  ASSERT_EQ(zeros.size(), 2U);
  ASSERT_TRUE(TextOf(scene, "contact I") && TextOf(scene, "contact II"));
  EXPECT_FALSE(TextOf(scene, "contact III"));
  // A's contact I: before at +2 s, above the row's middle; after at +1 s, below.
  ASSERT_EQ(filled.size(), 2U);
  ASSERT_EQ(open.size(), 3U);
  const double scale = filled[0].x - zeros[0];  // px per second
  EXPECT_GT(scale, 0);
  EXPECT_NEAR(open[0].x - zeros[0], 2 * scale, 1e-6);
  EXPECT_LT(open[0].y, filled[0].y);
  EXPECT_NEAR(filled[1].x - zeros[1], -2 * scale, 1e-6);  // one axis for every panel
  // B's rows below A's; its contact I after the fit a red cross at +3.5 s.
  const svg::Text* a = TextOf(scene, "A");
  const svg::Text* b = TextOf(scene, "B");
  ASSERT_TRUE(a && b);
  EXPECT_GT(b->at.y, a->at.y);
  EXPECT_EQ(a->colour, "black");
  EXPECT_EQ(b->colour, Red);
  std::vector<svg::Point> crossed;  // the middles of the diagonal red strokes
  for (const svg::Polyline& l : red) {
    const svg::Point p = l.points.front();
    const svg::Point q = l.points.back();
    if (l.points.size() == 2 && p.x != q.x && p.y != q.y) {
      crossed.push_back({(p.x + q.x) / 2, (p.y + q.y) / 2});
    }
  }
  ASSERT_EQ(crossed.size(), 2U);
  EXPECT_NEAR(crossed[0].x - zeros[0], 3.5 * scale, 1e-6);
  EXPECT_NEAR(crossed[1].x, crossed[0].x, 1e-9);
  // Its contact II, 39 s off, is an arrow at the panel's right edge, valued.
  const auto arrows = std::count_if(red.begin(), red.end(), [&](const svg::Polyline& l) {
    return l.points.size() == 4 && l.style.fill == Red && l.points.front().x > zeros[1];
  });
  EXPECT_EQ(arrows, 2);  // before and after
  EXPECT_TRUE(TextOf(scene, "+39.0 s"));
  // The legend lists both, with their lines, and gives the result.
  EXPECT_TRUE(Mentions(scene, "line 4 (B, I) +3.5 s; line 5 (B, II) +39.0 s"));
  EXPECT_TRUE(Mentions(scene, "rejected by the residual rule"));
  EXPECT_TRUE(Mentions(scene, "Solar parallax 8.8000 \u00b1 0.0200\u2033"));
  EXPECT_TRUE(Mentions(scene, "\u03c7\u00b2/dof 0.90"));
}

// Thousands of observers: a bounded picture, the rejected and unpaired ones
// in it (however small their residuals), and the caption says how many were
// left out.
TEST(TimingsFigure, ALargeCampaignIsCutDownAndSaysSo) {
  std::vector<figures::TimingMark> marks;
  for (std::size_t i = 0; i < 2000; ++i) {
    const double r = std::sin(static_cast<double>(i));  // within a sigma
    const bool gross = i == 1234;
    const bool alone = i == 1500;
    const sky::TimingUse use = gross   ? sky::TimingUse::Rejected
                               : alone ? sky::TimingUse::Unpaired
                                       : sky::TimingUse::Used;
    marks.push_back(Mark(i + 2, "observer " + std::to_string(i), sky::ContactKind::II, r,
                         gross   ? 50
                         : alone ? 0.01
                                 : r,
                         2, use));
  }
  for (const std::size_t most : {std::size_t{10}, std::size_t{60}}) {
    figures::TimingsLayout layout;
    layout.mostRows = most;
    const svg::Scene scene = figures::TimingsFigure(marks, Notes(), layout);
    std::size_t names = 0;
    for (const svg::Text* t : Texts(scene)) names += t->text.rfind("observer ", 0) == 0;
    EXPECT_EQ(names, most);
    ASSERT_TRUE(TextOf(scene, "observer 1234"));
    EXPECT_EQ(TextOf(scene, "observer 1234")->colour, Red);
    EXPECT_TRUE(TextOf(scene, "observer 1500"));
    EXPECT_TRUE(Mentions(scene, std::to_string(most) + " of 2,000 observers drawn"));
    EXPECT_LE(scene.height, 1100);
    EXPECT_LE(svg::SvgText(scene).size(), 200000U);
  }
}

// A log of four observers, one of whose contact III is read 35 s late.
const char* const Campaign =
    "observer,lat,lon,contact,time,sigma\n"
    "A,18.258,45.275,II,2004-06-08T05:37:54.5,2\n"
    "A,18.258,45.275,III,2004-06-08T11:04:33.4,2\n"
    "B,25.342,53.344,II,2004-06-08T05:37:32.3,4\n"
    "B,25.342,53.344,III,2004-06-08T11:03:17.8,4\n"
    "C,48.773,-2.072,I,2004-06-08T05:20:02.9,1\n"
    "C,48.773,-2.072,II,2004-06-08T05:40:02.0,1\n"
    "C,48.773,-2.072,III,2004-06-08T11:04:22.9,1\n"
    "C,48.773,-2.072,IV,2004-06-08T11:23:57.0,1\n"
    "D,1.449,29.029,I,2004-06-08T05:19:14.5,2\n"
    "D,1.449,29.029,II,2004-06-08T05:38:25.0,2\n"
    "D,1.449,29.029,III,2004-06-08T11:08:08.8,2\n"
    "D,1.449,29.029,IV,2004-06-08T11:26:21.8,2\n";

std::vector<figures::TimingMark> MarksOf(const std::string& log, sky::TimingMethod method) {
  const sky::TimingLog read = sky::ReadTimingLog(log);
  EXPECT_EQ(read.problem, "");
  sky::TimingsOptions options;
  options.fit.method = method;
  const sky::TimingsReduction r = sky::ReduceTimingLog(read.timings, options);
  EXPECT_EQ(r.problem, "");
  return figures::TimingMarks(r, method);
}

// Halley's method lets each observer's clock error cancel, and so does its
// picture: C's clock set a minute fast changes nothing drawn.
TEST(TimingsFigure, UnderHalleysMethodTheClocksCancel) {
  std::string fast = Campaign;
  for (const char* from : {"05:20:02.9", "05:40:02.0", "11:04:22.9", "11:23:57.0"}) {
    const std::string was = from;
    std::string to = was;
    to[4] = static_cast<char>(to[4] + 1);
    fast.replace(fast.find(was), was.size(), to);
  }
  const std::vector<figures::TimingMark> slow = MarksOf(Campaign, sky::TimingMethod::Halley);
  const std::vector<figures::TimingMark> quick = MarksOf(fast, sky::TimingMethod::Halley);
  ASSERT_EQ(slow.size(), quick.size());
  for (std::size_t i = 0; i < slow.size(); ++i) {
    EXPECT_NEAR(slow[i].before, quick[i].before, 1e-3) << i;
    EXPECT_NEAR(slow[i].after, quick[i].after, 1e-3) << i;
    EXPECT_EQ(slow[i].use, quick[i].use) << i;
  }
  // Delisle's method sees the clock.
  const std::vector<figures::TimingMark> delisle = MarksOf(fast, sky::TimingMethod::Delisle);
  EXPECT_NEAR(delisle[4].before - MarksOf(Campaign, sky::TimingMethod::Delisle)[4].before, 60,
              0.01);
}

// A folder of the test's own, removed at the end.
class TimingsPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("quorvel-timings-figure-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string File(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return (dir_ / name).string();
  }
  fs::path dir_;
};

// plot --timings draws the fit timings prints for the same options: its
// parallax, and D's contact III, 35 s late, rejected, red and listed.
TEST_F(TimingsPicture, ThePictureIsTheFitTimingsPrints) {
  const std::string log = File("campaign.csv", Campaign);
  const std::vector<std::vector<std::string>> optionSets = {
      {}, {"--contact-offsets"}, {"--delta-t", "65"}, {"--method", "halley"}};
  for (const std::vector<std::string>& options : optionSets) {
    std::vector<std::string> timings = {"timings", "--json"};
    timings.insert(timings.end(), options.begin(), options.end());
    timings.push_back(log);
    const SkyRun printed = Sky(timings);
    ASSERT_EQ(printed.status, 0) << printed.err;
    const nlohmann::json j = nlohmann::json::parse(printed.out);
    ASSERT_FALSE(j["rejected"].empty());
    std::vector<std::string> plot = {"plot", "--timings", log};
    plot.insert(plot.end(), options.begin(), options.end());
    const SkyRun drawn = Sky(plot);
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    EXPECT_EQ(drawn.err, "");
    char parallax[64];
    std::snprintf(parallax, sizeof parallax, "Solar parallax %.4f \u00b1 %.4f",
                  j["parallaxArcsec"].get<double>(), j["parallaxSigmaArcsec"].get<double>());
    EXPECT_NE(drawn.out.find(parallax), std::string::npos) << parallax;
    for (const nlohmann::json& line : j["rejected"]) {
      EXPECT_NE(drawn.out.find("line " + line.dump() + " ("), std::string::npos) << line;
    }
    if (j["rejected"] != nlohmann::json::parse("[12]")) continue;  // Halley's, without offsets
    EXPECT_NE(drawn.out.find("Rejected (after the fit): line 12 (D, III) +"), std::string::npos);
    EXPECT_NE(drawn.out.find("fill=\"#c0392b\" font-weight=\"bold\">D</text>"), std::string::npos);
    EXPECT_NE(drawn.out.find("fill=\"black\">A</text>"), std::string::npos);
  }
  // --keep-all: nothing rejected, nothing red.
  const SkyRun all = Sky({"plot", "--timings", log, "--keep-all"});
  ASSERT_EQ(all.status, 0) << all.err;
  EXPECT_EQ(all.out.find("#c0392b"), std::string::npos);
  EXPECT_NE(all.out.find("none rejected (--keep-all)"), std::string::npos);
  // PNG through the renderer, as the other pictures.
  ::setenv("QUORVEL_SKY_RENDER", QUORVEL_SKY_RENDER_PROGRAM, 1);
  const fs::path png = dir_ / "timings.png";
  const SkyRun rendered = Sky({"plot", "--timings", log, "-o", png.string()});
  ::unsetenv("QUORVEL_SKY_RENDER");
  ASSERT_EQ(rendered.status, 0) << rendered.err;
  std::ifstream in(png, std::ios::binary);
  char magic[8] = {};
  in.read(magic, sizeof magic);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
}

// Bad logs and options: timings' message and status, one line, and no file.
TEST_F(TimingsPicture, BadInputIsOneLineAndNoFile) {
  const std::string good = File("good.csv", Campaign);
  const std::string bad =
      File("bad.csv", std::string(Campaign) + "D,1.449,29.029,V,2004-06-08T11:26:21.8,2\n");
  const std::string unsure = File("unsure.csv",
                                  "observer,lat,lon,contact,time\n"
                                  "A,52,0,I,2004-06-08T05:20:43\n"
                                  "A,52,0,II,2004-06-08T05:40:28\n");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string says;  // after "quorvel-sky: "
  };
  const Case cases[] = {
      {{"--timings", bad}, 1, bad + ":14: column contact: 'V' is not a contact"},
      {{"--timings", (dir_ / "none.csv").string()},
       1,
       (dir_ / "none.csv").string() + ": cannot open"},
      {{"--timings", unsure},
       1,
       unsure + ":2: column sigma: none given (fill the log's sigma column, or give --timing-sigma "
                "SECONDS)"},
      {{"--timings", good, "--timing-sigma", "0"},
       2,
       "--timing-sigma: must be 0.001 to 3600 seconds"},
      {{"--timings", good, "--timing-sigma", "nan"},
       2,
       "--timing-sigma: must be 0.001 to 3600 seconds"},
      {{"--timings", good, "--timing-sigma", "1e9"},
       2,
       "--timing-sigma: must be 0.001 to 3600 seconds"},
      {{"--timings", good, "--timing-sigma", "two"}, 2, "Could not convert: --timing-sigma"},
      {{"--timing-sigma", "2"}, 2, "--timing-sigma requires --timings"},
      {{"--timings", good, "--sigma", "0.001"}, 2, "--sigma excludes --timings"},
      {{"--timings", good, "2004-06-08"},
       2,
       "DATE 2004-06-08: --timings draws the log's own transit"},
      {{"--timings", good, "--site", "52,0"}, 2, "--site: --timings takes the sites from its log"},
      {{"--timings", good, "--method", "cassini"}, 2, "--method"},
  };
  const fs::path out = dir_ / "out.svg";
  for (const Case& c : cases) {
    std::vector<std::string> args = {"plot"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"-o", out.string()});
    const SkyRun run = Sky(args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("quorvel-sky: " + c.says, 0), 0U) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_FALSE(fs::exists(out)) << run.err;
  }
  // The same line as timings gives for the same log.
  EXPECT_EQ(Sky({"plot", "--timings", bad}).err, Sky({"timings", bad}).err);
}

}  // namespace
