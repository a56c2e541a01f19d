#include "astro/conversions.hpp"
#include "console/number_entry.hpp"
#include "console/output.hpp"
#include "evaluation/screens.hpp"

namespace quorvel {

void EnterPositions(TransitState& s) {
  double v = 0.0;
  WriteLine();
  ReadReal("                             Time (UT in hh.mm): ", s.timeText, v);
  s.time = HhMmToHours(v) * HoursToDegrees * DegToRad;
  WriteLine();

  WriteUnderlinedHeading(Label(s, PositionsHeadingSlot));
  WriteUnderlinedHeading("Position 1:");
  ReadReal("                                             x1: ", s.x1Text, s.x1);
  ReadReal("                                             y1: ", s.y1Text, s.y1);
  WriteLine();
  WriteUnderlinedHeading("Position 2:");
  ReadReal("                                             x2: ", s.x2Text, s.x2);
  ReadReal("                                             y2: ", s.y2Text, s.y2);
}

}  // namespace quorvel
