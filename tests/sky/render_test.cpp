// plot's PNG and PDF, drawn by quorvel-sky-render (the built one, named by
// QUORVEL_SKY_RENDER): the PNG's size and pixels, the PDF's pages and page
// size, and the failures that must leave no file behind.
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sky/cli/companion.hpp"
#include "sky/cli/render.hpp"
#include "sky_test_support.hpp"

namespace quorvel::sky {
namespace {

namespace fs = std::filesystem;
using testing::Sky;
using testing::SkyRun;

const std::vector<std::string> Transit2012 = {"plot",    "--site1",         "-33.862,151.205",
                                              "--site2", "61.167,-149.983", "2012-06-05"};

std::string FileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The number after `name="` in the SVG text from `from` on.
double Attribute(const std::string& svg, const std::string& name, std::size_t from = 0) {
  const std::size_t at = svg.find(" " + name + "=\"", from);
  return at == std::string::npos ? -1 : std::stod(svg.substr(at + name.size() + 3));
}

class Render : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("QUORVEL_SKY_RENDER", QUORVEL_SKY_RENDER_PROGRAM, 1);
    dir_ = fs::temp_directory_path() /
           ("quorvel-render-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    ::unsetenv("QUORVEL_SKY_RENDER");
    fs::remove_all(dir_);
  }

  SkyRun Plot(std::vector<std::string> more) {
    std::vector<std::string> args = Transit2012;
    args.insert(args.end(), more.begin(), more.end());
    return Sky(args);
  }

  std::size_t Entries() const {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }

  fs::path dir_;
};

TEST_F(Render, PngIsTwiceThePictureWithItsColours) {
  const std::string svg = Plot({}).out;
  const double width = Attribute(svg, "width");
  const double height = Attribute(svg, "height");
  const std::size_t sun = svg.find("<circle");
  const double cx = Attribute(svg, "cx", sun);
  const double cy = Attribute(svg, "cy", sun);
  const double r = Attribute(svg, "r", sun);
  ASSERT_GT(r, 0);

  const fs::path file = dir_ / "transit.PNG";  // the extension in any case
  const SkyRun run = Plot({"-o", file.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&png, file.c_str()));
  png.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(png));
  ASSERT_TRUE(png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr));
  EXPECT_EQ(png.width, static_cast<unsigned>(2 * width));
  EXPECT_EQ(png.height, static_cast<unsigned>(2 * height));
  const auto at = [&](double x, double y) {
    const std::size_t i =
        (static_cast<std::size_t>(2 * y) * png.width + static_cast<std::size_t>(2 * x)) * 3;
    return std::vector<int>{rgb[i], rgb[i + 1], rgb[i + 2]};
  };
  // The Sun's disc is #fdf3c4 south-west of its centre, where no path or
  // axis runs; the corner is the white background; the limb at the bottom is black.
  EXPECT_EQ(at(cx + r / 2, cy + r / 2), (std::vector<int>{0xfd, 0xf3, 0xc4}));
  EXPECT_EQ(at(2, 2), (std::vector<int>{255, 255, 255}));
  const std::vector<int> limb = at(cx, cy + r);
  EXPECT_LT(limb[0] + limb[1] + limb[2], 200);
}

TEST_F(Render, PdfIsOnePageOfThePicturesSize) {
  const std::string svg = Plot({}).out;
  const double width = Attribute(svg, "width");
  const double height = Attribute(svg, "height");
  const fs::path file = dir_ / "transit.pdf";
  const SkyRun run = Plot({"-o", file.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string pdf = FileText(file);
  ASSERT_EQ(pdf.rfind("%PDF-", 0), 0U);
  std::size_t pages = 0;
  for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos;
       at = pdf.find("/Type /Page", at + 1)) {
    pages += pdf.compare(at, 12, "/Type /Pages") != 0;
  }
  EXPECT_EQ(pages, 1U);
  // 96 px to the inch: a point is 4/3 px.
  const std::string box = "/MediaBox [ 0 0 " + std::to_string(static_cast<int>(width * 0.75)) +
                          " " + std::to_string(static_cast<int>(height * 0.75)) + " ]";
  EXPECT_NE(pdf.find(box), std::string::npos) << box;
}

TEST_F(Render, FormatOptionWinsAndStandardOutputTakesTheBytes) {
  const SkyRun png = Plot({"--format", "png"});
  ASSERT_EQ(png.status, 0) << png.err;
  EXPECT_EQ(png.out.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  const fs::path file = dir_ / "picture.svg";
  const SkyRun pdf = Plot({"--format", "pdf", "-o", file.string()});
  ASSERT_EQ(pdf.status, 0) << pdf.err;
  EXPECT_EQ(FileText(file).rfind("%PDF-", 0), 0U);
}

TEST_F(Render, FailuresAreOneLineAndLeaveNoFile) {
  // PDF, which is quicker to draw than PNG.
  fs::create_directories(dir_ / "taken.pdf");  // a directory cannot be renamed over
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* start;
  };
  const Case cases[] = {
      {{"-o", (dir_ / "missing" / "x.pdf").string()}, 1, "quorvel-sky: -o "},
      {{"-o", (dir_ / "taken.pdf").string()}, 1, "quorvel-sky: -o "},
      {{"-o", (dir_ / "x.jpg").string()}, 2, "quorvel-sky: -o "},
      {{"--format", "gif"}, 2, "quorvel-sky: --format: 'gif' is not svg, png or pdf"},
  };
  for (const Case& c : cases) {
    // The renderer writes to the real standard error, which the test sees
    // through GoogleTest's capture.
    ::testing::internal::CaptureStderr();
    const SkyRun run = Plot(c.args);
    const std::string err = run.err + ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(run.status, c.status) << c.args.back();
    EXPECT_EQ(err.rfind(c.start, 0), 0U) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
  EXPECT_EQ(Entries(), 1U);
  EXPECT_TRUE(fs::is_empty(dir_ / "taken.pdf"));

  ::setenv("QUORVEL_SKY_RENDER", (dir_ / "no-renderer").c_str(), 1);
  const SkyRun run = Plot({"-o", (dir_ / "x.png").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot start"), std::string::npos) << run.err;
  EXPECT_EQ(Entries(), 1U);
}

// 10 (review 31): a renderer that ends well without a picture has failed,
// and nothing is written.
TEST_F(Render, RendererExitingWellWithoutAPictureFails) {
  ::setenv("QUORVEL_SKY_RENDER", "/bin/true", 1);
  const SkyRun run = Plot({"-o", (dir_ / "x.png").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quorvel-sky: quorvel-sky-render ended without a picture\n");
  EXPECT_EQ(Entries(), 0U);
}

// 4 (review 31): the renderer is looked for beside quorvel-sky alone, never
// in the working directory, when quorvel-sky's own path is unknown.
TEST(RendererPath, NeverTheWorkingDirectory) {
  struct Case {
    const char* self;
    const char* renderer;
  };
  for (const Case& c : {Case{"/usr/bin/quorvel-sky", "/usr/bin/quorvel-sky-render"},
                        Case{"/quorvel-sky", "/quorvel-sky-render"}, Case{"", ""},
                        Case{"quorvel-sky", ""}, Case{"./quorvel-sky", ""}}) {
    EXPECT_EQ(cli::CompanionBeside(c.self, "quorvel-sky-render"), c.renderer) << c.self;
  }
}

// A companion that writes much on its standard error before its output (a
// library's warnings) is read to the end on both pipes: read one after the
// other, each program would wait on the other for ever.
TEST(Companion, LongErrorsBeforeTheOutputAreReadToo) {
  const cli::CompanionRun run = cli::RunCompanion(
      "/bin/sh", "sh", {"-c", "head -c 300000 /dev/zero | tr '\\0' w >&2; echo picture"},
      std::nullopt, true, "");
  EXPECT_EQ(run.problem, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "picture\n");
  EXPECT_EQ(run.err, std::string(300000, 'w'));
}

}  // namespace
}  // namespace quorvel::sky
