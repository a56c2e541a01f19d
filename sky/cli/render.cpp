#include "sky/cli/render.hpp"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "sky/cli/companion.hpp"

namespace quorvel::sky::cli {

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return lower;
}

}  // namespace

std::optional<PictureFormat> FormatOfName(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) {
    return std::nullopt;
  }
  return FormatNamed(Lower(path.substr(dot + 1)));
}

std::optional<PictureFormat> FormatNamed(std::string_view name) {
  if (name == "svg") return PictureFormat::Svg;
  if (name == "png") return PictureFormat::Png;
  if (name == "pdf") return PictureFormat::Pdf;
  return std::nullopt;
}

std::string RendererPath() {
  if (const char* path = std::getenv("QUORVEL_SKY_RENDER"); path != nullptr && *path != '\0') {
    return path;
  }
  return CompanionPath("quorvel-sky-render");
}

RenderResult RenderPicture(std::string_view svg, PictureFormat format, std::string& picture) {
  RenderResult result;
  result.status = 1;
  const std::string program = RendererPath();
  if (program.empty()) {
    result.problem =
        "cannot start quorvel-sky-render: quorvel-sky's own folder cannot be known "
        "(/proc/self/exe is unreadable), and the working directory is never searched; "
        "QUORVEL_SKY_RENDER names the renderer";
    return result;
  }
  // Always to standard output, which quorvel-sky alone moves into place: a
  // renderer outliving quorvel-sky (ended by a signal) has nothing to write
  // but a pipe whose reader has gone. It reports its own failures on
  // standard error, and reads all of its input before it writes.
  CompanionRun run = RunCompanion(
      program, "quorvel-sky-render", {format == PictureFormat::Pdf ? "pdf" : "png", "-"}, svg,
      false, " (it is installed beside quorvel-sky; QUORVEL_SKY_RENDER names another)");
  picture = std::move(run.out);
  if (!run.problem.empty()) {
    result.problem = run.problem;
    return result;
  }
  result.status = run.status;
  if (result.status == 0 && picture.empty()) {
    result.status = 1;
    result.problem = "quorvel-sky-render ended without a picture";
  }
  return result;
}

}  // namespace quorvel::sky::cli
