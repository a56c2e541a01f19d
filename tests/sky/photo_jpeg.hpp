// Synthetic photographs encoded as JPEG by libvips, as a camera writes them:
// the tests of quorvel-sky measure need JPEGs large enough for the reading
// of large images (a copy decoded shrunk, then the Sun's box at full size).
// Kept out of the test files so that they do not compile libvips's headers.
#pragma once

#include <string>

#include "sky/photo/image.hpp"

namespace quorvel::sky::photo::testing {

// The image's values rounded and clipped to 0 to 255, as an 8-bit grey JPEG
// of the given quality (1 to 100); empty when libvips cannot write it.
std::string JpegBytes(const GreyImage& image, int quality);

}  // namespace quorvel::sky::photo::testing
