// A drawing as plain records, and its SVG text. The records are what the
// figures are made of and what tests look at; SvgText is the only place that
// knows SVG's syntax.
//
// Canvas coordinates are pixels, x to the right, y DOWN, origin at the top
// left corner, as in SVG.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quorvel::sky::svg {

struct Point {
  double x = 0;  // px, to the right
  double y = 0;  // px, down
};

// How a shape is stroked and filled. Colours are SVG colour text ("#1f4e9c",
// "black", "none").
struct Style {
  std::string stroke = "black";
  double width = 1;  // px
  std::string dash;  // SVG dash array ("6 4"), empty for a solid line
  std::string fill = "none";
};

struct Polyline {
  std::vector<Point> points;
  Style style;
};

struct Circle {
  Point centre;
  double radius = 0;  // px
  Style style;
};

struct Rect {
  Point corner;  // top left
  double width = 0;
  double height = 0;
  Style style;
};

enum class Anchor { Start, Middle, End };

// Text in the generic sans-serif family, so that every machine has a font
// for it. `at` is the baseline's anchor point.
struct Text {  // NOLINT(clang-analyzer-optin.performance.Padding): fields in reading order
  Point at;
  std::string text;  // UTF-8
  double size = 12;  // px
  Anchor anchor = Anchor::Start;
  std::string colour = "black";
  bool bold = false;
};

using Shape = std::variant<Polyline, Circle, Rect, Text>;

// A fill of parallel lines, which reads in black and white where greys
// alone would not: a style's fill "url(#ID)" paints with it. The lines are
// laid in the canvas's own frame, so that neighbouring shapes filled alike
// join without a seam.
struct Hatch {
  std::string id;
  double angle = 45;   // degrees, clockwise from vertical
  double spacing = 6;  // px between lines
  double width = 1;    // px
  std::string colour = "black";
};

// A whole picture: shapes are drawn in order, later ones over earlier ones.
struct Scene {
  double width = 0;   // px
  double height = 0;  // px
  std::string title;  // the document's title, for screen readers and tabs
  std::vector<Shape> shapes;
  std::vector<Hatch> hatches;  // the fills "url(#ID)" of its shapes
};

// The text with &, <, >, " and ' replaced by XML's entities, and bytes that
// are no UTF-8 and characters XML 1.0 does not allow by U+FFFD (XmlText).
std::string EscapeXml(std::string_view text);

// The scene as a standalone SVG 1.1 document: width, height and viewBox of
// the scene's size, numbers to two decimals; always well-formed XML.
// `replaced`, when given, is set when a text needed U+FFFD.
std::string SvgText(const Scene& scene, bool* replaced = nullptr);

}  // namespace quorvel::sky::svg
