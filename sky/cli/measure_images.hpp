// quorvel-sky measure's images: read and measured by quorvel-sky-measure,
// the project's small program on cfitsio, libvips and libexif, which
// quorvel-sky starts only for this command. Found beside the running program
// (/proc/self/exe's folder), where both are installed; never on PATH or in
// the working directory.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sky/core/time.hpp"

namespace quorvel::sky::cli {

// What one run of it gave: its status, its standard output, and the one line
// it wrote to standard error (without its program's name), or why it could
// not run.
struct MeasurerRun {
  int status = 1;
  std::string out;
  std::string problem;
};
MeasurerRun RunMeasurer(const std::vector<std::string>& arguments);

// The image's header: its size and the time written in it.
struct ImageTime {
  bool ok = false;
  std::string problem;
  int width = 0;
  int height = 0;
  std::string source;  // DATE-OBS, DateTimeOriginal, or empty
  std::string taken;   // as the file has it
};
ImageTime ReadImageTime(const std::string& image);

// The measurement's NAME=VALUE lines as numbers; nothing when a line is not
// one.
std::optional<std::map<std::string, double>> MeasuredValues(const std::string& text);

// A time as a file writes it: FITS DATE-OBS (YYYY-MM-DDThh:mm:ss[.s], or
// with a blank for T) or EXIF (YYYY:MM:DD hh:mm:ss), as a date and seconds.
struct TakenAt {
  CalendarDate date;
  double seconds = 0;
};
std::optional<TakenAt> ParseTaken(const std::string& text);

// --camera-offset: the camera clock minus UT as [+-]hh:mm[:ss[.s]] or as
// seconds ([+-]s[.s]); nothing for other text or beyond a day.
std::optional<double> ParseCameraOffset(const std::string& text);

}  // namespace quorvel::sky::cli
