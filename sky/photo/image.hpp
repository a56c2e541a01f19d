// A photograph as the measuring sees it: one grey value a pixel, row by row
// from the top. Colour images arrive as their luminance; the value's scale is
// the file's own (0 to 255, 0 to 65535, or a FITS image's physical units).
#pragma once

#include <cstddef>
#include <vector>

namespace quorvel::sky::photo {

struct GreyImage {
  int width = 0;
  int height = 0;
  std::vector<float> value;  // width * height values, row 0 at the top

  float At(int column, int row) const {
    return value[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                 static_cast<std::size_t>(column)];
  }
};

// The value at a point between pixel centres (pixel (i, j)'s centre is at
// x = i, y = j, y downwards), bilinear; the caller keeps x in [0, width - 1]
// and y in [0, height - 1].
double Sample(const GreyImage& image, double x, double y);

// Whether (x, y) lies at least `margin` pixels inside the frame.
bool Inside(const GreyImage& image, double x, double y, double margin);

}  // namespace quorvel::sky::photo
