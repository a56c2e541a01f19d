#include "sky/photo/measure.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "sky/core/statistics.hpp"
#include "sky/photo/least_squares.hpp"

namespace quorvel::sky::photo {

namespace {

constexpr double Pi = std::numbers::pi;
constexpr int SmallestImage = 16;   // pixels a side
constexpr double SmallestSun = 8;   // pixels of radius
constexpr double ClipSigmas = 3.0;  // points beyond this many robust sigmas are set aside
constexpr int FitRounds = 8;
// A sharp edge's position read between pixels carries the pixel grid's own
// error, the same all round a small disc: up to 0.04 pixels on Venus's
// centre (tests/sky/photo_test.cpp), unless seeing blurs the edge. Added to
// its sigma, in quadrature, as one standard deviation of that.
constexpr double GridBias = 0.03;
// The steepest fall of a limb-darkened disc's edge lies a little inside the
// edge itself, the more so the more the image is blurred: 0.1 pixels on a
// sharp image (tests/sky/photo_test.cpp), 0.15 to 0.35 with 1 to 3 pixels
// of seeing (bench/measure.sh, where Venus on the limb shows it in full).
// The radius's sigma holds it, in quadrature.
constexpr double LimbBias = 0.21;
// Venus on the limb is measured when at least this much of its edge (in
// degrees) is seen on the disc.
constexpr double MinimumArc = 100;

struct Point {
  double x = 0;
  double y = 0;
};

double Quantile(std::vector<double>& values, double q) {
  if (values.empty()) return 0;
  const auto at = static_cast<std::ptrdiff_t>(q * static_cast<double>(values.size() - 1));
  std::nth_element(values.begin(), values.begin() + at, values.end());
  return values[static_cast<std::size_t>(at)];
}

// Otsu's threshold of the values: the one that best splits them in two.
double SplitLevel(const std::vector<double>& values, double low, double high) {
  constexpr int Bins = 256;
  std::array<double, Bins> count{};
  const double width = (high - low) / Bins;
  for (const double v : values) {
    const int bin = std::clamp(static_cast<int>((v - low) / width), 0, Bins - 1);
    count[static_cast<std::size_t>(bin)] += 1;
  }
  double total = 0;
  double sum = 0;
  for (int i = 0; i < Bins; ++i) {
    total += count[static_cast<std::size_t>(i)];
    sum += i * count[static_cast<std::size_t>(i)];
  }
  double below = 0;
  double sumBelow = 0;
  double best = -1;
  int split = Bins / 2;
  for (int i = 0; i < Bins - 1; ++i) {
    below += count[static_cast<std::size_t>(i)];
    sumBelow += i * count[static_cast<std::size_t>(i)];
    const double above = total - below;
    if (below == 0 || above == 0) continue;
    const double m0 = sumBelow / below;
    const double m1 = (sum - sumBelow) / above;
    const double between = below * above * (m0 - m1) * (m0 - m1);
    if (between > best) {
      best = between;
      split = i;
    }
  }
  return low + (split + 1) * width;
}

// A circle through points by the algebraic fit (x^2 + y^2 + D x + E y + F = 0).
bool AlgebraicCircle(const std::vector<Point>& points, Point& centre, double& radius) {
  NormalEquations eq;
  eq.n = 3;
  for (const Point& p : points) AddRow(eq, {p.x, p.y, 1, 0, 0}, -(p.x * p.x + p.y * p.y));
  std::array<double, MaxUnknowns> q{};
  std::array<std::array<double, MaxUnknowns>, MaxUnknowns> inverse{};
  if (points.size() < 3 || !Solve(eq, q, inverse)) return false;
  centre = {-q[0] / 2, -q[1] / 2};
  const double r2 = centre.x * centre.x + centre.y * centre.y - q[2];
  if (!(r2 > 0)) return false;
  radius = std::sqrt(r2);
  return true;
}

// The result of a robust fit of a circle, of a circle with the two terms of
// an ellipse (radius + a cos 2t + b sin 2t), or of a circle of known radius
// (its centre alone), to points.
struct RobustFit {
  bool ok = false;
  std::array<double, MaxUnknowns> p{};      // x, y, radius[, a, b]
  std::array<double, MaxUnknowns> sigma{};  // their sigmas
  int used = 0;
  double rms = 0;
};

enum class Shape { KnownRadius, Circle, Ellipse };

RobustFit FitCircle(const std::vector<Point>& points, Point centre, double radius, Shape shape) {
  RobustFit fit;
  const std::size_t n = shape == Shape::Ellipse ? 5 : shape == Shape::Circle ? 3 : 2;
  std::array<double, MaxUnknowns> p{centre.x, centre.y, radius, 0, 0};
  std::vector<char> keep(points.size(), 1);
  std::vector<double> residual(points.size());
  std::array<std::array<double, MaxUnknowns>, MaxUnknowns> inverse{};
  const auto residuals = [&]() {
    for (std::size_t i = 0; i < points.size(); ++i) {
      const double dx = points[i].x - p[0];
      const double dy = points[i].y - p[1];
      const double t = std::atan2(dy, dx);
      residual[i] = std::hypot(dx, dy) - (p[2] + p[3] * std::cos(2 * t) + p[4] * std::sin(2 * t));
    }
  };
  for (int round = 0; round < FitRounds; ++round) {
    // Gauss-Newton steps on the kept points.
    for (int step = 0; step < 6; ++step) {
      NormalEquations eq;
      eq.n = n;
      for (std::size_t i = 0; i < points.size(); ++i) {
        if (keep[i] == 0) continue;
        const double dx = points[i].x - p[0];
        const double dy = points[i].y - p[1];
        const double d = std::hypot(dx, dy);
        if (!(d > 0)) continue;
        const double c = dx / d;
        const double s = dy / d;
        const double c2 = c * c - s * s;
        const double s2 = 2 * s * c;
        const double r = d - (p[2] + p[3] * c2 + p[4] * s2);
        AddRow(eq, {c, s, 1, c2, s2}, r);
      }
      std::array<double, MaxUnknowns> delta{};
      if (!Solve(eq, delta, inverse)) return fit;
      double largest = 0;
      for (std::size_t k = 0; k < n; ++k) {
        p[k] += delta[k];
        largest = std::fmax(largest, std::fabs(delta[k]));
      }
      if (largest < 1e-6) break;
    }
    residuals();
    std::vector<double> kept;
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (keep[i] != 0) kept.push_back(std::fabs(residual[i]));
    }
    const double spread = 1.4826 * HighMedian(kept);
    const double limit = std::fmax(ClipSigmas * spread, 0.05);
    bool changed = false;
    int used = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const char k = std::fabs(residual[i]) <= limit ? 1 : 0;
      if (k != keep[i]) changed = true;
      keep[i] = k;
      used += k;
    }
    if (used < static_cast<int>(n) + 3) return fit;
    if (!changed) break;
  }
  // The covariance from the scatter of the kept points about the fit.
  NormalEquations eq;
  eq.n = n;
  double squares = 0;
  int used = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (keep[i] == 0) continue;
    const double dx = points[i].x - p[0];
    const double dy = points[i].y - p[1];
    const double d = std::hypot(dx, dy);
    const double c = dx / d;
    const double s = dy / d;
    AddRow(eq, {c, s, 1, c * c - s * s, 2 * s * c}, 0);
    squares += residual[i] * residual[i];
    ++used;
  }
  std::array<double, MaxUnknowns> unused{};
  if (!Solve(eq, unused, inverse)) return fit;
  const double variance = squares / std::max(1, used - static_cast<int>(n));
  for (std::size_t k = 0; k < n; ++k) fit.sigma[k] = std::sqrt(variance * inverse[k][k]);
  fit.p = p;
  fit.used = used;
  fit.rms = std::sqrt(squares / std::max(1, used));
  fit.ok = std::isfinite(p[0]) && std::isfinite(p[1]) && p[2] > 0;
  return fit;
}

// Limb points on a scan of rows and of columns: the first and last of three
// pixels in a row above the level, not at the frame's edge.
std::vector<Point> ScannedEdges(const GreyImage& image, double level) {
  std::vector<Point> points;
  const int rowStep = std::max(1, image.height / 200);
  for (int j = 0; j < image.height; j += rowStep) {
    int first = -1;
    int last = -1;
    int run = 0;
    for (int i = 0; i < image.width; ++i) {
      run = image.At(i, j) > level ? run + 1 : 0;
      if (run == 3) {
        if (first < 0) first = i - 2;
        last = i;
      } else if (run > 3) {
        last = i;
      }
    }
    if (first > 0) points.push_back({first - 0.5, static_cast<double>(j)});
    if (last >= 0 && last < image.width - 1) points.push_back({last + 0.5, static_cast<double>(j)});
  }
  const int columnStep = std::max(1, image.width / 120);
  for (int i = 0; i < image.width; i += columnStep) {
    int first = -1;
    int last = -1;
    int run = 0;
    for (int j = 0; j < image.height; ++j) {
      run = image.At(i, j) > level ? run + 1 : 0;
      if (run == 3) {
        if (first < 0) first = j - 2;
        last = j;
      } else if (run > 3) {
        last = j;
      }
    }
    if (first > 0) points.push_back({static_cast<double>(i), first - 0.5});
    if (last >= 0 && last < image.height - 1)
      points.push_back({static_cast<double>(i), last + 0.5});
  }
  return points;
}

// Where the brightness falls most steeply along a ray from `centre` at
// distances from `from` to `to`: the limb, to a fraction of a pixel, or
// nothing when the ray leaves the frame or finds no edge steeper than
// `least` (value per pixel).
bool LimbOnRay(const GreyImage& image, Point centre, double angle, double from, double to,
               double least, Point& found) {
  constexpr double Step = 0.5;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  const auto count = static_cast<std::size_t>((to - from) / Step) + 1;
  if (!Inside(image, centre.x + c * from, centre.y + s * from, 1) ||
      !Inside(image, centre.x + c * to, centre.y + s * to, 1)) {
    return false;
  }
  std::vector<double> profile(count);
  for (std::size_t k = 0; k < count; ++k) {
    const double r = from + static_cast<double>(k) * Step;
    profile[k] = Sample(image, centre.x + c * r, centre.y + s * r);
  }
  // The fall over one pixel each side.
  std::size_t best = 0;
  double steepest = least;
  std::vector<double> fall(count, 0);
  for (std::size_t k = 2; k + 2 < count; ++k) {
    fall[k] = (profile[k - 2] - profile[k + 2]) / (4 * Step);
    if (fall[k] > steepest) {
      steepest = fall[k];
      best = k;
    }
  }
  if (best < 3 || best + 3 >= count) return false;
  const double a = fall[best - 1];
  const double b = fall[best];
  const double d = fall[best + 1];
  const double curvature = a - 2 * b + d;
  const double offset = curvature < 0 ? std::clamp(0.5 * (a - d) / curvature, -0.5, 0.5) : 0;
  const double r = from + (static_cast<double>(best) + offset) * Step;
  found = {centre.x + c * r, centre.y + s * r};
  return true;
}

}  // namespace

bool FitSun(const GreyImage& image, SunFit& sun, std::string& problem) {
  if (image.width < SmallestImage || image.height < SmallestImage) {
    problem = "the image is too small (" + std::to_string(image.width) + " x " +
              std::to_string(image.height) + " pixels) to hold the Sun's disc";
    return false;
  }
  const std::size_t total = image.value.size();
  // A float is NaN or infinite when its exponent's bits are all ones: tested
  // on the bits, without a branch, which the compiler does many at a time.
  std::uint32_t exponents = 0;
  for (const float v : image.value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    exponents |= static_cast<std::uint32_t>((bits & 0x7f800000U) == 0x7f800000U);
  }
  if (exponents != 0) {
    problem = "the image holds values that are not numbers (NaN or infinity)";
    return false;
  }
  // A sample of the values, at most about a million.
  const std::size_t stride = std::max<std::size_t>(1, total / 1000000);
  std::vector<double> sample;
  sample.reserve(total / stride + 1);
  double low = image.value[0];
  double high = image.value[0];
  for (std::size_t i = 0; i < total; i += stride) {
    sample.push_back(image.value[i]);
    low = std::fmin(low, image.value[i]);
    high = std::fmax(high, image.value[i]);
  }
  if (!(high - low > 1e-6 * std::fmax(1.0, std::fabs(high)))) {
    problem = "the image is uniform (all black, all white or one grey): no Sun on it";
    return false;
  }
  const double level = SplitLevel(sample, low, high);
  std::vector<double> skyValues;
  std::vector<double> discValues;
  for (const double v : sample) (v < level ? skyValues : discValues).push_back(v);
  const double bright = static_cast<double>(discValues.size()) / static_cast<double>(sample.size());
  if (bright < 1e-4 || bright > 0.97) {
    problem = "no Sun's disc found: the image is not a bright disc on a dark sky";
    return false;
  }
  sun.sky = HighMedian(skyValues);
  sun.disc = Quantile(discValues, 0.9);

  std::vector<Point> scanned = ScannedEdges(image, level);
  Point centre;
  double radius = 0;
  if (!AlgebraicCircle(scanned, centre, radius)) {
    problem = "no Sun's disc found: its edge is nowhere a circle";
    return false;
  }
  RobustFit first = FitCircle(scanned, centre, radius, Shape::Circle);
  if (!first.ok || first.p[2] < SmallestSun) {
    problem = "no Sun's disc found: too small or too little of its edge in the frame";
    return false;
  }
  centre = {first.p[0], first.p[1]};
  radius = first.p[2];

  // Rays from the centre across the limb, about two pixels apart on it.
  const int rays = std::clamp(static_cast<int>(Pi * radius), 180, 6000);
  const double window = std::fmax(8, 0.04 * radius) + 3 * first.rms;
  const double least = 0.01 * (sun.disc - sun.sky);
  std::vector<Point> limb;
  limb.reserve(static_cast<std::size_t>(rays));
  for (int k = 0; k < rays; ++k) {
    Point p;
    const double angle = 2 * Pi * k / rays;
    if (LimbOnRay(image, centre, angle, std::fmax(1, radius - window), radius + window, least, p)) {
      limb.push_back(p);
    }
  }
  sun.points = static_cast<int>(limb.size());
  if (limb.size() < 20) {
    problem = "no Sun's disc found: too little of its limb inside the frame";
    return false;
  }
  RobustFit circle = FitCircle(limb, centre, radius, Shape::Circle);
  if (!circle.ok) {
    problem = "the Sun's limb fits no circle";
    return false;
  }
  RobustFit ellipse = FitCircle(limb, {circle.p[0], circle.p[1]}, circle.p[2], Shape::Ellipse);
  const double amplitude = ellipse.ok ? std::hypot(ellipse.p[3], ellipse.p[4]) : 0;
  const double amplitudeSigma = ellipse.ok ? std::hypot(ellipse.sigma[3], ellipse.sigma[4]) : 0;
  const bool squashed = ellipse.ok && amplitude > 5 * amplitudeSigma && amplitude > 0.3;
  const RobustFit& chosen = squashed ? ellipse : circle;
  sun.x = chosen.p[0];
  sun.y = chosen.p[1];
  sun.radius = chosen.p[2];
  sun.sigmaX = chosen.sigma[0];
  sun.sigmaY = chosen.sigma[1];
  sun.sigmaRadius = std::hypot(chosen.sigma[2], LimbBias);
  sun.used = chosen.used;
  sun.rms = chosen.rms;
  sun.elliptical = squashed;
  // The sky's level from what lies well outside the disc; with too little of
  // it in the frame, the darkest values seen (a black sky, or Venus).
  {
    std::vector<double> outside;
    const double beyond = sun.radius * (1 + 2 * sun.oblateness) + window;
    for (std::size_t i = 0; i < total; i += stride) {
      const std::size_t row = i / static_cast<std::size_t>(image.width);
      const double x = static_cast<double>(i - row * static_cast<std::size_t>(image.width));
      const double y = static_cast<double>(row);
      const double dx = x - sun.x;
      const double dy = y - sun.y;
      if (dx * dx + dy * dy > beyond * beyond) outside.push_back(image.value[i]);
    }
    sun.sky = outside.size() >= 1000 ? HighMedian(outside) : Quantile(sample, 0.0005);
  }
  if (squashed) {
    sun.oblateness = amplitude / sun.radius;
    sun.sigmaOblateness = amplitudeSigma / sun.radius;
    sun.axisAngle = 0.5 * std::atan2(ellipse.p[4], ellipse.p[3]);
  }
  return true;
}

namespace {

// The disc's brightness ring by ring, from the centre to the limb, by the
// upper part of each ring's values (sunspots, Venus and clouds darken some
// of a ring, never most of it).
struct DiscProfile {
  std::vector<double> level;  // ring k covers (r / radius)^2 from k / rings to (k + 1) / rings
  double radius = 0;
  double At(double r) const {
    const double rings = static_cast<double>(level.size());
    const double f = std::clamp(r * r / (radius * radius) * rings - 0.5, 0.0, rings - 1);
    const auto k = static_cast<std::size_t>(f);
    const std::size_t k1 = std::min(k + 1, level.size() - 1);
    const double t = f - static_cast<double>(k);
    return level[k] * (1 - t) + level[k1] * t;
  }
};

struct Candidate {
  Point centre;         // full-resolution pixels
  double radius = 0;    // of a disc of its area
  double darkness = 0;  // the darkest pixel's
  double roundness = 0;
  bool nearLimb = false;
};

// How far (x, y) lies from the Sun's centre as a distance on the round disc
// of its mean radius: an ellipse's point at its edge is at the radius.
double DiscDistance(const SunFit& sun, double x, double y) {
  const double dx = x - sun.x;
  const double dy = y - sun.y;
  if (!sun.elliptical) return std::hypot(dx, dy);
  const double c = std::cos(sun.axisAngle);
  const double s = std::sin(sun.axisAngle);
  return std::hypot((dx * c + dy * s) / (1 + sun.oblateness),
                    (-dx * s + dy * c) / (1 - sun.oblateness));
}

// The dark patches on the disc of a copy shrunk by `k`.
std::vector<Candidate> DarkPatches(const GreyImage& image, const SunFit& sun, int k,
                                   double venusRadius) {
  const int w = image.width / k;
  const int h = image.height / k;
  std::vector<Candidate> found;
  if (w < 3 || h < 3) return found;
  std::vector<float> small(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  const float area = static_cast<float>(k * k);
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      float sum = 0;
      for (int b = 0; b < k; ++b) {
        const std::size_t row =
            static_cast<std::size_t>(j * k + b) * static_cast<std::size_t>(image.width);
        for (int a = 0; a < k; ++a) sum += image.value[row + static_cast<std::size_t>(i * k + a)];
      }
      small[static_cast<std::size_t>(j) * static_cast<std::size_t>(w) +
            static_cast<std::size_t>(i)] = sum / area;
    }
  }
  const auto index = [w](int i, int j) {
    return static_cast<std::size_t>(j) * static_cast<std::size_t>(w) + static_cast<std::size_t>(i);
  };
  // Pixel (i, j) of the copy is centred at full-resolution (i k + (k-1)/2, ...).
  const double half = (k - 1) / 2.0;
  const auto distance = [&](int i, int j) { return DiscDistance(sun, i * k + half, j * k + half); };
  // Rings of equal area: narrow at the limb, where the brightness falls
  // fast, and wide at the centre, where Venus covers a small part of one.
  const int rings = std::clamp(static_cast<int>(sun.radius / k / 2), 8, 200);
  std::vector<std::vector<double>> ringValues(static_cast<std::size_t>(rings));
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      const double r = distance(i, j);
      if (r >= sun.radius - 2 * k) continue;
      const auto ring = static_cast<std::size_t>(r * r / (sun.radius * sun.radius) * rings);
      ringValues[std::min(ring, ringValues.size() - 1)].push_back(small[index(i, j)]);
    }
  }
  DiscProfile profile;
  profile.radius = sun.radius;
  double previous = sun.disc;
  for (auto& values : ringValues) {
    previous = values.size() >= 5 ? Quantile(values, 0.7) : previous;
    profile.level.push_back(previous);
  }
  // The darkness of each pixel inside the disc: 0 for the photosphere, 1 for the sky.
  std::vector<float> dark(small.size(), 0);
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      const double r = distance(i, j);
      if (r >= sun.radius - 1.5 * k) continue;
      const double model = profile.At(r);
      if (!(model - sun.sky > 0)) continue;
      dark[index(i, j)] = static_cast<float>((model - small[index(i, j)]) / (model - sun.sky));
    }
  }
  // Patches darker than half-way, four-connected.
  std::vector<char> seen(small.size(), 0);
  std::vector<std::pair<int, int>> stack;
  for (int j0 = 0; j0 < h; ++j0) {
    for (int i0 = 0; i0 < w; ++i0) {
      if (seen[index(i0, j0)] != 0 || dark[index(i0, j0)] <= 0.5F) continue;
      double n = 0;
      double sx = 0;
      double sy = 0;
      double sxx = 0;
      double syy = 0;
      double sxy = 0;
      double darkest = 0;
      double far = 0;
      stack.assign(1, {i0, j0});
      seen[index(i0, j0)] = 1;
      while (!stack.empty()) {
        const auto [i, j] = stack.back();
        stack.pop_back();
        const double x = i * k + half;
        const double y = j * k + half;
        n += 1;
        sx += x;
        sy += y;
        sxx += x * x;
        syy += y * y;
        sxy += x * y;
        darkest = std::fmax(darkest, dark[index(i, j)]);
        far = std::fmax(far, distance(i, j));
        const std::array<std::pair<int, int>, 4> next{
            {{i + 1, j}, {i - 1, j}, {i, j + 1}, {i, j - 1}}};
        for (const auto& [a, b] : next) {
          if (a < 0 || b < 0 || a >= w || b >= h) continue;
          if (seen[index(a, b)] != 0 || dark[index(a, b)] <= 0.5F) continue;
          seen[index(a, b)] = 1;
          stack.emplace_back(a, b);
        }
      }
      Candidate c;
      c.centre = {sx / n, sy / n};
      const double vxx = sxx / n - c.centre.x * c.centre.x;
      const double vyy = syy / n - c.centre.y * c.centre.y;
      const double vxy = sxy / n - c.centre.x * c.centre.y;
      const double mean = (vxx + vyy) / 2;
      const double spread = std::sqrt(std::fmax(0, (vxx - vyy) * (vxx - vyy) / 4 + vxy * vxy));
      c.roundness = mean + spread > 0 ? (mean - spread) / (mean + spread) : 1;
      c.radius = std::sqrt(n / Pi) * k;
      c.darkness = darkest;
      c.nearLimb = far > sun.radius - 1.5 * k - 2.0 * k - 0.2 * venusRadius;
      found.push_back(c);
    }
  }
  return found;
}

// The disc's brightness at Venus's edge, `radius` from the profile's start
// (samples `step` apart, those `usable` when given): a straight line through
// the samples from 0.3 radii beyond the edge, carried back to it, as the
// disc's brightness changes across Venus towards the limb. `samples` counts
// those it rests on; `value` is NaN when they make no line.
struct EdgeLevel {
  double value = 0;
  double samples = 0;
};
EdgeLevel DiscLevelAtEdge(const std::vector<double>& profile, const std::vector<char>* usable,
                          double radius, double step) {
  double n = 0;
  double st = 0;
  double sv = 0;
  double stt = 0;
  double stv = 0;
  for (std::size_t q = 0; q < profile.size(); ++q) {
    const double t = static_cast<double>(q) * step - radius;
    if (t < 0.3 * radius || (usable != nullptr && (*usable)[q] == 0)) continue;
    n += 1;
    st += t;
    sv += profile[q];
    stt += t * t;
    stv += t * profile[q];
  }
  if (!(n * stt - st * st > 0)) return {std::nan(""), n};
  const double slope = (n * stv - st * sv) / (n * stt - st * st);
  return {(sv - slope * st) / n, n};
}

// Venus's centre fitted to the points where rays from `centre` cross
// half-way from its core to the disc beyond its edge.
bool FitVenusEdge(const GreyImage& image, Point centre, double radius, VenusFit& venus) {
  const int rays = std::max(24, static_cast<int>(Pi * radius));
  constexpr double Step = 0.25;
  const double outer = 2.2 * radius;
  const auto count = static_cast<std::size_t>(outer / Step) + 1;
  std::vector<std::vector<double>> profiles;
  std::vector<double> angles;
  std::vector<double> core;
  for (int k = 0; k < rays; ++k) {
    const double angle = 2 * Pi * k / rays;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    if (!Inside(image, centre.x + c * outer, centre.y + s * outer, 1)) continue;
    std::vector<double> profile(count);
    for (std::size_t q = 0; q < count; ++q) {
      const double r = static_cast<double>(q) * Step;
      profile[q] = Sample(image, centre.x + c * r, centre.y + s * r);
      if (r < 0.4 * radius) core.push_back(profile[q]);
    }
    profiles.push_back(std::move(profile));
    angles.push_back(angle);
  }
  if (profiles.size() < 16) return false;
  const double coreLevel = HighMedian(core);
  std::vector<Point> edge;
  double darkness = 0;
  for (std::size_t k = 0; k < profiles.size(); ++k) {
    const std::vector<double>& profile = profiles[k];
    const double disc = DiscLevelAtEdge(profile, nullptr, radius, Step).value;
    if (!(disc > coreLevel)) continue;
    darkness += 1 - (coreLevel - 0) / disc;
    const double half = (coreLevel + disc) / 2;
    for (auto q = static_cast<std::size_t>(0.3 * radius / Step) + 1; q < count; ++q) {
      if (profile[q - 1] < half && profile[q] >= half) {
        const double t = (half - profile[q - 1]) / (profile[q] - profile[q - 1]);
        const double r = (static_cast<double>(q - 1) + t) * Step;
        edge.push_back({centre.x + std::cos(angles[k]) * r, centre.y + std::sin(angles[k]) * r});
        break;
      }
    }
  }
  if (edge.size() < 12) return false;
  const RobustFit fit = FitCircle(edge, centre, radius, Shape::Circle);
  if (!fit.ok) return false;
  venus.x = fit.p[0];
  venus.y = fit.p[1];
  venus.radius = fit.p[2];
  venus.sigmaX = std::hypot(fit.sigma[0], GridBias);
  venus.sigmaY = std::hypot(fit.sigma[1], GridBias);
  venus.sigmaRadius = fit.sigma[2];
  venus.points = static_cast<int>(edge.size());
  venus.used = fit.used;
  venus.rms = fit.rms;
  venus.darkness = darkness / static_cast<double>(profiles.size());
  venus.arc = 360;
  return true;
}

// The area two discs of radii `a` and `b`, `d` apart, have in common.
double Overlap(double a, double b, double d) {
  if (d >= a + b) return 0;
  if (d <= std::fabs(a - b)) return Pi * std::fmin(a, b) * std::fmin(a, b);
  const double alpha = std::acos(std::clamp((d * d + a * a - b * b) / (2 * d * a), -1.0, 1.0));
  const double beta = std::acos(std::clamp((d * d + b * b - a * a) / (2 * d * b), -1.0, 1.0));
  return a * a * (alpha - std::sin(2 * alpha) / 2) + b * b * (beta - std::sin(2 * beta) / 2);
}

// Where Venus's centre lies when a dark patch of `area` pixels, centred in
// the direction of `seen` from the Sun's centre, is the part of its disc of
// `radius` inside the Sun's.
Point CentreFromNotch(const SunFit& sun, Point seen, double radius, double area) {
  const double angle = std::atan2(seen.y - sun.y, seen.x - sun.x);
  double inner = sun.radius - radius;
  double outer = sun.radius + radius;
  for (int k = 0; k < 50; ++k) {
    const double middle = (inner + outer) / 2;
    (Overlap(sun.radius, radius, middle) > area ? inner : outer) = middle;
  }
  const double d = (inner + outer) / 2;
  return {sun.x + d * std::cos(angle), sun.y + d * std::sin(angle)};
}

// Venus on the limb (or near it): its centre fitted, with its radius held at
// the expected one, to the points of its edge that lie inside the Sun's
// disc, clear of the limb; rays from `centre`, and on each the level
// half-way from Venus's dark to the photosphere beyond its edge. The sigma
// grows as less of the edge is seen: by the fit's own covariance, and by
// how far the centre moves when the radius is off by `radiusSigma`.
bool FitVenusOnLimb(const GreyImage& image, const SunFit& sun, Point centre, double radius,
                    double radiusSigma, VenusFit& venus) {
  const int rays = std::max(48, static_cast<int>(2 * Pi * radius));
  constexpr double Step = 0.25;
  const double outer = 2.2 * radius;
  const auto count = static_cast<std::size_t>(outer / Step) + 1;
  // Clear of the limb by a few pixels (its blur) and a part of Venus.
  const double clear = sun.radius - std::fmax(4, 0.2 * radius);
  const auto onDisc = [&](double x, double y) { return DiscDistance(sun, x, y) < clear; };
  std::vector<double> core;
  for (int k = 0; k < rays; ++k) {
    const double angle = 2 * Pi * k / rays;
    const auto steps = static_cast<int>(std::ceil(0.6 * radius));
    for (int step = 0; step < steps; ++step) {
      const double r = step;
      const double x = centre.x + std::cos(angle) * r;
      const double y = centre.y + std::sin(angle) * r;
      if (Inside(image, x, y, 1) && onDisc(x, y)) core.push_back(Sample(image, x, y));
    }
  }
  // Venus's dark inside the disc, or the sky's when little of it is there.
  const double coreLevel = core.size() >= 8 ? Median(core) : sun.sky;
  std::vector<Point> edge;
  std::vector<double> edgeAngles;
  std::vector<double> profile(count);
  std::vector<char> usable(count);
  double darkness = 0;
  int darknessRays = 0;
  for (int k = 0; k < rays; ++k) {
    const double angle = 2 * Pi * k / rays;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    for (std::size_t q = 0; q < count; ++q) {
      const double r = static_cast<double>(q) * Step;
      const double x = centre.x + c * r;
      const double y = centre.y + s * r;
      usable[q] = static_cast<char>(Inside(image, x, y, 1) && onDisc(x, y));
      profile[q] = usable[q] != 0 ? Sample(image, x, y) : 0;
    }
    // The photosphere beyond the edge: what lies on the disc there.
    const EdgeLevel level = DiscLevelAtEdge(profile, &usable, radius, Step);
    if (level.samples < 4 / Step) continue;
    const double disc = level.value;
    if (!(disc > coreLevel)) continue;
    darkness += 1 - coreLevel / disc;
    ++darknessRays;
    const double half = (coreLevel + disc) / 2;
    const auto from = static_cast<std::size_t>(0.5 * radius / Step) + 1;
    const auto to = std::min(count, static_cast<std::size_t>(1.5 * radius / Step));
    for (std::size_t q = from; q < to; ++q) {
      if (usable[q - 1] == 0 || usable[q] == 0) continue;
      if (profile[q - 1] < half && profile[q] >= half) {
        const double t = (half - profile[q - 1]) / (profile[q] - profile[q - 1]);
        const double r = (static_cast<double>(q - 1) + t) * Step;
        edge.push_back({centre.x + c * r, centre.y + s * r});
        edgeAngles.push_back(angle);
        break;
      }
    }
  }
  venus.points = static_cast<int>(edge.size());
  venus.arc = 360.0 * static_cast<double>(edge.size()) / rays;
  if (edge.size() < 12) return false;
  const RobustFit fit = FitCircle(edge, centre, radius, Shape::KnownRadius);
  if (!fit.ok) return false;
  // The centre's shift for a radius larger by its sigma, on the same points.
  const RobustFit wider =
      FitCircle(edge, {fit.p[0], fit.p[1]}, radius + radiusSigma, Shape::KnownRadius);
  const double shiftX = wider.ok ? wider.p[0] - fit.p[0] : radiusSigma;
  const double shiftY = wider.ok ? wider.p[1] - fit.p[1] : radiusSigma;
  venus.x = fit.p[0];
  venus.y = fit.p[1];
  venus.radius = radius;
  venus.sigmaX = std::sqrt(fit.sigma[0] * fit.sigma[0] + GridBias * GridBias + shiftX * shiftX);
  venus.sigmaY = std::sqrt(fit.sigma[1] * fit.sigma[1] + GridBias * GridBias + shiftY * shiftY);
  venus.sigmaRadius = radiusSigma;
  venus.used = fit.used;
  venus.rms = fit.rms;
  venus.darkness = darknessRays > 0 ? darkness / darknessRays : 0;
  venus.onLimb = true;
  return true;
}

}  // namespace

Measurement MeasureImage(const GreyImage& image, double venusRatio) {
  Measurement m;
  if (!FitSun(image, m.sun, m.problem)) return m;
  const double expected = venusRatio * m.sun.radius;
  if (expected < 2) {
    m.problem = "the Sun is too small in the image (radius " +
                std::to_string(static_cast<int>(m.sun.radius)) + " pixels) to measure Venus on it";
    return m;
  }
  const int k = std::max(1, static_cast<int>(expected / 5));
  const std::vector<Candidate> patches = DarkPatches(image, m.sun, k, expected);
  std::vector<Candidate> venus;
  std::vector<Candidate> onLimb;
  for (const Candidate& c : patches) {
    const bool size = c.radius > 0.6 * expected && c.radius < 1.5 * expected;
    if (c.darkness > 0.85 && c.nearLimb && c.radius > 0.2 * expected && c.radius < 1.5 * expected)
      onLimb.push_back(c);
    if (size && c.darkness > 0.85 && c.roundness > 0.6 && !c.nearLimb) venus.push_back(c);
  }
  const std::string tooLittle =
      "Venus is on the limb with too little of its edge on the disc (at least " +
      std::to_string(static_cast<int>(MinimumArc)) + " degrees of it needed) to fit its centre";
  if (venus.empty() && onLimb.empty()) {
    const bool notch = std::any_of(patches.begin(), patches.end(), [](const Candidate& c) {
      return c.nearLimb && c.darkness > 0.85;
    });
    if (notch) {
      m.problem = tooLittle;
      return m;
    }
    m.problem =
        "no dark round disc of Venus's size (" +
        std::to_string(static_cast<int>(std::lround(expected))) +
        " pixels) on the Sun: Venus off the disc (or only a sliver of it on the limb) or clouded";
    return m;
  }
  // A round disc clear of the limb is Venus before any dark patch on it.
  const std::size_t candidates = venus.empty() ? onLimb.size() : venus.size();
  if (candidates > 1) {
    m.problem = std::to_string(candidates) +
                " dark round discs of Venus's size on the Sun: cannot tell which is Venus";
    return m;
  }
  if (venus.empty()) {
    // On the limb: its radius held at the expected one, the centre from the
    // notch's area first, then from the fit. The half-way level of a
    // blurred edge lies inside the geometric one: by 0.01 to 0.13 pixels on
    // a 30-pixel Venus with 1 to 3 pixels of seeing (bench/measure.sh).
    const double radiusSigma = std::fmax(0.2, 0.006 * expected);
    Point centre = CentreFromNotch(m.sun, onLimb[0].centre, expected,
                                   Pi * onLimb[0].radius * onLimb[0].radius);
    for (int pass = 0; pass < 3; ++pass) {
      const bool fitted = FitVenusOnLimb(image, m.sun, centre, expected, radiusSigma, m.venus);
      if (!fitted || (pass == 2 && m.venus.arc < MinimumArc)) {
        m.problem = tooLittle;
        return m;
      }
      centre = {m.venus.x, m.venus.y};
    }
  } else {
    // Twice: the second time from the first fit's centre.
    Point centre = venus[0].centre;
    double radius = expected;
    for (int pass = 0; pass < 2; ++pass) {
      if (!FitVenusEdge(image, centre, radius, m.venus)) {
        m.problem = "Venus's edge could not be measured (too near the frame's edge or blurred)";
        return m;
      }
      centre = {m.venus.x, m.venus.y};
      radius = std::clamp(m.venus.radius, 0.7 * expected, 1.3 * expected);
    }
  }
  // Relative to the Sun's centre, in solar radii, y up; an ellipse made round.
  const double dx = m.venus.x - m.sun.x;
  const double dy = m.venus.y - m.sun.y;
  double ex = dx / m.sun.radius;
  double ey = dy / m.sun.radius;
  if (m.sun.elliptical) {
    const double c = std::cos(m.sun.axisAngle);
    const double s = std::sin(m.sun.axisAngle);
    const double along = (ex * c + ey * s) / (1 + m.sun.oblateness);
    const double across = (-ex * s + ey * c) / (1 - m.sun.oblateness);
    ex = along * c - across * s;
    ey = along * s + across * c;
  }
  m.u = ex;
  m.v = -ey;
  const double r = m.sun.radius;
  const double su2 = (m.venus.sigmaX * m.venus.sigmaX + m.sun.sigmaX * m.sun.sigmaX) / (r * r) +
                     std::pow(m.u * m.sun.sigmaRadius / r, 2);
  const double sv2 = (m.venus.sigmaY * m.venus.sigmaY + m.sun.sigmaY * m.sun.sigmaY) / (r * r) +
                     std::pow(m.v * m.sun.sigmaRadius / r, 2);
  m.sigma = std::sqrt((su2 + sv2) / 2);
  m.ok = true;
  return m;
}

}  // namespace quorvel::sky::photo
