#include "sky/cli/picture_out.hpp"

#include <optional>

#include "io/write_file.hpp"
#include "sky/cli/render.hpp"
#include "sky/cli/subcommand.hpp"

namespace quorvel::sky::cli {

std::string PictureOut(const std::string& output, const std::string& formatText,
                       const std::string& svg) {
  const std::string path = output == "-" ? "" : output;
  std::optional<PictureFormat> format = PictureFormat::Svg;
  if (!formatText.empty()) {
    format = FormatNamed(formatText);
    if (!format) throw Stop{UsageError, "--format: '" + formatText + "' is not svg, png or pdf"};
  } else if (path.find('.', path.rfind('/') + 1) != std::string::npos) {
    format = FormatOfName(path);
    if (!format) {
      throw Stop{UsageError,
                 "-o " + output + ": the extension is not .svg, .png or .pdf (--format chooses)"};
    }
  }
  if (*format == PictureFormat::Svg) {
    if (path.empty()) return svg;
    const std::string problem = WriteWholeFile(output, svg);
    if (!problem.empty()) throw Stop{NoAnswer, "-o " + output + ": cannot write: " + problem};
    return "";
  }
  std::string picture;
  const RenderResult rendered = RenderPicture(svg, *format, path, picture);
  if (!rendered.problem.empty()) throw Stop{NoAnswer, rendered.problem};
  if (rendered.status != 0) throw Silent{rendered.status};
  return picture;
}

}  // namespace quorvel::sky::cli
