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
  const sky::photo::GreyImage image = measure::ReadPixels(path, header, problem);
  if (image.value.empty()) return Say(Failed, path + ": " + problem);
  const sky::photo::Measurement m = sky::photo::MeasureImage(image, ratio);
  if (!m.ok) return Say(Failed, path + ": " + m.problem);
  if (argc == 6) {
    const std::string written =
        measure::WritePreview(image, static_cast<int>(width), m.sun.sky, m.sun.disc, argv[4]);
    if (!written.empty())
      return Say(Failed, std::string("cannot write ") + argv[4] + ": " + written);
  }
  Put("width", image.width);
  Put("height", image.height);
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
  Put("u", m.u);
  Put("v", m.v);
  Put("sigma", m.sigma);
  return std::fflush(stdout) == 0 ? 0 : Failed;
}
