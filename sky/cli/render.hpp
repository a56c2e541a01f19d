// Pictures as PNG and PDF: the SVG handed to quorvel-sky-render, the
// project's small program on librsvg and cairo, which quorvel-sky starts only
// when one of these formats is asked for.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::sky::cli {

enum class PictureFormat { Svg, Png, Pdf };

// The format a file name's extension asks for (.svg, .png, .pdf, in any
// case), or nothing for another extension or none.
std::optional<PictureFormat> FormatOfName(std::string_view path);

// The format named by --format (svg, png or pdf), or nothing.
std::optional<PictureFormat> FormatNamed(std::string_view name);

// Where quorvel-sky-render is: $QUORVEL_SKY_RENDER when set, otherwise beside
// the running program (/proc/self/exe's folder), where both are installed;
// empty when that cannot be known, never the working directory.
std::string RendererPath();

struct RenderResult {
  int status = 0;       // the renderer's exit status; 0 when the picture came
  std::string problem;  // why it could not be started or did not finish, when quorvel-sky
                        // says it (the renderer reports its own failures itself)
};

// Runs the renderer on the SVG text in the format (Png or Pdf) and waits for
// it; the picture's bytes are returned in `picture`, for the caller to
// write. A renderer that ends well without a picture has failed.
RenderResult RenderPicture(std::string_view svg, PictureFormat format, std::string& picture);

}  // namespace quorvel::sky::cli
