/*
 * Reports measured images in two forms: JSON with the values of each, and a picture for checking
 * the fit by eye. The picture is built as SVG over a shrunken copy of the first image, which the
 * measurer program makes and which is embedded as base64. All the marks are placed in that copy's
 * pixels; the SVG is then written as it is or rendered to PNG, according to the path's ending.
 */
#include "sky/cli/measure_check.hpp"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <numbers>

#include "io/write_file.hpp"
#include "sky/cli/render.hpp"
#include "sky/text/text.hpp"
#include "sky/text/time_text.hpp"

namespace quorvel::sky::cli {

namespace {

constexpr double Degree = std::numbers::pi / 180;
constexpr int PictureWidth = 900;

// Goes through unsigned char because a plain char may be signed: a byte such as 0x89 would
// otherwise extend its sign over the other bytes when they are joined.
unsigned Byte(char c) {
  return static_cast<unsigned>(static_cast<unsigned char>(c));
}

// Each three bytes give four letters of six bits, and a remainder is padded with '='. The single
// byte "M" (77) gives the indices 19 and 16, so "TQ==".
std::string Base64(const std::string& bytes) {
  static constexpr char Letters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  // Rounds up to whole groups of four: 4 bytes need (4 + 2) / 3 * 4 = 8 letters.
  text.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned n = Byte(bytes[i]) << 16U | Byte(bytes[i + 1]) << 8U | Byte(bytes[i + 2]);
    for (const unsigned shift : {18U, 12U, 6U, 0U}) text += Letters[(n >> shift) & 63U];
  }
  if (i < bytes.size()) {
    unsigned n = Byte(bytes[i]) << 16U;
    if (i + 1 < bytes.size()) n |= Byte(bytes[i + 1]) << 8U;
    text += Letters[(n >> 18U) & 63U];
    text += Letters[(n >> 12U) & 63U];
    text += i + 1 < bytes.size() ? Letters[(n >> 6U) & 63U] : '=';
    text += '=';
  }
  return text;
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

}  // namespace

// Angles are held in radians and written in degrees, as the _deg keys say. Keys that don't apply
// are left out rather than written as null, so a reader has to test for them.
std::string MeasureJson(const std::vector<MeasuredImage>& images,
                        const OrientationUsed& orientation, const std::string& site) {
  nlohmann::ordered_json root;
  if (!site.empty()) root["site"] = site;
  nlohmann::ordered_json o;
  o["source"] = orientation.source;
  if (orientation.source != "none") {
    o["north_angle_deg"] = orientation.orientation.northAngle / Degree;
    o["mirrored"] = orientation.orientation.mirrored;
  }
  // Only an orientation fitted to Venus's path has an uncertainty and the residuals of both ways
  // round.
  if (orientation.source == "path") {
    o["sigma_deg"] = orientation.sigma / Degree;
    o["rms"] = orientation.rms;
    o["rms_other_way"] = orientation.otherRms;
  }
  root["orientation"] = o;
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const MeasuredImage& m : images) {
    nlohmann::ordered_json j;
    j["image"] = m.image;
    j["date"] = DateText(m.instant.date);
    j["ut_seconds"] = m.instant.utSeconds;
    j["time_source"] = m.timeSource;
    j["x"] = m.x;
    j["y"] = m.y;
    j["sigma"] = m.sigma;
    j["venus_ratio_expected"] = m.ratio;
    if (m.predicted) {
      j["predicted_x"] = m.predicted->x;
      j["predicted_y"] = m.predicted->y;
    }
    // Added last under their own names; a value named like one of the keys above would replace it.
    for (const auto& [name, value] : m.values) j[name] = value;
    list.push_back(j);
  }
  root["images"] = list;
  return root.dump(2);
}

// Returns an empty string on success, otherwise the message. There must be at least one image, and
// the first must have the values read here by at(), which throws for a missing name.
std::string WriteCheckPicture(const std::string& path, const std::vector<MeasuredImage>& images,
                              const OrientationUsed& orientation) {
  const std::optional<PictureFormat> format = FormatOfName(path);
  if (!format || *format == PictureFormat::Pdf) {
    return "--check " + path + ": the check picture is a .png or .svg file";
  }
  const MeasuredImage& first = images.front();
  const double width = first.values.at("width");
  const double height = first.values.at("height");
  // Shrinks but never enlarges: a width of 3600 is shown at 900 with scale 0.25, one of 640 at 640
  // with scale 1.
  const int shown = static_cast<int>(std::fmin(PictureWidth, width));
  const double scale = shown / width;
  // The first image shrunk, from quorvel-sky-measure.
  char name[] = "/tmp/quorvel-sky-check-XXXXXX.png";
  // The 4 is the length of ".png", which mkstemps leaves in place behind the letters it fills in.
  // The descriptor isn't needed, as the measurer is given the name.
  const int fd = ::mkstemps(name, 4);
  if (fd < 0) return "no room for a temporary file for the check picture";
  ::close(fd);
  char ratio[32];
  std::snprintf(ratio, sizeof ratio, "%.6f", first.ratio);
  const MeasurerRun run = RunMeasurer({"measure", first.image, ratio, name, std::to_string(shown)});
  std::string png;
  {
    std::ifstream file(name, std::ios::binary);
    png.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  ::unlink(name);
  // The temporary file is already gone at this point, so neither this return nor the later ones
  // leave it behind. Without a message from the measurer, the image's name has to do.
  if (run.status != 0 || png.empty()) {
    return "the check picture: " + (run.problem.empty() ? first.image : run.problem);
  }
  const double w = shown;
  // Kept apart from the SVG's full height, which is 40 more for the legend's strip: a height of
  // 2400 at scale 0.25 gives 600 for the image and 640 in all.
  const double h = std::round(height * scale);
  const double sx = first.values.at("sun_x") * scale;
  const double sy = first.values.at("sun_y") * scale;
  const double r = first.values.at("sun_radius") * scale;
  std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" "
      "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" +
      Number(w) + "\" height=\"" + Number(h + 40) + "\" viewBox=\"0 0 " + Number(w) + " " +
      Number(h + 40) + "\">\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#000\"/>\n";
  svg += "<image x=\"0\" y=\"0\" width=\"" + Number(w) + "\" height=\"" + Number(h) +
         "\" xlink:href=\"data:image/png;base64," + Base64(png) + "\"/>\n";
  // The limb: the fitted circle or ellipse.
  if (first.values.at("sun_elliptical") != 0) {
    // The oblateness stretches one half-axis and shortens the other: a radius of 200 with 0.01
    // gives 202 and 198. The turn is about the Sun's centre and in degrees, as SVG expects.
    const double e = first.values.at("sun_oblateness");
    svg += "<ellipse cx=\"" + Number(sx) + "\" cy=\"" + Number(sy) + "\" rx=\"" +
           Number(r * (1 + e)) + "\" ry=\"" + Number(r * (1 - e)) + "\" transform=\"rotate(" +
           Number(first.values.at("sun_axis_angle") / Degree) + " " + Number(sx) + " " +
           Number(sy) + ")\" fill=\"none\" stroke=\"#00e5ff\" stroke-width=\"1.5\"/>\n";
  } else {
    svg += "<circle cx=\"" + Number(sx) + "\" cy=\"" + Number(sy) + "\" r=\"" + Number(r) +
           "\" fill=\"none\" stroke=\"#00e5ff\" stroke-width=\"1.5\"/>\n";
  }
  // The track: every image's Venus, placed on this image's Sun.
  std::string track;
  for (const MeasuredImage& m : images) {
    // The offsets are in solar radii with v upwards, while SVG's y grows downwards, hence the
    // minus. With the centre at 450, 300 and a radius of 400, the offsets 0.5 and 0.25 land at
    // 650, 200.
    const double px = sx + m.values.at("u") * r;
    const double py = sy - m.values.at("v") * r;
    track += Number(px) + "," + Number(py) + " ";
    svg +=
        "<circle cx=\"" + Number(px) + "\" cy=\"" + Number(py) + "\" r=\"2\" fill=\"#ffd000\"/>\n";
  }
  // A line needs two points; a single image has just its dot.
  if (images.size() > 1) {
    svg += "<polyline points=\"" + track +
           "\" fill=\"none\" stroke=\"#ffd000\" stroke-width=\"1\"/>\n";
  }
  // The ring stays clear of the disc by 3 pixels and has a radius of at least 6, so a tiny Venus
  // can still be found: 1.5 gives 6, and 12 gives 15.
  const double vr = std::fmax(3, first.values.at("venus_radius") * scale);
  svg += "<circle cx=\"" + Number(first.values.at("venus_x") * scale) + "\" cy=\"" +
         Number(first.values.at("venus_y") * scale) + "\" r=\"" + Number(vr + 3) +
         "\" fill=\"none\" stroke=\"#ff3030\" stroke-width=\"2\"/>\n";
  // North and east, from the Sun's centre.
  std::string legend;
  if (orientation.source == "none") {
    legend = "orientation: none (image axes, not the sky's)";
  } else {
    // Draws from the Sun's centre along a direction whose y points up. The label sits a little
    // past the tip, for a radius of 400 at 208 against 180; the -6 and +7 roughly centre the
    // letter, which SVG places by its left edge and baseline.
    const auto arrow = [&](photo::SkyPoint d, const char* label, const char* colour) {
      const double ex = sx + 0.45 * r * d.x;
      const double ey = sy - 0.45 * r * d.y;
      svg += std::string("<line x1=\"") + Number(sx) + "\" y1=\"" + Number(sy) + "\" x2=\"" +
             Number(ex) + "\" y2=\"" + Number(ey) + "\" stroke=\"" + colour +
             "\" stroke-width=\"2.5\"/>\n";
      svg += std::string("<text x=\"") + Number(sx + 0.52 * r * d.x - 6) + "\" y=\"" +
             Number(sy - 0.52 * r * d.y + 7) + "\" fill=\"" + colour +
             "\" font-family=\"sans-serif\" font-size=\"20\" font-weight=\"bold\">" + label +
             "</text>\n";
    };
    arrow(photo::NorthInImage(orientation.orientation), "N", "#40ff40");
    arrow(photo::EastInImage(orientation.orientation), "E", "#ff80ff");
    legend = "north " + Number(orientation.orientation.northAngle / Degree) + " deg (" +
             orientation.source + (orientation.orientation.mirrored ? ", mirrored" : "") + ")";
  }
  svg += "<text x=\"8\" y=\"" + Number(h + 26) +
         "\" fill=\"#fff\" font-family=\"sans-serif\" font-size=\"15\">" +
         "limb (cyan), Venus "
         "(red), track of " +
         std::to_string(images.size()) + " image" + (images.size() == 1 ? "" : "s") +
         " (yellow); " + legend + "</text>\n</svg>\n";
  // The SVG holds its image inside itself, so it needs no other file beside it.
  if (*format == PictureFormat::Svg) {
    const std::string failure = WriteWholeFile(path, svg);
    return failure.empty() ? "" : "cannot write " + path + ": " + failure;
  }
  std::string picture;
  // Rendered into memory first, so nothing is written to the path when the rendering fails.
  const RenderResult rendered = RenderPicture(svg, PictureFormat::Png, picture);
  if (!rendered.problem.empty()) return rendered.problem;
  if (rendered.status != 0) return "the check picture " + path + " was not made";
  const std::string failure = WriteWholeFile(path, picture);
  if (!failure.empty()) return "cannot write " + path + ": " + failure;
  return "";
}

}  // namespace quorvel::sky::cli
