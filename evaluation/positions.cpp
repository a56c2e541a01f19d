#include "astro/conversions.hpp"
#include "console/number_entry.hpp"
#include "evaluation/screens.hpp"

namespace quorvel {
namespace {

// The number asked for by prompt, with the pass's fixed text from lead on
// (lead is prompt when there is none before it).
void ReadPassReal(const PassText& text, PassPiece lead, PassPiece prompt, std::string& defaultText,
                  KeptNumber& kept, double& value) {
  ReadReal(Pieces(text, lead, prompt), Piece(text, prompt).size(), defaultText, kept, value);
}

}  // namespace

void EnterPositions(TransitState& s) {
  const PassText& text = s.passText;
  double v = 0.0;
  ReadPassReal(text, TimeLead, TimePrompt, s.timeText, s.timeKept, v);
  s.time = HhMmToHours(v) * HoursToDegrees * DegToRad;
  ReadPassReal(text, Position1Lead, X1Prompt, s.x1Text, s.x1Kept, s.x1);
  ReadPassReal(text, Y1Prompt, Y1Prompt, s.y1Text, s.y1Kept, s.y1);
  ReadPassReal(text, Position2Lead, X2Prompt, s.x2Text, s.x2Kept, s.x2);
  ReadPassReal(text, Y2Prompt, Y2Prompt, s.y2Text, s.y2Kept, s.y2);
}

}  // namespace quorvel
