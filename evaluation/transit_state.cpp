/*
 * Sets up the run's single state and drives the dialogue over it. Start-up fills the labels and
 * default texts, the Sun and site answers are entered and prepared once, and the endless loop
 * reuses them in every pass.
 */
#include "evaluation/transit_state.hpp"

#include <cstring>

#include "console/fatal.hpp"
#include "console/header_file.hpp"
#include "console/output.hpp"
#include "console/prompt.hpp"
#include "evaluation/screens.hpp"

namespace quorvel {
namespace {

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
  // Heading and underline are equally long, each with its line end: "Results:" with a two-byte
  // line end takes 2 * (8 + 2) = 20 bytes.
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
  state.labelTable = BuiltInLabels;
  state.languageIndex = 1;
  SetInitialTexts(state);
  WriteLine();
  ShowHeaderFile(HeaderFileName, VersionText);
  WriteLine();
}

void RunProgram() {
  InstallFatalErrorHandling();
  RestartStandardInput();
  // Static, so its strings stay reachable when a run ends without unwinding this frame; the
  // assignment then clears what an earlier run left.
  static TransitState state;
  state = TransitState{};
  StartEvaluation(state);
  EnterSunAndSites(state);
  PrepareRun(state);
  // Must follow StartEvaluation, which sets the labels and language it reads.
  BuildPassText(state);
  for (;;) {
    EnterPositions(state);
    ComputeParallax(state);
    ReportResults(state);
  }
}

}  // namespace quorvel
