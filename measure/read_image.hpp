// Photographs read from files for quorvel-sky-measure: FITS through cfitsio,
// JPEG, PNG and TIFF (and whatever else libvips reads) through libvips, the
// time the picture was taken from FITS DATE-OBS or EXIF DateTimeOriginal
// (libexif). Every failure is one line of text, never a crash.
#pragma once

#include <cstdint>
#include <string>

#include "sky/photo/image.hpp"

namespace quorvel::measure {

// Images above this many pixels are refused from their header alone, before
// any decoding: memory stays bounded by what is read.
inline constexpr std::int64_t MaxPixels = 80'000'000;

struct ImageHeader {
  bool ok = false;
  std::string problem;  // when not ok
  int width = 0;
  int height = 0;
  std::string taken;   // as the file has it: "2012-06-06T01:23:45" or "2012:06:06 01:23:45"
  std::string source;  // "DATE-OBS", "DateTimeOriginal" or empty when the file holds no time
  bool fits = false;
};

// The header: dimensions and time, without decoding the pixels.
ImageHeader ReadHeader(const std::string& path);

// A rectangle of the image, in its pixels; the whole image when `width` is 0.
struct Window {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// The pixels as one grey value each (colour as its luminance), of `window`
// only, or of the whole image shrunk `shrink` times on load (a JPEG's, 2, 4
// or 8, decoded from its coarser frequencies: pixel i of the result covers
// the image's pixels shrink * i to shrink * (i + 1) - 1; refused for an
// image less than `shrink` pixels across); `problem` says why not when the
// result is empty.
sky::photo::GreyImage ReadPixels(const std::string& path, const ImageHeader& header,
                                 std::string& problem, const Window& window = {}, int shrink = 1);

// Whether the file is a JPEG, which libvips decodes shrunk on load at a
// fraction of the full decoding's cost.
bool ShrinksOnLoad(const std::string& path);

// The grey image shrunk to `width` pixels across, its values from `low` to
// `high` stretched to black to white, as a PNG file; an empty string when
// written, else why not.
std::string WritePreview(const sky::photo::GreyImage& image, int width, double low, double high,
                         const std::string& path);

// Starts libvips once (false, with why, when it cannot).
bool StartImageLibrary(std::string& problem);

}  // namespace quorvel::measure
