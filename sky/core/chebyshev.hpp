// A vector quantity of time (a planet's position, say) fitted by Chebyshev
// polynomials over a span of a few days, for runs that ask for many instants
// close together: the series behind such quantities cost tens of
// microseconds an evaluation, the fit a fraction of one.
//
// Interpolation at the Chebyshev nodes (the roots of T16), evaluated by
// Clenshaw's recurrence; the rate is the fit's own derivative. For the
// planets' positions over up to four days it stays within about 1e-11 au of
// the series, a few microarcseconds seen from the Earth.
#pragma once

#include <array>
#include <cstddef>

namespace quorvel::sky {

inline constexpr std::size_t ChebyshevTerms = 16;  // T0 to T15, and as many nodes

struct ChebyshevFit {
  double start1 = 0;  // the span's start, Julian days in two parts (TDB for the
  double start2 = 0;  // planets)
  double days = 0;    // the span's length, above 0
  std::array<std::array<double, ChebyshevTerms>, 3> coefficients{};  // per axis
};

// Given a span's length in days, returns the offset in days from its start
// of the k-th node (k below ChebyshevTerms), where the quantity is sampled.
double ChebyshevNode(std::size_t k, double days);

// Given the span (start1 + start2, its length in days) and the quantity's
// values at its nodes, returns the fit.
ChebyshevFit ChebyshevFrom(double start1, double start2, double days,
                           const std::array<std::array<double, 3>, ChebyshevTerms>& samples);

// Samples function(day1, day2), which returns a std::array<double, 3>, at the
// nodes of the span and fits it.
template <class Function>
ChebyshevFit FitChebyshev(double start1, double start2, double days, Function function) {
  std::array<std::array<double, 3>, ChebyshevTerms> samples{};
  for (std::size_t k = 0; k < ChebyshevTerms; ++k) {
    samples[k] = function(start1, start2 + ChebyshevNode(k, days));
  }
  return ChebyshevFrom(start1, start2, days, samples);
}

// Whether the date (day1 + day2) lies within the fit's span.
bool ChebyshevCovers(const ChebyshevFit& fit, double day1, double day2);

struct ChebyshevValue {
  std::array<double, 3> value{};
  std::array<double, 3> rate{};  // per day
};

// The fitted quantity and its rate at a date (day1 + day2) within the span.
ChebyshevValue ChebyshevAt(const ChebyshevFit& fit, double day1, double day2);

}  // namespace quorvel::sky
