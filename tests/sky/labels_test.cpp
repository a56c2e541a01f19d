// The transit figure's labels, over all ten transits from 1631 to 2125 and
// pairs of sites that crowd the inset (Berlin and Tehran in 2117), that see
// it with a log, or that never see it at once: no two texts overlap, no text
// lies across a marker, a path, an outline or the Sun's rim (found here by
// sampling every shape's ink, not by the rule that places them); the text
// boxes hold the letters rsvg-convert actually draws; the inset stands where
// both sites see the Sun, and where they never do the figure says so.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "sky/figures/figures.hpp"

namespace sky = quorvel::sky;
namespace figures = quorvel::sky::figures;
namespace svg = quorvel::sky::svg;
namespace fs = std::filesystem;

namespace {

constexpr double Degree = 0.017453292519943295769;

struct Case {
  const char* what;
  sky::CalendarDate date;
  sky::Site site1;
  sky::Site site2;
  std::string name1;
  std::string name2;
  bool measured = false;
};

// The observations of a log along both chords, every 20 minutes.
std::vector<figures::Measured> Measured(const sky::Transit& transit) {
  std::vector<figures::Measured> measured;
  const double first = transit.path1.points.front().seconds;
  for (int step = 0; first + step * 1200.0 < transit.path1.points.back().seconds; ++step) {
    const double t = first + step * 1200.0;
    const std::optional<sky::PathPoint> p1 = sky::PointAt(transit.path1, t);
    const std::optional<sky::PathPoint> p2 = sky::PointAt(transit.path2, t);
    if (p1 && p2) measured.push_back({t, p1->x, p1->y + 0.002, p2->x, p2->y, 0.002});
  }
  return measured;
}

// Points along the ink of every shape but the texts and the guides that
// labels may cross (the disc's axes, the leader to the inset), a point every
// pixel: lines and outlines, the Sun's rim, and filled markers.
// A point under an opaque rectangle drawn later (the inset's white ground, a
// square marker) is hidden (Hidden).
struct Ink {
  svg::Point at;
  std::size_t shape = 0;
};

std::vector<Ink> InkOf(const std::vector<svg::Shape>& shapes) {
  std::vector<Ink> ink;
  const auto segment = [&](svg::Point a, svg::Point b, std::size_t i) {
    const int n = std::max(1, static_cast<int>(std::hypot(b.x - a.x, b.y - a.y)));
    for (int k = 0; k <= n; ++k) {
      const double t = static_cast<double>(k) / n;
      ink.push_back({{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}, i});
    }
  };
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    const svg::Shape& shape = shapes[i];
    if (const auto* line = std::get_if<svg::Polyline>(&shape)) {
      if (line->style.stroke == figures::AxisColour ||
          line->style.stroke == figures::LeaderColour) {
        continue;
      }
      for (std::size_t k = 1; k < line->points.size(); ++k) {
        segment(line->points[k - 1], line->points[k], i);
      }
    } else if (const auto* circle = std::get_if<svg::Circle>(&shape)) {
      // A filled marker: its rim and centre (a text box, wider than any
      // marker, that touches one takes in one or the other).
      if (circle->style.fill != "none" && circle->radius < 15) ink.push_back({circle->centre, i});
      for (const double r : {circle->radius}) {
        const int n = std::max(8, static_cast<int>(2 * M_PI * r));
        for (int k = 0; k < n; ++k) {
          const double a = 2 * M_PI * k / n;
          ink.push_back(
              {{circle->centre.x + r * std::cos(a), circle->centre.y + r * std::sin(a)}, i});
        }
      }
    } else if (const auto* rect = std::get_if<svg::Rect>(&shape)) {
      if (rect->style.stroke == "none") continue;
      const svg::Point c[] = {{rect->corner.x, rect->corner.y},
                              {rect->corner.x + rect->width, rect->corner.y},
                              {rect->corner.x + rect->width, rect->corner.y + rect->height},
                              {rect->corner.x, rect->corner.y + rect->height}};
      for (int k = 0; k < 4; ++k) segment(c[k], c[(k + 1) % 4], i);
    }
  }
  return ink;
}

// Whether the point of ink lies under an opaque rectangle drawn after it.
bool Hidden(const Ink& p, const std::vector<svg::Shape>& shapes) {
  for (std::size_t j = p.shape + 1; j < shapes.size(); ++j) {
    const auto* rect = std::get_if<svg::Rect>(&shapes[j]);
    if (rect != nullptr && rect->style.fill != "none" && p.at.x > rect->corner.x &&
        p.at.x < rect->corner.x + rect->width && p.at.y > rect->corner.y &&
        p.at.y < rect->corner.y + rect->height) {
      return true;
    }
  }
  return false;
}

std::string Described(const svg::Text& t) {
  return "'" + t.text + "' at " + std::to_string(t.at.x) + "," + std::to_string(t.at.y);
}

// Every text within the canvas, no two overlapping, none across ink;
// returns the texts.
std::vector<svg::Text> ExpectClearLabels(const svg::Scene& scene) {
  std::vector<svg::Text> texts;
  for (const svg::Shape& shape : scene.shapes) {
    if (const auto* t = std::get_if<svg::Text>(&shape)) texts.push_back(*t);
  }
  EXPECT_GT(texts.size(), 30U);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const figures::Box a = figures::TextBox(texts[i]);
    EXPECT_TRUE(a.left >= 0 && a.top >= 0 && a.right <= scene.width && a.bottom <= scene.height)
        << Described(texts[i]);
    for (std::size_t j = i + 1; j < texts.size(); ++j) {
      EXPECT_FALSE(figures::Overlap(a, figures::TextBox(texts[j])))
          << Described(texts[i]) << " and " << Described(texts[j]);
    }
  }
  // No text across ink.
  const std::vector<Ink> ink = InkOf(scene.shapes);
  for (const svg::Text& t : texts) {
    const figures::Box b = figures::TextBox(t);
    const auto across = std::find_if(ink.begin(), ink.end(), [&](const Ink& p) {
      return p.at.x > b.left && p.at.x < b.right && p.at.y > b.top && p.at.y < b.bottom &&
             !Hidden(p, scene.shapes);
    });
    EXPECT_EQ(across, ink.end()) << Described(t) << " over shape " << across->shape << " at "
                                 << across->at.x << "," << across->at.y;
  }
  return texts;
}

// Over the ten transits: the two sites' figure, and each site's own.
TEST(PlotLabels, NoTwoTextsOverlapAndTheInsetSeesTheSunAtBoth) {
  const Case cases[] = {
      {"1631, Paris never sees it",
       {1631, 12, 7},
       {-12.05 * Degree, -77.05 * Degree, 100},
       {48.86 * Degree, 2.35 * Degree, 35},
       "Lima",
       "Paris"},
      {"1639",
       {1639, 12, 4},
       {53.70 * Degree, -2.80 * Degree, 20},
       {42.36 * Degree, -71.06 * Degree, 10},
       "Much Hoole",
       "Boston"},
      {"1761",
       {1761, 6, 6},
       {58.1981 * Degree, 68.2538 * Degree, 100},
       {-33.9249 * Degree, 18.4241 * Degree, 10},
       "Tobolsk",
       "Cape Town"},
      {"1769",
       {1769, 6, 3},
       {-17.4953 * Degree, -149.495 * Degree, 2},
       {70.3705 * Degree, 31.11 * Degree, 10},
       "Point Venus, Tahiti",
       "Vardø"},
      {"1874",
       {1874, 12, 9},
       {21.3069 * Degree, -157.8583 * Degree, 0},
       {-49.35 * Degree, 70.2 * Degree, 10},
       "Honolulu",
       "Kerguelen, Observatory Bay"},
      {"1882",
       {1882, 12, 6},
       {38.9 * Degree, -77.0 * Degree, 0},
       {-33.9347 * Degree, 18.4777 * Degree, 10},
       "",
       ""},
      {"2004",
       {2004, 6, 8},
       {48.8667 * Degree, 2.3333 * Degree, 0},
       {-33.8667 * Degree, 151.2167 * Degree, 0},
       "Paris",
       "Sydney"},
      {"2012 log",
       {2012, 6, 5},
       {-33.862 * Degree, 151.205 * Degree, 0},
       {61.167 * Degree, -149.983 * Degree, 0},
       "",
       "",
       true},
      {"2012 names",
       {2012, 6, 5},
       {-33.8667 * Degree, 151.2167 * Degree, 0},
       {61.2181 * Degree, -149.9 * Degree, 0},
       "Sydney",
       "Anchorage",
       true},
      {"2012, Rio de Janeiro never sees it",
       {2012, 6, 5},
       {-22.9068 * Degree, -43.1729 * Degree, 0},
       {-33.8667 * Degree, 151.2167 * Degree, 0},
       "Rio de Janeiro",
       "Sydney"},
      {"2117 Berlin and Tehran",
       {2117, 12, 11},
       {52.52 * Degree, 13.405 * Degree, 34},
       {35.6892 * Degree, 51.389 * Degree, 1190},
       "Berlin",
       "Tehran"},
      {"2117 coordinates",
       {2117, 12, 11},
       {52.52 * Degree, 13.405 * Degree, 34},
       {35.6892 * Degree, 51.389 * Degree, 1190},
       "",
       ""},
      {"2125, neither sees it at once",
       {2125, 12, 8},
       {-34.6037 * Degree, -58.3816 * Degree, 25},
       {35.6762 * Degree, 139.6503 * Degree, 40},
       "Buenos Aires",
       "Tokyo"},
  };
  const figures::Layout layout;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<sky::Transit> transit = sky::TransitOn(c.date, c.site1, c.site2);
    ASSERT_TRUE(transit);
    figures::FigureNotes notes;
    notes.site1Name = c.name1;
    notes.site2Name = c.name2;
    if (c.measured) notes.measured = Measured(*transit);
    const svg::Scene scene = figures::TransitFigure(*transit, notes, layout);
    const std::vector<svg::Text> texts = ExpectClearLabels(scene);
    // Each site's own picture, for a class there, by the same rule.
    for (const auto& [site, name] : {std::pair{c.site1, c.name1}, std::pair{c.site2, c.name2}}) {
      SCOPED_TRACE("the picture for one site: " +
                   (name.empty() ? std::string("coordinates") : name));
      const std::optional<sky::Transit> own = sky::TransitOn(c.date, site, site);
      ASSERT_TRUE(own);
      ExpectClearLabels(figures::SiteFigure(*own, {name, std::nullopt, {}}));
    }
    // Where both sites see the Sun at some time of the transit, the inset is
    // at such a time; where they never do, the figure says so instead.
    bool both = false;
    for (const sky::PathPoint& p : transit->path1.points) {
      const std::optional<sky::PathPoint> q = sky::PointAt(transit->path2, p.seconds);
      both = both || (q && p.sunAltitude > 0 && q->sunAltitude > 0);
    }
    const auto shows = [&](const std::string& start) {
      return std::any_of(texts.begin(), texts.end(),
                         [&](const svg::Text& t) { return t.text.rfind(start, 0) == 0; });
    };
    EXPECT_EQ(shows("×"), both || c.measured);
    EXPECT_EQ(shows("No inset: the two sites"), !both && !c.measured);
    // The names label the legend and the inset's paths.
    for (const std::string& name : {c.name1, c.name2}) {
      if (name.empty()) continue;
      int shown = 0;
      for (const svg::Text& t : texts) shown += t.text == name;
      EXPECT_EQ(shown, both || c.measured ? 2 : 1) << name;
    }
    if (both && !c.measured) {
      const figures::InsetView view = figures::InsetFor(*transit, layout);
      EXPECT_GT(sky::PointAt(transit->path1, view.seconds)->sunAltitude, 0);
      EXPECT_GT(sky::PointAt(transit->path2, view.seconds)->sunAltitude, 0);
    }
  }
}

// The inked extent of what rsvg-convert draws for each text lies within the
// box the figure places it by.
TEST(PlotLabels, TextBoxesHoldTheLettersAsDrawn) {
  const std::vector<svg::Text> texts = {
      {{10, 30}, "08:25", 11, svg::Anchor::Middle, "black", false},
      {{10, 60}, "Earth's centre", 12, svg::Anchor::Start, "black", false},
      {{10, 90}, "Cape of Good Hope, Royal Observatory", 12, svg::Anchor::Start, "black", false},
      {{10, 120}, "×20: the chords near 01:45 UT", 13, svg::Anchor::Start, "black", true},
      {{10, 150}, "0.01 solar radius", 11, svg::Anchor::Start, "black", false},
      {{10, 180}, "Venus's centre seen from", 13, svg::Anchor::Start, "black", true},
  };
  svg::Scene scene;
  scene.width = 400;
  scene.height = 200;
  scene.shapes.emplace_back(svg::Rect{{0, 0}, 400, 200, {"none", 0, "", "white"}});
  std::vector<svg::Text> placed;
  for (svg::Text t : texts) {
    if (t.anchor == svg::Anchor::Middle) t.at.x = 60;
    placed.push_back(t);
    scene.shapes.emplace_back(t);
  }
  const fs::path dir = fs::temp_directory_path() / "quorvel-labels-test";
  fs::create_directories(dir);
  std::ofstream(dir / "t.svg") << svg::SvgText(scene);
  const std::string command = std::string(QUORVEL_RSVG_CONVERT) + " '" + (dir / "t.svg").string() +
                              "' -o '" + (dir / "t.png").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&png, (dir / "t.png").c_str()));
  png.format = PNG_FORMAT_GRAY;
  std::vector<unsigned char> grey(PNG_IMAGE_SIZE(png));
  ASSERT_TRUE(png_image_finish_read(&png, nullptr, grey.data(), 0, nullptr));
  fs::remove_all(dir);
  for (const svg::Text& t : placed) {
    const figures::Box box = figures::TextBox(t);
    // Every inked pixel of the text's line (15 px around its baseline).
    int inked = 0;
    for (int y = static_cast<int>(t.at.y) - 14; y <= static_cast<int>(t.at.y) + 5; ++y) {
      for (int x = 0; x < static_cast<int>(png.width); ++x) {
        if (grey[static_cast<std::size_t>(y) * png.width + static_cast<std::size_t>(x)] > 128) {
          continue;
        }
        ++inked;
        EXPECT_TRUE(x + 1 >= box.left && x <= box.right && y + 1 >= box.top && y <= box.bottom)
            << t.text << ": ink at " << x << "," << y;
      }
    }
    EXPECT_GT(inked, 20) << t.text;
  }
}

}  // namespace
