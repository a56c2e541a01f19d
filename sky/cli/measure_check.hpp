// quorvel-sky measure's results: the images measured, as JSON, and the check
// picture (the first image with what was fitted drawn on it).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sky/cli/measure_images.hpp"
#include "sky/events/disc.hpp"
#include "sky/photo/orientation.hpp"

namespace quorvel::sky::cli {

struct MeasuredImage {
  std::string image;
  TakenAt taken;
  std::string timeSource;  // DATE-OBS, DateTimeOriginal or --time
  Instant instant;
  double ratio = 0;                      // Venus's radius over the Sun's expected
  std::map<std::string, double> values;  // quorvel-sky-measure's NAME=VALUE
  std::optional<Disc> predicted;         // from --site
  double x = 0;                          // east, solar radii
  double y = 0;                          // north
  double sigma = 0;
};

struct OrientationUsed {
  photo::Orientation orientation;
  std::string source;  // given, path or none
  double sigma = 0;    // radians (path)
  double rms = 0;      // solar radii (path)
  double otherRms = 0;
};

std::string MeasureJson(const std::vector<MeasuredImage>& images,
                        const OrientationUsed& orientation, const std::string& site);

// Writes the check picture to `path` (.png through quorvel-sky-render, .svg
// as it is); an empty string when written, else why not.
std::string WriteCheckPicture(const std::string& path, const std::vector<MeasuredImage>& images,
                              const OrientationUsed& orientation);

}  // namespace quorvel::sky::cli
