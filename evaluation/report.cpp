#include <cmath>

#include "compute/classic_parallax.hpp"
#include "compute/conversions.hpp"
#include "compute/number_format.hpp"
#include "console/output.hpp"
#include "evaluation/number_write.hpp"
#include "evaluation/screens.hpp"

namespace quorvel {
namespace {

// The value itself, known to the compiler only after every write before this
// call: the empty assembly statement may read and change the value and any
// memory (the output buffer too), so nothing computed from its result can be
// moved before the writes, whatever the optimiser does. Arithmetic has no side
// effects in C++'s rules, and a division that traps might otherwise be
// computed early, its fatal report then coming before the text meant to
// precede it.
double AfterPrecedingWrites(double value) {
  asm volatile("" : "+x"(value) : : "memory");
  return value;
}

}  // namespace

// Flattened: each number's formatting is compiled in place, with its width and
// decimals known, which saved about 240 of a pass's instructions.
[[gnu::flatten]] void ReportResults(const TransitState& s) {
  const PassText& text = s.passText;
  const ParallaxResult& r = s.result;
  const double delta = r.baseline.r;
  WriteFixedAfter(Piece(text, BetaLead), r.beta, 5, 1);
  WriteFixedAfter(Piece(text, DeltaLead), delta, 5, 2);
  WriteFixedAfter(Piece(text, ProjectedLead), r.sinW * delta, 5, 2);
  WriteFixedAfter(Piece(text, ParallaxLead), r.parallax, 4, 1);

  // The text goes out before the value is computed: with a parallax of 0 the
  // division fails, and the fatal report then follows on this line.
  Write(Piece(text, UnitLead));
  WriteFixed(EarthRadiiPerUnit(AfterPrecedingWrites(r.parallax)), 5, 0);
  Write(Piece(text, ResultsEnd));
}

}  // namespace quorvel
