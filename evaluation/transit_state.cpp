#include "evaluation/transit_state.hpp"

#include <cstring>

#include "console/fatal.hpp"
#include "console/header_file.hpp"
#include "console/output.hpp"
#include "console/prompt.hpp"
#include "evaluation/screens.hpp"

namespace quorvel {
namespace {

void FillLabelTable(LabelTable& table) {
  table = {};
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
  // Slots 17 to 19 are reserved and stay empty in both languages.
  for (auto& row : table) row[17] = row[18] = row[19] = {};
}

void SetInitialTexts(TransitState& state) {
  state.sunRaText = "74.204";
  state.sunDecText = "22.645";
  state.sunRadiusText = "15.76";
  state.siderealText = "16:59:14";
  state.sunDistanceText = "1.014";
  state.radiusRatioText = "0.715";
  state.lat1Text = "-33.862";
  state.lon1Text = "151.205";
  state.lat2Text = "61.167";
  state.lon2Text = "-149.983";
  state.timeText = "01.45";
  state.x1Text = "0.210490";
  state.y1Text = "0.569903";
  state.x2Text = "0.220447";
  state.y2Text = "0.534475";
}

}  // namespace

void WriteUnderlinedHeading(std::string_view heading) {
  const std::size_t size = 2 * (heading.size() + LineEnd.size());
  if (size > OutputSpaceMax) {
    WriteLine(heading);
    WriteRepeated('=', heading.size());
    WriteLine();
    return;
  }
  // Both lines in one piece of the buffer.
  char* out = OutputSpace(size);
  out = PutText(PutText(out, heading), LineEnd);
  std::memset(out, '=', heading.size());
  PutText(out + heading.size(), LineEnd);
  CommitOutput(size);
}

void StartEvaluation(TransitState& state) {
  FillLabelTable(state.labelTable);
  state.languageIndex = 1;
  SetInitialTexts(state);
  WriteLine();
  ShowHeaderFile(HeaderFileName, VersionText);
  WriteLine();
}

void RunProgram() {
  InstallFatalErrorHandling();
  RestartStandardInput();
  static TransitState state;
  state = TransitState{};
  StartEvaluation(state);
  EnterSunAndSites(state);
  ComputeSunVector(state);
  for (;;) {
    EnterPositions(state);
    ComputeParallax(state);
    ReportResults(state);
  }
}

}  // namespace quorvel
