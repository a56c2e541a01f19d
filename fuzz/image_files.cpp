// The image readers of quorvel-sky-measure (cfitsio, libvips, libexif) and
// the measuring behind them, on any bytes: the first byte picks the name's
// extension (.fits, .jpg, .png, .tif), the rest is the file. No undefined
// behaviour or crash (the sanitizers watch); every failure says why; pixels
// read are as many as the header (or the window) said.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "measure/read_image.hpp"
#include "sky/photo/measure.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = [] {
    std::string problem;
    return quorvel::measure::StartImageLibrary(problem);
  }();
  if (!started || size < 1) return 0;
  static const char* const Extensions[] = {".fits", ".jpg", ".png", ".tif"};
  const std::string path =
      "/tmp/quorvel-fuzz-image-" + std::to_string(::getpid()) + Extensions[data[0] % 4];
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  const quorvel::measure::ImageHeader header = quorvel::measure::ReadHeader(path);
  if (!header.ok) {
    if (header.problem.empty()) std::abort();
  } else if (static_cast<long>(header.width) * header.height <= 1'000'000) {
    // Small images only: the fuzzer's time goes to the readers, not to the
    // decoding of large pictures.
    std::string problem;
    const quorvel::sky::photo::GreyImage image =
        quorvel::measure::ReadPixels(path, header, problem);
    if (image.value.empty()) {
      if (problem.empty()) std::abort();
    } else {
      if (image.value.size() !=
          static_cast<std::size_t>(header.width) * static_cast<std::size_t>(header.height)) {
        std::abort();
      }
      const quorvel::sky::photo::Measurement m = quorvel::sky::photo::MeasureImage(image, 0.0305);
      if (!m.ok && m.problem.empty()) std::abort();
    }
    // A JPEG decoded shrunk, and a window of it, as a large one is measured.
    if (quorvel::measure::ShrinksOnLoad(path)) {
      problem.clear();
      const quorvel::sky::photo::GreyImage shrunk =
          quorvel::measure::ReadPixels(path, header, problem, {}, 2);
      if (shrunk.value.empty() && problem.empty()) std::abort();
      problem.clear();
      const quorvel::measure::Window window{header.width / 4, header.height / 4,
                                            std::max(1, header.width / 2),
                                            std::max(1, header.height / 2)};
      const quorvel::sky::photo::GreyImage part =
          quorvel::measure::ReadPixels(path, header, problem, window);
      if (part.value.empty() ? problem.empty()
                             : part.value.size() != static_cast<std::size_t>(window.width) *
                                                        static_cast<std::size_t>(window.height)) {
        std::abort();
      }
    }
  }
  ::unlink(path.c_str());
  return 0;
}
