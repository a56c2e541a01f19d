// The fixed text of a pass, built once per run, piece by piece against the
// text written out here in full for both languages (the English one is also
// in every transcript).
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "evaluation/transit_state.hpp"

namespace quorvel {
namespace {

std::string Blanks(std::size_t n) {
  return std::string(n, ' ');
}

// Each piece's text in German (language 0) and in English (language 1).
struct Case {
  PassPiece piece;
  std::string german;
  std::string english;
};

const Case Cases[] = {
    {TimeLead, "\r\n", "\r\n"},
    {TimePrompt, Blanks(29) + "Time (UT in hh.mm): ", Blanks(29) + "Time (UT in hh.mm): "},
    {X1Prompt, Blanks(45) + "x1: ", Blanks(45) + "x1: "},
    {Y1Prompt, Blanks(45) + "y1: ", Blanks(45) + "y1: "},
    {X2Prompt, Blanks(45) + "x2: ", Blanks(45) + "x2: "},
    {Y2Prompt, Blanks(45) + "y2: ", Blanks(45) + "y2: "},
    {Position1Lead,
     "\r\nRechtwinklige Koordinaten des Planeten auf der Sonnenscheibe:\r\n"
     "=============================================================\r\n"
     "Position 1:\r\n===========\r\n",
     "\r\nVenus's rectangular coordinates on the Sun's disc\r\n"
     "=================================================\r\n"
     "Position 1:\r\n===========\r\n"},
    {Position2Lead, "\r\nPosition 2:\r\n===========\r\n", "\r\nPosition 2:\r\n===========\r\n"},
    {BetaLead,
     "\r\nErgebnisse:\r\n===========\r\n" + Blanks(26) + "Parallaktische Verschiebung beta :",
     "\r\nResults:\r\n========\r\n" + Blanks(29) + "Parallactic displacement beta :"},
    {DeltaLead, "\"\r\n" + Blanks(20) + "Linearer Abstand der beiden Beobachter :",
     "\"\r\n" + Blanks(16) + "Linear distance of the two observers Delta :"},
    {ProjectedLead,
     " RE\r\n" + Blanks(3) + "Projizierter Abstand der beiden Beobachter Delta*sin(w) :",
     " RE\r\n" + Blanks(27) + "Projected distance Delta*sin(w) :"},
    {ParallaxLead, " RE\r\n\r\n" + Blanks(35) + "Parallaxe der Sonne piS :",
     " RE\r\n\r\n" + Blanks(35) + "Parallax of the Sun piS :"},
    {UnitLead, "\"\r\n" + Blanks(34) + "1 Astronomical Unit (AU) : ",
     "\"\r\n" + Blanks(34) + "1 Astronomical Unit (AU) : "},
    {ResultsEnd, " RE\r\n\r\n", " RE\r\n\r\n"},
};

TEST(PassText, EveryPieceInBothLanguages) {
  static TransitState state;  // large: not on the stack
  for (const std::uint8_t language : {std::uint8_t{0}, std::uint8_t{1}}) {
    state = TransitState{};
    state.labelTable = BuiltInLabels;
    state.languageIndex = language;
    BuildPassText(state);
    for (const Case& c : Cases) {
      EXPECT_EQ(Piece(state.passText, c.piece), language == 0 ? c.german : c.english)
          << "language " << int{language} << ", piece " << std::size_t{c.piece};
    }
  }
}

}  // namespace
}  // namespace quorvel
