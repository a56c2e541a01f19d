#include "compute/classic_parallax.hpp"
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
  PassInputs& pass = s.pass;
  double hhmm = 0.0;
  ReadPassReal(text, TimeLead, TimePrompt, s.timeText, s.timeKept, hhmm);
  // Converted at once: a time without a whole part is fatal before the next prompt.
  pass.time = PassTimeOf(hhmm);
  ReadPassReal(text, Position1Lead, X1Prompt, s.x1Text, s.x1Kept, pass.x1);
  ReadPassReal(text, Y1Prompt, Y1Prompt, s.y1Text, s.y1Kept, pass.y1);
  ReadPassReal(text, Position2Lead, X2Prompt, s.x2Text, s.x2Kept, pass.x2);
  ReadPassReal(text, Y2Prompt, Y2Prompt, s.y2Text, s.y2Kept, pass.y2);
}

}  // namespace quorvel
