/*
 * Tells FITS files from others by their first bytes and turns either kind into the same header and
 * the same top-down array of float greys. ReadHeader settles the size limit and the time taken,
 * and its result is then passed to ReadPixels, which picks the cfitsio or libvips path from it.
 * StartImageLibrary has to succeed before the libvips calls. Failures travel as text: cfitsio's
 * through a status number, libvips's through its global error buffer, which VipsProblem empties as
 * it reads. WritePreview goes the other way, from grey floats to a PNG.
 */
#include "measure/read_image.hpp"

#include <fitsio.h>
#include <libexif/exif-data.h>
#include <vips/vips.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace quorvel::measure {

namespace {

// The first line of libvips's error buffer, which is then cleared.
std::string VipsProblem() {
  // Copied before the clear, since the returned pointer is to libvips's own buffer; clearing keeps
  // this message out of the next failure's.
  std::string text = vips_error_buffer();
  vips_error_clear();
  const std::size_t end = text.find('\n');
  if (end != std::string::npos) text.resize(end);
  return text.empty() ? "not an image libvips reads" : text;
}

// A FITS file opens with the keyword SIMPLE padded to eight columns and "=" in the ninth. A file
// shorter than nine bytes gives a smaller gcount and is not FITS.
bool LooksLikeFits(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::array<char, 9> start{};
  file.read(start.data(), start.size());
  return file.gcount() == 9 && std::memcmp(start.data(), "SIMPLE  =", 9) == 0;
}

std::string FitsProblem(int status) {
  std::array<char, FLEN_STATUS> text{};
  fits_get_errstatus(status, text.data());
  return std::string("FITS: ") + text.data();
}

std::string TooLarge(std::int64_t width, std::int64_t height) {
  return "the image is " + std::to_string(width) + " x " + std::to_string(height) +
         " pixels, more than the " + std::to_string(MaxPixels / 1'000'000) + " megapixels measured";
}

// cfitsio calls do nothing once status is non-zero, so each branch tests status == 0 first and the
// last one reports the library's error. Only the branch that finds a usable size sets ok.
ImageHeader FitsHeader(const std::string& path) {
  ImageHeader header;
  header.fits = true;
  fitsfile* file = nullptr;
  int status = 0;
  // The diskfile variant takes the path literally, so brackets in a file name are not parsed as
  // cfitsio's extended syntax.
  if (fits_open_diskfile(&file, path.c_str(), READONLY, &status) != 0) {
    header.problem = FitsProblem(status);
    return header;
  }
  int type = 0;
  int axes = 0;
  std::array<long, 3> size{};
  // At most three sizes are stored, but axes receives the real count, so a four-axis image is
  // still recognised and refused below.
  fits_get_img_param(file, 3, &type, &axes, size.data(), &status);
  if (status == 0 && (axes < 2 || axes > 3)) {
    header.problem = "FITS: the primary image has " + std::to_string(axes) +
                     " axes; a picture has 2 (or 3 for colour planes)";
  } else if (status == 0 && (size[0] < 1 || size[1] < 1)) {
    // Multiplied in 64 bits; exactly MaxPixels still passes. 8944 x 8944 (79,995,136) is accepted,
    // 8945 x 8945 (80,013,025) refused.
    header.problem = "FITS: the image has no pixels";
  } else if (status == 0 && static_cast<std::int64_t>(size[0]) * size[1] > MaxPixels) {
    header.problem = TooLarge(size[0], size[1]);
  } else if (status == 0) {
    header.width = static_cast<int>(size[0]);
    header.height = static_cast<int>(size[1]);
    std::array<char, FLEN_VALUE> value{};
    // A status of its own: a missing DATE-OBS leaves taken and source empty without making the
    // image unreadable.
    int keyStatus = 0;
    if (fits_read_key(file, TSTRING, "DATE-OBS", value.data(), nullptr, &keyStatus) == 0) {
      header.taken = value.data();
      header.source = "DATE-OBS";
    }
    header.ok = true;
  } else {
    header.problem = FitsProblem(status);
  }
  int closeStatus = 0;
  fits_close_file(file, &closeStatus);
  return header;
}

// Leaves the header untouched when there is no EXIF data, no such entry or an empty value. The
// entry belongs to data, so its text is copied out before data is released.
void ExifTime(const std::string& path, ImageHeader& header) {
  ExifData* data = exif_data_new_from_file(path.c_str());
  if (data == nullptr) return;
  ExifEntry* entry = exif_data_get_entry(data, EXIF_TAG_DATE_TIME_ORIGINAL);
  if (entry != nullptr) {
    std::array<char, 64> value{};
    exif_entry_get_value(entry, value.data(), value.size());
    if (value[0] != '\0') {
      header.taken = value.data();
      header.source = "DateTimeOriginal";
    }
  }
  exif_data_unref(data);
}

}  // namespace

bool StartImageLibrary(std::string& problem) {
  if (VIPS_INIT("quorvel-sky-measure") != 0) {
    problem = "cannot start libvips: " + VipsProblem();
    return false;
  }
  // Decoded images are held once, in memory, without libvips's cache.
  vips_cache_set_max(0);
  // libvips's warnings (a damaged JPEG decoded anyway and the like) are not
  // printed: standard error holds the one line that says why an image is
  // refused, and a failure's reason comes from libvips's error buffer.
  g_log_set_handler(
      "VIPS", G_LOG_LEVEL_WARNING, [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {},
      nullptr);
  return true;
}

ImageHeader ReadHeader(const std::string& path) {
  {
    // Opened only to report an unreadable path in plain words; the block closes it before a
    // library opens the file.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
      ImageHeader header;
      header.problem = "cannot be opened";
      return header;
    }
  }
  if (LooksLikeFits(path)) return FitsHeader(path);
  ImageHeader header;
  // libvips reads the header here and leaves the pixels until something asks for them.
  VipsImage* image =
      vips_image_new_from_file(path.c_str(), "fail_on", VIPS_FAIL_ON_TRUNCATED, nullptr);
  if (image == nullptr) {
    header.problem = VipsProblem();
    return header;
  }
  // Held in 64 bits because the product can pass an int's range: 50,000 x 50,000 is 2.5 thousand
  // million.
  const std::int64_t width = vips_image_get_width(image);
  const std::int64_t height = vips_image_get_height(image);
  g_object_unref(image);
  if (width * height > MaxPixels) {
    header.problem = TooLarge(width, height);
    return header;
  }
  header.width = static_cast<int>(width);
  header.height = static_cast<int>(height);
  ExifTime(path, header);
  header.ok = true;
  return header;
}

// The lookup leaves an error behind when no loader fits, so the buffer is cleared lest a later
// failure report it.
bool ShrinksOnLoad(const std::string& path) {
  const char* loader = vips_foreign_find_load(path.c_str());
  vips_error_clear();
  return loader != nullptr && std::strcmp(loader, "VipsForeignLoadJpegFile") == 0;
}

// Expects a header that ReadHeader marked ok. For FITS, window and shrink are not consulted and
// the whole first plane comes back; SunsBox in measure/main.cpp returns an empty window for FITS,
// so the offsets added there stay zero.
sky::photo::GreyImage ReadPixels(const std::string& path, const ImageHeader& header,
                                 std::string& problem, const Window& window, int shrink) {
  sky::photo::GreyImage grey;
  if (header.fits) {
    const auto count =
        static_cast<std::size_t>(header.width) * static_cast<std::size_t>(header.height);
    fitsfile* file = nullptr;
    int status = 0;
    if (fits_open_diskfile(&file, path.c_str(), READONLY, &status) != 0) {
      problem = FitsProblem(status);
      return grey;
    }
    std::vector<float> values(count);
    // A null value of 0 tells cfitsio not to check for undefined pixels.
    float nothing = 0;
    int anyNull = 0;
    // The first plane (of colour planes, the first).
    std::array<long, 3> first{1, 1, 1};
    fits_read_pix(file, TFLOAT, first.data(), static_cast<LONGLONG>(count), &nothing, values.data(),
                  &anyNull, &status);
    int closeStatus = 0;
    fits_close_file(file, &closeStatus);
    if (status != 0) {
      problem = FitsProblem(status);
      return grey;
    }
    // FITS counts rows from the bottom.
    grey.width = header.width;
    grey.height = header.height;
    grey.value.resize(count);
    const auto w = static_cast<std::size_t>(header.width);
    // Rows are reversed so that row 0 is the top: with a height of 3, file rows 0, 1, 2 land in
    // rows 2, 1, 0.
    for (std::size_t row = 0; row < static_cast<std::size_t>(header.height); ++row) {
      std::copy_n(
          values.begin() + static_cast<std::ptrdiff_t>(row * w), w,
          grey.value.begin() +
              static_cast<std::ptrdiff_t>((static_cast<std::size_t>(header.height) - 1 - row) * w));
    }
    return grey;
  }
  VipsImage* loaded = nullptr;
  // libvips cannot shrink an image to less than a pixel across: it fails its
  // own assertion and aborts (a JPEG 1 pixel high, shrunk twice).
  if (shrink > std::min(header.width, header.height)) {
    problem = "the image is smaller than " + std::to_string(shrink) + " pixels across";
    return grey;
  }
  // The shrink option belongs to the JPEG loader, so a shrink above 1 is for files that
  // ShrinksOnLoad accepts.
  if (shrink > 1) {
    vips_jpegload(path.c_str(), &loaded, "shrink", shrink, "fail_on", VIPS_FAIL_ON_TRUNCATED,
                  "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
  } else {
    loaded = vips_image_new_from_file(path.c_str(), "fail_on", VIPS_FAIL_ON_TRUNCATED, "access",
                                      VIPS_ACCESS_SEQUENTIAL, nullptr);
  }
  if (loaded == nullptr) {
    problem = VipsProblem();
    return grey;
  }
  // The window cut before anything else: a sequential decoding stops at its
  // last row, and nothing outside it is converted or held.
  VipsImage* image = loaded;
  if (window.width > 0) {
    image = nullptr;
    // The window must lie inside the image or the crop fails; SunsBox clamps its box for this.
    const bool cut = vips_crop(loaded, &image, window.left, window.top, window.width, window.height,
                               nullptr) == 0;
    // The crop holds its own reference to its input, so this one is dropped whether or not the cut
    // succeeded.
    g_object_unref(loaded);
    if (!cut) {
      problem = VipsProblem();
      return grey;
    }
  }
  // Taken from the image, not the header, since a crop or shrink has changed the size.
  const int width = vips_image_get_width(image);
  const int height = vips_image_get_height(image);
  const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  VipsImage* flat = nullptr;
  VipsImage* mono = nullptr;
  VipsImage* real = nullptr;
  // Alpha dropped; colour (R, G, B as the file holds them) to its luma in
  // one pass of floats, grey to floats.
  int failed = vips_image_hasalpha(image) != 0
                   ? vips_extract_band(image, &flat, 0, "n", image->Bands - 1, nullptr)
                   : vips_copy(image, &flat, nullptr);
  if (failed == 0) {
    // Despite its name, mono has three bands for colour and one otherwise: RGBA becomes 3, grey
    // with alpha becomes 1.
    failed = flat->Bands >= 3 ? vips_extract_band(flat, &mono, 0, "n", 3, nullptr)
                              : vips_extract_band(flat, &mono, 0, nullptr);
  }
  // 8 and 16 bits a sample (JPEG, most PNG and TIFF) are turned into the
  // floats here, in one pass; other formats through libvips's cast.
  const VipsBandFormat format = failed == 0 ? vips_image_get_format(mono) : VIPS_FORMAT_NOTSET;
  const bool native = format == VIPS_FORMAT_UCHAR || format == VIPS_FORMAT_USHORT;
  if (failed == 0 && !native) failed = vips_cast(mono, &real, VIPS_FORMAT_FLOAT, nullptr);
  std::size_t bytes = 0;
  void* memory = nullptr;
  const int bands = failed == 0 ? mono->Bands : 1;
  // The steps above only build a pipeline; decoding runs here, so a truncated file can first fail
  // at this call.
  if (failed == 0) memory = vips_image_write_to_memory(native ? mono : real, &bytes);
  for (VipsImage* each : {image, flat, mono, real}) {
    if (each != nullptr) g_object_unref(each);
  }
  const std::size_t sample = native ? (format == VIPS_FORMAT_UCHAR ? 1 : 2) : sizeof(float);
  // The conversions below trust this size: 1000 x 800 RGB at 8 bits must be 2,400,000 bytes.
  if (memory == nullptr || bytes != count * sample * static_cast<std::size_t>(bands)) {
    problem = VipsProblem();
    g_free(memory);
    return grey;
  }
  grey.width = width;
  grey.height = height;
  grey.value.resize(count);
  const auto convert = [&](const auto* in) {
    if (bands == 3) {
      // The luma of R, G and B as the file holds them.
      for (std::size_t i = 0; i < count; ++i) {
        // The weights add up to 1, so the file's own scale is kept: white at 255 stays 255, pure
        // red becomes about 54.2.
        grey.value[i] = 0.2126F * static_cast<float>(in[3 * i]) +
                        0.7152F * static_cast<float>(in[3 * i + 1]) +
                        0.0722F * static_cast<float>(in[3 * i + 2]);
      }
    } else {
      for (std::size_t i = 0; i < count; ++i) grey.value[i] = static_cast<float>(in[i]);
    }
  };
  if (format == VIPS_FORMAT_UCHAR) {
    convert(static_cast<const unsigned char*>(memory));
  } else if (format == VIPS_FORMAT_USHORT) {
    convert(static_cast<const unsigned short*>(memory));
  } else if (bands == 3) {
    convert(static_cast<const float*>(memory));
  } else {
    std::memcpy(grey.value.data(), memory, bytes);
  }
  g_free(memory);
  return grey;
}

// libvips uses the image's floats in place without copying them, so they must outlive the
// pipeline, which is released before returning.
std::string WritePreview(const sky::photo::GreyImage& image, int width, double low, double high,
                         const std::string& path) {
  VipsImage* in = vips_image_new_from_memory(image.value.data(), image.value.size() * sizeof(float),
                                             image.width, image.height, 1, VIPS_FORMAT_FLOAT);
  if (in == nullptr) return VipsProblem();
  VipsImage* small = nullptr;
  VipsImage* stretched = nullptr;
  VipsImage* bytes = nullptr;
  const double scale = static_cast<double>(width) / image.width;
  // Maps low to 0 and high to 255: with 20 and 220 the gain is 1.275 and the offset -25.5. Values
  // beyond are clipped by the cast to bytes. A gain of 1 avoids dividing by zero when the levels
  // coincide.
  const double gain = high > low ? 255.0 / (high - low) : 1;
  int failed = vips_resize(in, &small, scale, nullptr);
  if (failed == 0) failed = vips_linear1(small, &stretched, gain, -low * gain, nullptr);
  if (failed == 0) failed = vips_cast(stretched, &bytes, VIPS_FORMAT_UCHAR, nullptr);
  if (failed == 0) failed = vips_pngsave(bytes, path.c_str(), nullptr);
  for (VipsImage* each : {in, small, stretched, bytes}) {
    if (each != nullptr) g_object_unref(each);
  }
  return failed == 0 ? "" : VipsProblem();
}

}  // namespace quorvel::measure
