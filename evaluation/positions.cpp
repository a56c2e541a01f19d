#include "astro/conversions.hpp"
#include "console/number_entry.hpp"
#include "console/prompt.hpp"
#include "evaluation/screens.hpp"

namespace quorvel {
namespace {

constexpr std::string_view TimePrompt = "                             Time (UT in hh.mm): ";
constexpr std::string_view X1Prompt = "                                             x1: ";
constexpr std::string_view Y1Prompt = "                                             y1: ";
constexpr std::string_view X2Prompt = "                                             x2: ";
constexpr std::string_view Y2Prompt = "                                             y2: ";
static_assert(IsConsoleText(TimePrompt) && IsConsoleText(X1Prompt) && IsConsoleText(Y1Prompt) &&
                  IsConsoleText(X2Prompt) && IsConsoleText(Y2Prompt),
              "the pass's prompts are shown as written");

}  // namespace

void EnterPositions(TransitState& s) {
  const PassText& text = s.passText;
  double v = 0.0;
  ReadReal(Piece(text, TimeLead), TimePrompt, s.timeText, s.timeKept, v);
  s.time = HhMmToHours(v) * HoursToDegrees * DegToRad;
  ReadReal(Piece(text, Position1Lead), X1Prompt, s.x1Text, s.x1Kept, s.x1);
  ReadReal({}, Y1Prompt, s.y1Text, s.y1Kept, s.y1);
  ReadReal(Piece(text, Position2Lead), X2Prompt, s.x2Text, s.x2Kept, s.x2);
  ReadReal({}, Y2Prompt, s.y2Text, s.y2Kept, s.y2);
}

}  // namespace quorvel
