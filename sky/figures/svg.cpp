/*
 * Writes a scene as one SVG document held in a string: header, title, hatch patterns if there are
 * any, then the shapes in list order, so later ones paint over earlier ones. Writer supplies the
 * markup for each kind of shape and appends to the string that SvgText owns. Coordinates go
 * through Number and free text through XmlText, which keeps both valid inside XML.
 */
#include "sky/figures/svg.hpp"

#include <charconv>
#include <cmath>

#include "sky/text/utf8.hpp"

namespace quorvel::sky::svg {

namespace {

// A coordinate to two decimals (a hundredth of a pixel), without trailing
// zeros; -0 is written 0.
std::string Number(double value) {
  // NaN and infinity have no SVG spelling, so they become 0.
  if (!std::isfinite(value)) return "0";
  char buffer[32];
  // Unlike printf, to_chars ignores the locale, so the decimal sign is always a point.
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  std::string text(buffer, error == std::errc{} ? end : buffer);
  while (!text.empty() && text.back() == '0') text.pop_back();
  // Zeros go first, then a bare point: 12.50 becomes 12.5 and 12.00 becomes 12, while 100.00 keeps
  // its zeros because the point stops the loop.
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text == "-0" ? "0" : text;
}

// Starts with a space so that it can follow directly after a closing quote. An empty dash omits
// the attribute, which leaves the line solid.
std::string StyleAttributes(const Style& style) {
  std::string text = " fill=\"" + EscapeXml(style.fill) + "\" stroke=\"" + EscapeXml(style.stroke) +
                     "\" stroke-width=\"" + Number(style.width) + "\"";
  if (!style.dash.empty()) text += " stroke-dasharray=\"" + EscapeXml(style.dash) + "\"";
  return text;
}

// The visitor for std::visit: a new kind of shape needs an overload here or the code will not
// compile.
struct Writer {
  std::string& out;
  bool* replaced;

  void operator()(const Polyline& line) const {
    // Fewer than two points make no line, so nothing is written.
    if (line.points.size() < 2) return;
    out += "<polyline points=\"";
    for (std::size_t i = 0; i < line.points.size(); ++i) {
      if (i > 0) out += ' ';
      out += Number(line.points[i].x) + "," + Number(line.points[i].y);
    }
    out += "\"" + StyleAttributes(line.style) + " stroke-linejoin=\"round\"/>\n";
  }

  void operator()(const Circle& circle) const {
    out += "<circle cx=\"" + Number(circle.centre.x) + "\" cy=\"" + Number(circle.centre.y) +
           "\" r=\"" + Number(circle.radius) + "\"" + StyleAttributes(circle.style) + "/>\n";
  }

  void operator()(const Rect& rect) const {
    out += "<rect x=\"" + Number(rect.corner.x) + "\" y=\"" + Number(rect.corner.y) +
           "\" width=\"" + Number(rect.width) + "\" height=\"" + Number(rect.height) + "\"" +
           StyleAttributes(rect.style) + "/>\n";
  }

  void operator()(const Text& text) const {
    // Indexed by the enumerator's value, so the order must match svg::Anchor.
    static constexpr const char* Anchors[] = {"start", "middle", "end"};
    out += "<text x=\"" + Number(text.at.x) + "\" y=\"" + Number(text.at.y) + "\" font-size=\"" +
           Number(text.size) + "\" text-anchor=\"" + Anchors[static_cast<int>(text.anchor)] +
           "\" fill=\"" + EscapeXml(text.colour) + "\"";
    if (text.bold) out += " font-weight=\"bold\"";
    out += ">" + XmlText(text.text, replaced) + "</text>\n";
  }
};

}  // namespace

std::string EscapeXml(std::string_view text) {
  return XmlText(text);
}

// The replaced pointer is only passed on, for the title and text shapes; styles and hatches are
// escaped without it.
std::string SvgText(const Scene& scene, bool* replaced) {
  const std::string w = Number(scene.width);
  const std::string h = Number(scene.height);
  // The viewBox repeats the size, so one scene unit is one pixel.
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
      w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h +
      "\" font-family=\"sans-serif\">\n"
      "<title>" +
      XmlText(scene.title, replaced) + "</title>\n";
  if (!scene.hatches.empty()) {
    out += "<defs>\n";
    for (const Hatch& hatch : scene.hatches) {
      const std::string step = Number(hatch.spacing);
      // The stroke runs down the middle of a square tile, away from the edges that would cut it,
      // and the rotation then slants the whole pattern. A spacing of 8 puts it at x 4, from y 0 to
      // 8.
      const std::string middle = Number(hatch.spacing / 2);
      for (const std::string& piece :
           {std::string("<pattern id=\""), XmlText(hatch.id),
            std::string("\" patternUnits=\"userSpaceOnUse\" width=\""), step,
            std::string("\" height=\""), step, std::string("\" patternTransform=\"rotate("),
            Number(hatch.angle), std::string(")\"><line x1=\""), middle,
            std::string("\" y1=\"0\" x2=\""), middle, std::string("\" y2=\""), step,
            std::string("\" stroke=\""), XmlText(hatch.colour), std::string("\" stroke-width=\""),
            Number(hatch.width), std::string("\"/></pattern>\n")}) {
        out += piece;
      }
    }
    out += "</defs>\n";
  }
  const Writer writer{out, replaced};
  for (const Shape& shape : scene.shapes) std::visit(writer, shape);
  out += "</svg>\n";
  return out;
}

}  // namespace quorvel::sky::svg
