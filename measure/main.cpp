// quorvel-sky-measure: the image files of quorvel-sky measure. A program of
// its own so that quorvel-sky, which starts it only for that command, does
// not load cfitsio, libvips and libexif for every other one.
//
//   quorvel-sky-measure header IMAGE
//     one line: WIDTH HEIGHT SOURCE TAKEN, SOURCE being DATE-OBS,
//     DateTimeOriginal or - (no time in the file), TAKEN the time as the file
//     writes it (nothing after SOURCE when there is none)
//   quorvel-sky-measure measure IMAGE RATIO [PREVIEW WIDTH]
//     the Sun and Venus measured (sky/photo/measure.hpp) with Venus's
//     expected radius RATIO times the Sun's, one NAME=VALUE a line; with
//     PREVIEW, the image WIDTH pixels across written there as PNG
//
// Status 0 when done, 1 when the image cannot be read or measured, 2 for
// wrong arguments; one line on standard error says why.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "measure/read_image.hpp"
#include "sky/photo/measure.hpp"

namespace {

constexpr int BadArguments = 2;
constexpr int Failed = 1;

int Say(int status, const std::string& message) {
  std::cerr << "quorvel-sky-measure: " << message << "\n";
  return status;
}

bool Number(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end != text && *end == '\0';
}

void Put(const char* name, double value) {
  std::printf("%s=%.17g\n", name, value);
}

// Images from this many pixels are first seen shrunk, when their format
// allows it cheaply.
constexpr double ShrinkFrom = 4e6;

// The box that holds the Sun's disc and the limb's search beyond it, found
// on the image decoded shrunk 2, 4 or 8 times (to no fewer than 500 pixels
// across); the whole image (width 0) when it is small or no JPEG, or when no
// disc is found there: the full image then says why.
quorvel::measure::Window SunsBox(const std::string& path,
                                 const quorvel::measure::ImageHeader& header) {
  using namespace quorvel;
  const double pixels = static_cast<double>(header.width) * header.height;
  if (header.fits || pixels < ShrinkFrom || !measure::ShrinksOnLoad(path)) return {};
  int shrink = 8;
  while (shrink > 2 && std::min(header.width, header.height) / shrink < 500) shrink /= 2;
  std::string problem;
  const sky::photo::GreyImage coarse = measure::ReadPixels(path, header, problem, {}, shrink);
  sky::photo::SunFit sun;
  if (coarse.value.empty() || !sky::photo::FitSun(coarse, sun, problem)) return {};
  // Shrunk pixel i covers full pixels shrink i to shrink (i + 1) - 1.
  const double half = (shrink - 1) / 2.0;
  const double x = sun.x * shrink + half;
  const double y = sun.y * shrink + half;
  const double reach = sun.radius * shrink * (1.08 + 2 * sun.oblateness) + 4.0 * shrink + 32;
  const auto edge = [](double at, int size) {
    return static_cast<int>(std::clamp(std::floor(at), 0.0, static_cast<double>(size)));
  };
  measure::Window box;
  box.left = edge(x - reach, header.width);
  box.top = edge(y - reach, header.height);
  box.width = edge(x + reach + 1, header.width) - box.left;
  box.height = edge(y + reach + 1, header.height) - box.top;
  if (box.width < 16 || box.height < 16) return {};
  return box;
}

}  // namespace

int main(int argc, char* argv[]) {
  using namespace quorvel;
  if (argc < 3) return Say(BadArguments, "usage: quorvel-sky-measure header|measure IMAGE ...");
  const std::string_view mode = argv[1];
  const std::string path = argv[2];
  std::string problem;
  if (!measure::StartImageLibrary(problem)) return Say(Failed, problem);
  const measure::ImageHeader header = measure::ReadHeader(path);
  if (!header.ok) return Say(Failed, path + ": " + header.problem);
  if (mode == "header" && argc == 3) {
    std::printf("%d %d %s %s\n", header.width, header.height,
                header.source.empty() ? "-" : header.source.c_str(), header.taken.c_str());
    return std::fflush(stdout) == 0 ? 0 : Failed;
  }
  double ratio = 0;
  double width = 0;
  if (mode != "measure" || (argc != 4 && argc != 6) || !Number(argv[3], ratio) ||
      !(ratio > 0.001 && ratio < 0.2) ||
      (argc == 6 && (!Number(argv[5], width) || !(width >= 16 && width <= 4000)))) {
    return Say(BadArguments,
               "usage: quorvel-sky-measure header IMAGE | measure IMAGE RATIO [PREVIEW WIDTH]");
  }
  // A large JPEG: the disc found on a copy decoded shrunk, then only the
  // box around it decoded at full size and measured.
  const measure::Window box = argc == 4 ? SunsBox(path, header) : measure::Window{};
  const sky::photo::GreyImage image = measure::ReadPixels(path, header, problem, box);
  if (image.value.empty()) return Say(Failed, path + ": " + problem);
  sky::photo::Measurement m = sky::photo::MeasureImage(image, ratio);
  if (!m.ok) return Say(Failed, path + ": " + m.problem);
  m.sun.x += box.left;
  m.sun.y += box.top;
  m.venus.x += box.left;
  m.venus.y += box.top;
  if (argc == 6) {
    const std::string written =
        measure::WritePreview(image, static_cast<int>(width), m.sun.sky, m.sun.disc, argv[4]);
    if (!written.empty())
      return Say(Failed, std::string("cannot write ") + argv[4] + ": " + written);
  }
  Put("width", header.width);
  Put("height", header.height);
  Put("sun_x", m.sun.x);
  Put("sun_y", m.sun.y);
  Put("sun_radius", m.sun.radius);
  Put("sun_sigma_x", m.sun.sigmaX);
  Put("sun_sigma_y", m.sun.sigmaY);
  Put("sun_sigma_radius", m.sun.sigmaRadius);
  Put("sun_elliptical", m.sun.elliptical ? 1 : 0);
  Put("sun_oblateness", m.sun.oblateness);
  Put("sun_sigma_oblateness", m.sun.sigmaOblateness);
  Put("sun_axis_angle", m.sun.axisAngle);
  Put("sun_points", m.sun.points);
  Put("sun_used", m.sun.used);
  Put("sun_rms", m.sun.rms);
  Put("sky_level", m.sun.sky);
  Put("disc_level", m.sun.disc);
  Put("venus_x", m.venus.x);
  Put("venus_y", m.venus.y);
  Put("venus_radius", m.venus.radius);
  Put("venus_sigma_x", m.venus.sigmaX);
  Put("venus_sigma_y", m.venus.sigmaY);
  Put("venus_sigma_radius", m.venus.sigmaRadius);
  Put("venus_darkness", m.venus.darkness);
  Put("venus_points", m.venus.points);
  Put("venus_used", m.venus.used);
  Put("venus_rms", m.venus.rms);
  Put("venus_on_limb", m.venus.onLimb ? 1 : 0);
  Put("venus_arc_deg", m.venus.arc);
  Put("u", m.u);
  Put("v", m.v);
  Put("sigma", m.sigma);
  return std::fflush(stdout) == 0 ? 0 : Failed;
}
