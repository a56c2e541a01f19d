#include "sky/vector.hpp"

#include <erfa.h>

namespace quorvel::sky {

// ERFA's prototypes take plain arrays without const; these routines only read them.

double Dot(const Vector& a, const Vector& b) {
  return eraPdp(const_cast<double*>(a.data()), const_cast<double*>(b.data()));
}

double Norm(const Vector& a) {
  return eraPm(const_cast<double*>(a.data()));
}

double Separation(const Vector& a, const Vector& b) {
  return eraSepp(const_cast<double*>(a.data()), const_cast<double*>(b.data()));
}

}  // namespace quorvel::sky
