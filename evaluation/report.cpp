#include <cmath>
#include <cstring>

#include "astro/conversions.hpp"
#include "astro/trigonometry.hpp"
#include "console/output.hpp"
#include "evaluation/classic_parallax.hpp"
#include "evaluation/number_format.hpp"
#include "evaluation/screens.hpp"

namespace quorvel {
namespace {

constexpr std::size_t LabelWidth = 60;
constexpr char ArcsecondSign = '"';
constexpr std::string_view EarthRadii = " RE";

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

void WriteRightAligned(std::string_view label) {
  const std::size_t blanks = label.size() < LabelWidth ? LabelWidth - label.size() : 0;
  if (blanks + label.size() > OutputSpaceMax) {
    Write(label);  // far wider than the column: no blanks
    return;
  }
  char* out = OutputSpace(blanks + label.size());
  std::memset(out, ' ', blanks);
  PutText(out + blanks, label);
  CommitOutput(blanks + label.size());
}

void WriteValueLine(std::string_view label, double value, int width, int decimals,
                    std::string_view unit) {
  WriteRightAligned(label);
  WriteFixed(value, width, decimals);
  WriteLine(unit);
}

}  // namespace

void ReportResults(const TransitState& s) {
  const double delta = s.baseline.r;
  WriteLine();
  WriteUnderlinedHeading(Label(s, ResultsHeadingSlot));
  WriteValueLine(Label(s, BetaLabelSlot), s.beta, 5, 1, {&ArcsecondSign, 1});
  WriteValueLine(Label(s, DeltaLabelSlot), delta, 5, 2, EarthRadii);
  WriteValueLine(Label(s, ProjectedLabelSlot), Sine(s.w) * delta, 5, 2, EarthRadii);
  WriteLine();
  WriteValueLine(Label(s, ParallaxLabelSlot), s.parallax, 4, 1, {&ArcsecondSign, 1});

  // The text goes out before the value is computed: with a parallax of 0 the
  // division fails, and the fatal report then follows on this line.
  Write("                                  1 Astronomical Unit (AU) : ");
  WriteFixed(EarthRadiiPerUnit(AfterPrecedingWrites(s.parallax)), 5, 0);
  WriteLine(EarthRadii);
  WriteLine();
}

}  // namespace quorvel
