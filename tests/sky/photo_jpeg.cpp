/*
 * Turns a grey image into 8-bit samples and has libvips compress them in memory, starting libvips
 * on the first call and returning an empty string when a step fails.
 */
#include "photo_jpeg.hpp"

#include <vips/vips.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace quorvel::sky::photo::testing {

std::string JpegBytes(const GreyImage& image, int quality) {
  static const bool started = VIPS_INIT("quorvel-tests") == 0;
  if (!started) return {};
  std::vector<unsigned char> bytes(image.value.size());
  std::transform(image.value.begin(), image.value.end(), bytes.begin(), [](float v) {
    return static_cast<unsigned char>(std::clamp(std::lround(v), 0L, 255L));
  });
  // libvips reads the samples in place without a copy, so bytes must outlive the image.
  VipsImage* in = vips_image_new_from_memory(bytes.data(), bytes.size(), image.width, image.height,
                                             1, VIPS_FORMAT_UCHAR);
  if (in == nullptr) return {};
  void* buffer = nullptr;
  std::size_t length = 0;
  const int failed = vips_jpegsave_buffer(in, &buffer, &length, "Q", quality, nullptr);
  g_object_unref(in);
  std::string jpeg;
  if (failed == 0) jpeg.assign(static_cast<const char*>(buffer), length);
  // The saved buffer is the caller's to free, and g_free accepts null after a failed save.
  g_free(buffer);
  return jpeg;
}

}  // namespace quorvel::sky::photo::testing
