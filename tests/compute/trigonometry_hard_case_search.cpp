// A bounded search for the hardest arguments of sine, cosine and arc cosine:
// those whose exact value lies nearest to the midpoint between two doubles,
// where a correctly rounded routine needs its accurate path. Run by
// scripts/trigonometry-check.sh; its findings are kept in
// trigonometry_hard_cases.inc for the test.
//
//   trigonometry_hard_case_search COUNT
//
// draws COUNT seeded arguments per function and range, keeps those whose long
// double value (64-bit significand, 11 bits beyond a double) lies within
// 2^-9 ulp of a midpoint, measures their distance exactly with MPFR at 256
// bits, and prints the five nearest of each as lines for the .inc file.
#include <mpfr.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

struct Case {
  double x;
  double distance;  // from the nearest midpoint, in units of the result's last place
};

// The distance of f(x) from the nearest midpoint between doubles, in ulps,
// with MPFR at 256 bits (-1 for an exact or zero result).
double Distance(int (*function)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t), double x) {
  mpfr_t a;
  mpfr_t y;
  mpfr_init2(a, 53);
  mpfr_init2(y, 256);
  mpfr_set_d(a, x, MPFR_RNDN);
  function(y, a, MPFR_RNDN);
  double result = -1;
  if (mpfr_regular_p(y) != 0) {
    // y = f 2^e with f in [1/2, 1): the double's last place is 2^(e - 53).
    const long e = mpfr_get_exp(y);
    mpfr_abs(y, y, MPFR_RNDN);
    mpfr_mul_2si(y, y, 53 - e, MPFR_RNDN);  // now in [2^52, 2^53), in ulps
    mpfr_t fraction;
    mpfr_init2(fraction, 256);
    mpfr_frac(fraction, y, MPFR_RNDN);
    mpfr_sub_d(fraction, fraction, 0.5, MPFR_RNDN);
    result = std::fabs(mpfr_get_d(fraction, MPFR_RNDN));
    mpfr_clear(fraction);
  }
  mpfr_clear(a);
  mpfr_clear(y);
  return result;
}

// Whether v's position within its double's last place is within 2^-9 of 1/2.
bool NearMidpoint(long double v) {
  if (v == 0 || !std::isfinite(v)) return false;
  int e = 0;
  const long double f = std::frexp(std::fabs(v), &e);  // in [1/2, 1)
  const long double units = std::ldexp(f, 53);
  const long double fraction = units - std::floor(units);
  return std::fabs(fraction - 0.5L) < 0x1p-9L;
}

struct Search {
  const char* name;
  int (*reference)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
  long double (*quick)(long double);
  double low;
  double high;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s COUNT\n", argv[0]);
    return 2;
  }
  const auto count = std::strtoull(argv[1], nullptr, 10);
  const Search searches[] = {
      {"sin", mpfr_sin, sinl, 0x1p-26, 0.785}, {"sin", mpfr_sin, sinl, 0.785, 10},
      {"sin", mpfr_sin, sinl, 10, 16384},      {"sin", mpfr_sin, sinl, 16384, 1e15},
      {"cos", mpfr_cos, cosl, 0x1p-27, 0.785}, {"cos", mpfr_cos, cosl, 0.785, 10},
      {"cos", mpfr_cos, cosl, 10, 16384},      {"cos", mpfr_cos, cosl, 16384, 1e15},
      {"acos", mpfr_acos, acosl, -1, -0.5},    {"acos", mpfr_acos, acosl, -0.5, 0.5},
      {"acos", mpfr_acos, acosl, 0.5, 1},
  };
  std::mt19937_64 random(25);
  for (const Search& search : searches) {
    std::uniform_real_distribution<double> draw(search.low, search.high);
    std::vector<Case> found;
    for (std::uint64_t i = 0; i < count; ++i) {
      const double x = draw(random);
      if (!NearMidpoint(search.quick(x))) continue;
      const double d = Distance(search.reference, x);
      if (d >= 0) found.push_back({x, d});
    }
    std::sort(found.begin(), found.end(),
              [](const Case& a, const Case& b) { return a.distance < b.distance; });
    for (std::size_t i = 0; i < std::min<std::size_t>(5, found.size()); ++i) {
      std::printf("    %a,  // %s, %a ulp from a midpoint\n", found[i].x, search.name,
                  found[i].distance);
    }
  }
  return 0;
}
