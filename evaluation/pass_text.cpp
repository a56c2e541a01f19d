#include <algorithm>
#include <cstring>
#include <string_view>

#include "console/output.hpp"
#include "console/prompt.hpp"
#include "evaluation/transit_state.hpp"

namespace quorvel {
namespace {

// The results' labels end at this column, the values follow.
constexpr std::size_t LabelWidth = 60;
constexpr std::string_view Arcseconds = "\"";
constexpr std::string_view EarthRadii = " RE";
constexpr std::string_view TimePromptText = "                             Time (UT in hh.mm): ";
constexpr std::string_view X1PromptText = "                                             x1: ";
constexpr std::string_view Y1PromptText = "                                             y1: ";
constexpr std::string_view X2PromptText = "                                             x2: ";
constexpr std::string_view Y2PromptText = "                                             y2: ";
static_assert(IsConsoleText(TimePromptText) && IsConsoleText(X1PromptText) &&
                  IsConsoleText(Y1PromptText) && IsConsoleText(X2PromptText) &&
                  IsConsoleText(Y2PromptText),
              "the pass's prompts are shown as written");
constexpr std::string_view UnitLabel =
    "                                  1 Astronomical Unit (AU) : ";

using LabelRow = std::array<std::string_view, LabelSlotCount>;

// Writes the pass's fixed text, piece by piece in the order of PassPiece,
// through put (which copies a text) and pad (which repeats a character), with
// mark called at the start of each piece and at the end. Used twice: to count
// the bytes when compiled, and to build the text.
template <typename Put, typename Pad, typename Mark>
constexpr void ComposePassText(const LabelRow& labels, Put put, Pad pad, Mark mark) {
  const auto heading = [&](std::string_view text) {
    put(text);
    put(LineEnd);
    pad('=', text.size());
    put(LineEnd);
  };
  // A label right-aligned at LabelWidth; one as wide or wider goes out as it is.
  const auto label = [&](std::string_view text) {
    pad(' ', LabelWidth - std::min(text.size(), LabelWidth));
    put(text);
  };
  mark(TimeLead);
  put(LineEnd);
  mark(TimePrompt);
  put(TimePromptText);
  mark(Position1Lead);
  put(LineEnd);
  heading(labels[PositionsHeadingSlot]);
  heading("Position 1:");
  mark(X1Prompt);
  put(X1PromptText);
  mark(Y1Prompt);
  put(Y1PromptText);
  mark(Position2Lead);
  put(LineEnd);
  heading("Position 2:");
  mark(X2Prompt);
  put(X2PromptText);
  mark(Y2Prompt);
  put(Y2PromptText);
  mark(BetaLead);
  put(LineEnd);
  heading(labels[ResultsHeadingSlot]);
  label(labels[BetaLabelSlot]);
  mark(DeltaLead);
  put(Arcseconds);
  put(LineEnd);
  label(labels[DeltaLabelSlot]);
  mark(ProjectedLead);
  put(EarthRadii);
  put(LineEnd);
  label(labels[ProjectedLabelSlot]);
  mark(ParallaxLead);
  put(EarthRadii);
  put(LineEnd);
  put(LineEnd);
  label(labels[ParallaxLabelSlot]);
  mark(UnitLead);
  put(Arcseconds);
  put(LineEnd);
  put(UnitLabel);
  mark(ResultsEnd);
  put(EarthRadii);
  put(LineEnd);
  put(LineEnd);
  mark(PassPieceCount);
}

constexpr std::size_t PassTextSize(const LabelRow& labels) {
  std::size_t size = 0;
  ComposePassText(
      labels, [&size](std::string_view text) { size += text.size(); },
      [&size](char, std::size_t count) { size += count; }, [](PassPiece) {});
  return size;
}

static_assert(PassTextSize(BuiltInLabels[0]) <= PassTextCapacity &&
                  PassTextSize(BuiltInLabels[1]) <= PassTextCapacity,
              "the pass's fixed text must fit its record");

}  // namespace

void BuildPassText(TransitState& state) {
  // The built-in labels fit (checked above); the bounds only keep any other
  // table within the record.
  PassText& text = state.passText;
  std::size_t size = 0;
  ComposePassText(
      state.labelTable[state.languageIndex],
      [&](std::string_view part) {
        const std::size_t n = std::min(part.size(), PassTextCapacity - size);
        if (n > 0) std::memcpy(text.bytes.data() + size, part.data(), n);
        size += n;
      },
      [&](char c, std::size_t count) {
        const std::size_t n = std::min(count, PassTextCapacity - size);
        std::memset(text.bytes.data() + size, c, n);
        size += n;
      },
      [&](PassPiece piece) { text.starts[piece] = static_cast<std::uint16_t>(size); });
}

}  // namespace quorvel
