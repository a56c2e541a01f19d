// The state of a run: every input as the text last accepted for it, every
// quantity derived from the inputs, and the table of headings and labels.
// There is one TransitState per process; RunProgram owns it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "compute/classic_parallax.hpp"
#include "console/number_entry.hpp"
#include "quorvel_version.hpp"

namespace quorvel {

inline constexpr std::size_t LanguageCount = 2;  // 0 German, 1 English
inline constexpr std::size_t LabelSlotCount = 30;
using LabelTable = std::array<std::array<std::string_view, LabelSlotCount>, LanguageCount>;

// Label slots the screens show.
enum LabelSlot : std::size_t {
  SunHeadingSlot = 1,
  SiteHeadingSlot = 7,
  PositionsHeadingSlot = 11,
  ResultsHeadingSlot = 12,
  BetaLabelSlot = 13,
  DeltaLabelSlot = 14,
  ProjectedLabelSlot = 15,
  ParallaxLabelSlot = 16,
};

// The fixed text of a pass in the selected language, built once per run
// (BuildPassText) as a few pieces, each written with one copy: the prompts,
// and the blank lines, headings and labels (padded to their column) between
// the prompts and the numbers. Offsets into bytes, so that the record can be
// copied. A lead and the prompt after it lie one after the other.
enum PassPiece : std::size_t {
  TimeLead,       // before the time prompt: a blank line
  TimePrompt,     // "Time (UT in hh.mm): ", right-aligned
  Position1Lead,  // a blank line, the positions' heading, "Position 1:"
  X1Prompt,
  Y1Prompt,
  Position2Lead,  // a blank line, "Position 2:"
  X2Prompt,
  Y2Prompt,
  BetaLead,       // a blank line, the results' heading, beta's label
  DeltaLead,      // beta's unit, the line end, Delta's label
  ProjectedLead,  // Delta's unit and line end, Delta*sin(w)'s label
  ParallaxLead,   // its unit and line end, a blank line, the parallax's label
  UnitLead,       // the parallax's unit and line end, the astronomical unit's label
  ResultsEnd,     // its unit and line end, a blank line
  PassPieceCount
};
inline constexpr std::size_t PassTextCapacity = 1024;
struct PassText {
  std::array<char, PassTextCapacity> bytes{};
  std::array<std::uint16_t, PassPieceCount + 1> starts{};  // piece i is [starts[i], starts[i + 1])
};

// The pieces first to last, as one text.
inline std::string_view Pieces(const PassText& text, PassPiece first, PassPiece last) {
  return {text.bytes.data() + text.starts[first],
          static_cast<std::size_t>(text.starts[last + 1] - text.starts[first])};
}

inline std::string_view Piece(const PassText& text, PassPiece piece) {
  return Pieces(text, piece, piece);
}

// The headings and labels of both languages.
inline constexpr LabelTable BuiltInLabels = [] {
  LabelTable table{};
  auto& german = table[0];
  auto& english = table[1];
  german[SunHeadingSlot] = "Position und Groesse der Sonne:";
  english[SunHeadingSlot] = "Position and size of the Sun:";
  german[SiteHeadingSlot] = "Beobachtungsort";
  english[SiteHeadingSlot] = "Site of observation";
  german[PositionsHeadingSlot] = "Rechtwinklige Koordinaten des Planeten auf der Sonnenscheibe:";
  english[PositionsHeadingSlot] = "Venus's rectangular coordinates on the Sun's disc";
  german[ResultsHeadingSlot] = "Ergebnisse:";
  english[ResultsHeadingSlot] = "Results:";
  german[BetaLabelSlot] = "Parallaktische Verschiebung beta :";
  english[BetaLabelSlot] = "Parallactic displacement beta :";
  german[DeltaLabelSlot] = "Linearer Abstand der beiden Beobachter :";
  english[DeltaLabelSlot] = "Linear distance of the two observers Delta :";
  german[ProjectedLabelSlot] = "Projizierter Abstand der beiden Beobachter Delta*sin(w) :";
  english[ProjectedLabelSlot] = "Projected distance Delta*sin(w) :";
  german[ParallaxLabelSlot] = "Parallaxe der Sonne piS :";
  english[ParallaxLabelSlot] = "Parallax of the Sun piS :";
  // Slots 17 to 19 are reserved and stay empty in both languages, as do the
  // others not named here.
  return table;
}();

inline constexpr std::string_view HeaderFileName = "quorvel.txt";
inline constexpr std::string_view VersionText = QUORVEL_VERSION_TEXT;  // the project version

struct TransitState {
  // Inputs, each as last accepted; shown as the default of its prompt. The
  // built-in texts are the 2012 transit seen from Sydney (site 1) and
  // Anchorage (site 2) at 01:45 UT.
  std::string sunRaText;        // Sun's right ascension, degrees
  std::string sunDecText;       // Sun's declination, degrees
  std::string sunRadiusText;    // Sun's apparent radius, arcminutes
  std::string siderealText;     // Greenwich sidereal time at 0 h UT, hh:mm:ss
  std::string sunDistanceText;  // Sun's distance, astronomical units
  std::string radiusRatioText;  // planet's over the Earth's distance from the Sun
  std::string lat1Text;         // site 1 latitude, degrees, north positive
  std::string lon1Text;         // site 1 longitude, degrees, east positive
  std::string lat2Text;         // site 2 latitude, degrees, north positive
  std::string lon2Text;         // site 2 longitude, degrees, east positive
  std::string timeText;         // time of the observation, UT, hh.mm
  std::string x1Text;           // planet on the solar disc from site 1, solar radii
  std::string y1Text;
  std::string x2Text;  // planet on the solar disc from site 2, solar radii
  std::string y2Text;

  // The inputs as numbers, and what the parallax makes of them.
  RunAnswers answers;         // the Sun and site screen's answers
  ParallaxRun parallaxRun{};  // the run's inputs and their latitude terms, kept for the run
  PassInputs pass;            // the pass's time (radians) and positions (solar radii)
  ParallaxResult result;      // the pass's parallax and everything it derives

  // The pass's numbers as last accepted (Enter keeps them unconverted).
  KeptNumber timeKept;
  KeptNumber x1Kept;
  KeptNumber y1Kept;
  KeptNumber x2Kept;
  KeptNumber y2Kept;

  LabelTable labelTable{};
  std::uint8_t languageIndex = 0;
  PassText passText{};
};

// The label in the selected language.
inline std::string_view Label(const TransitState& state, std::size_t slot) {
  return state.labelTable[state.languageIndex][slot];
}

// The pass's fixed text for the selected language of state's label table.
void BuildPassText(TransitState& state);

// Fills the label table, selects English, sets every input to its built-in
// text, and writes the opening block: an empty line, the header banner, an
// empty line.
void StartEvaluation(TransitState& state);

// The program: start-up, the Sun and site screen once, then pass after pass of
// position entry, computation and report. It never returns: the end of
// standard input ends the run from within the prompt (status 0), as a fatal
// error does (status 1), through EndRun. Each call starts afresh, so that
// RunInProcess can run the dialogue again and again.
[[noreturn]] void RunProgram();

}  // namespace quorvel
