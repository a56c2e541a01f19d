// quorvel-sky-render: one of quorvel-sky's pictures, SVG on standard input,
// written as PNG or PDF, through librsvg and cairo. A program of its own so
// that quorvel-sky, which starts it only for those two formats, does not load
// these libraries for every other command.
//
//   quorvel-sky-render png|pdf OUTPUT [SCALE]
//
// OUTPUT is a file, written whole or not at all, or - for standard output.
// SCALE (PNG only, default 2) multiplies the picture's size in pixels: a
// figure 900 px wide becomes 1800, sharp on a projected slide. The PDF page is
// the picture's size at 96 px to the inch (900 px: 675 pt), as vectors.
// Status 0 when written, 1 when the picture cannot be read or the file not
// written, 2 for wrong arguments; one line on standard error says why.
#include <cairo-pdf.h>
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "io/write_file.hpp"

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer (the tests' sanitizer build): fontconfig keeps its
// caches for the life of the process, which LeakSanitizer reports at exit;
// they are the library's, not ours, so only its allocations are let off.
extern "C" const char* __lsan_default_suppressions();   // NOLINT(bugprone-reserved-identifier)
extern "C" const char* __lsan_default_suppressions() {  // NOLINT(bugprone-reserved-identifier)
  return "leak:libfontconfig.so\n";
}
// And nothing said of it on standard error, which quorvel-sky passes on.
extern "C" const char* __lsan_default_options();   // NOLINT(bugprone-reserved-identifier)
extern "C" const char* __lsan_default_options() {  // NOLINT(bugprone-reserved-identifier)
  return "print_suppressions=0";
}
#endif

namespace {

constexpr int BadArguments = 2;
constexpr int Failed = 1;
constexpr double PointsPerPixel = 72.0 / 96.0;

int Say(int status, const std::string& message) {
  std::cerr << "quorvel-sky-render: " << message << "\n";
  return status;
}

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 3 || argc > 4)
    return Say(BadArguments, "usage: quorvel-sky-render png|pdf OUTPUT [SCALE]");
  const std::string_view format = argv[1];
  const std::string output = argv[2];
  if (format != "png" && format != "pdf") {
    return Say(BadArguments, "format '" + std::string(format) + "' is neither png nor pdf");
  }
  double scale = 2;
  if (argc == 4) {
    char* end = nullptr;
    scale = std::strtod(argv[3], &end);
    if (end == argv[3] || *end != '\0' || !(scale >= 0.1 && scale <= 10)) {
      return Say(BadArguments, "scale '" + std::string(argv[3]) + "' is not from 0.1 to 10");
    }
  }

  const std::string text{std::istreambuf_iterator<char>(std::cin),
                         std::istreambuf_iterator<char>()};
  GError* error = nullptr;
  RsvgHandle* svg =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), &error);
  if (svg == nullptr) {
    const std::string why = error != nullptr ? error->message : "unreadable";
    if (error != nullptr) g_error_free(error);
    return Say(Failed, "the picture is not SVG: " + why);
  }
  rsvg_handle_set_dpi(svg, 96);
  double width = 0;
  double height = 0;
  if (rsvg_handle_get_intrinsic_size_in_pixels(svg, &width, &height) == 0 || !(width >= 1) ||
      !(height >= 1) || width > 20000 || height > 20000) {
    g_object_unref(svg);
    return Say(Failed, "the picture has no size in pixels (width and height of 1 to 20000)");
  }

  std::string bytes;
  std::string problem;
  bool drawn = false;
  if (format == "png") {
    const int w = static_cast<int>(std::ceil(width * scale));
    const int h = static_cast<int>(std::ceil(height * scale));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    const RsvgRectangle viewport{0, 0, width, height};
    drawn = rsvg_handle_render_document(svg, cr, &viewport, &error) != 0;
    if (!drawn && error != nullptr) problem = error->message;
    cairo_destroy(cr);
    drawn =
        drawn && cairo_surface_write_to_png_stream(surface, Append, &bytes) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
  } else {
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
        Append, &bytes, width * PointsPerPixel, height * PointsPerPixel);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "quorvel-sky");
    // Pixels to points, so that the page is the picture's size.
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, PointsPerPixel, PointsPerPixel);
    const RsvgRectangle viewport{0, 0, width, height};
    drawn = rsvg_handle_render_document(svg, cr, &viewport, &error) != 0;
    if (!drawn && error != nullptr) problem = error->message;
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    drawn = drawn && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
  }
  if (error != nullptr) g_error_free(error);
  g_object_unref(svg);
  if (!drawn)
    return Say(Failed, "cannot draw the picture" + (problem.empty() ? "" : ": " + problem));

  if (output == "-") {
    std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::cout.flush();
    if (!std::cout) return Say(Failed, "cannot write standard output");
    return 0;
  }
  const std::string failure = quorvel::sky::cli::WriteWholeFile(output, bytes);
  if (!failure.empty()) return Say(Failed, "cannot write " + output + ": " + failure);
  return 0;
}
