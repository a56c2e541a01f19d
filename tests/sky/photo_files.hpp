// Synthetic photographs written as files for the tests of quorvel-sky
// measure: FITS (32-bit floats, written here by the format's rules) and PGM
// (8 or 16 bits), which libvips reads as it reads PNG and JPEG.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sky/photo/image.hpp"

namespace quorvel::sky::photo::testing {

// A FITS header card: 80 characters.
inline std::string Card(const std::string& text) {
  std::string card = text;
  card.resize(80, ' ');
  return card;
}

inline std::string FitsHeader(long width, long height, const std::string& dateObs) {
  char line[81];
  std::string header = Card("SIMPLE  =                    T") +
                       Card("BITPIX  =                  -32") +
                       Card("NAXIS   =                    2");
  std::snprintf(line, sizeof line, "NAXIS1  = %20ld", width);
  header += Card(line);
  std::snprintf(line, sizeof line, "NAXIS2  = %20ld", height);
  header += Card(line);
  if (!dateObs.empty()) header += Card("DATE-OBS= '" + dateObs + "'");
  header += Card("END");
  header.resize((header.size() + 2879) / 2880 * 2880, ' ');
  return header;
}

// The image as FITS: rows from the bottom, big-endian floats.
inline std::string FitsBytes(const GreyImage& image, const std::string& dateObs) {
  std::string bytes = FitsHeader(image.width, image.height, dateObs);
  for (int row = image.height - 1; row >= 0; --row) {
    for (int i = 0; i < image.width; ++i) {
      const float v = image.At(i, row);
      std::uint32_t bits = 0;
      std::memcpy(&bits, &v, sizeof bits);
      for (int shift = 24; shift >= 0; shift -= 8) {
        bytes += static_cast<char>((bits >> static_cast<unsigned>(shift)) & 0xffU);
      }
    }
  }
  bytes.resize((bytes.size() + 2879) / 2880 * 2880, '\0');
  return bytes;
}

// The image as a 16-bit PGM, its values clipped to 0 to 65535.
inline std::string PgmBytes(const GreyImage& image) {
  std::string bytes =
      "P5\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n65535\n";
  for (const float v : image.value) {
    const auto n = static_cast<unsigned>(std::clamp(std::lround(v), 0L, 65535L));
    bytes += static_cast<char>(n >> 8U);
    bytes += static_cast<char>(n & 0xffU);
  }
  return bytes;
}

}  // namespace quorvel::sky::photo::testing
