/*
 * Settles the format and the destination first, then makes the picture and either returns it or
 * writes it to the file. Faults in the options or the destination are thrown before any rendering
 * is done.
 */
#include "sky/cli/picture_out.hpp"

#include <optional>

#include "io/write_file.hpp"
#include "sky/cli/render.hpp"
#include "sky/cli/subcommand.hpp"

namespace quorvel::sky::cli {

std::string PictureOut(const std::string& output, const std::string& formatText,
                       const svg::Scene& scene) {
  // An empty path stands for standard output from here on.
  const std::string path = output == "-" ? "" : output;
  std::optional<PictureFormat> format = PictureFormat::Svg;
  if (!formatText.empty()) {
    format = FormatNamed(formatText);
    if (!format) throw Stop{UsageError, "--format: '" + formatText + "' is not svg, png or pdf"};
  } else if (path.find('.', path.rfind('/') + 1) != std::string::npos) {
    // The dot is looked for only after the last slash, so a.b/plot has no extension and stays SVG.
    // With no slash, npos + 1 wraps to 0 and the whole name is searched.
    format = FormatOfName(path);
    if (!format) {
      throw Stop{UsageError,
                 "-o " + output + ": the extension is not .svg, .png or .pdf (--format chooses)"};
    }
  }
  // A file that cannot be written is said before the picture is made.
  if (!path.empty()) {
    const std::string refused = RefusedOutput(output);
    if (!refused.empty()) throw Stop{NoAnswer, "-o " + output + ": cannot write: " + refused};
  }
  bool replaced = false;
  const std::string svg = svg::SvgText(scene, &replaced);
  if (replaced) NoteNotUtf8();
  std::string picture;
  if (*format == PictureFormat::Svg) {
    picture = svg;
  } else {
    const RenderResult rendered = RenderPicture(svg, *format, picture);
    if (!rendered.problem.empty()) throw Stop{NoAnswer, rendered.problem};
    if (rendered.status != 0) throw Silent{rendered.status};
  }
  // The only return that carries the picture; after a file is written the result is empty.
  if (path.empty()) return picture;
  const std::string problem = WriteWholeFile(output, picture);
  if (!problem.empty()) throw Stop{NoAnswer, "-o " + output + ": cannot write: " + problem};
  return "";
}

}  // namespace quorvel::sky::cli
