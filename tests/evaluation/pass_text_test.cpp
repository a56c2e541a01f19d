// The fixed text of a pass, built once per run, piece by piece against the
// text written out here in full for both languages (the English one is also
// in every transcript).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "evaluation/transit_state.hpp"

namespace quorvel {
namespace {

std::string Blanks(std::size_t n) {
  return std::string(n, ' ');
}

struct Expected {
  PassPiece piece;
  std::string text;
};

void ExpectPieces(std::uint8_t language, const std::vector<Expected>& expected) {
  static TransitState state;  // large: not on the stack
  state = TransitState{};
  state.labelTable = BuiltInLabels;
  state.languageIndex = language;
  BuildPassText(state);
  for (const Expected& e : expected) {
    EXPECT_EQ(Piece(state.passText, e.piece), e.text)
        << "language " << int{language} << ", piece " << std::size_t{e.piece};
  }
}

TEST(PassText, English) {
  ExpectPieces(
      1, {
             {TimeLead, "\r\n"},
             {TimePrompt, Blanks(29) + "Time (UT in hh.mm): "},
             {X1Prompt, Blanks(45) + "x1: "},
             {Y1Prompt, Blanks(45) + "y1: "},
             {X2Prompt, Blanks(45) + "x2: "},
             {Y2Prompt, Blanks(45) + "y2: "},
             {Position1Lead,
              "\r\nVenus's rectangular coordinates on the Sun's disc\r\n"
              "=================================================\r\n"
              "Position 1:\r\n===========\r\n"},
             {Position2Lead, "\r\nPosition 2:\r\n===========\r\n"},
             {BetaLead,
              "\r\nResults:\r\n========\r\n" + Blanks(29) + "Parallactic displacement beta :"},
             {DeltaLead, "\"\r\n" + Blanks(16) + "Linear distance of the two observers Delta :"},
             {ProjectedLead, " RE\r\n" + Blanks(27) + "Projected distance Delta*sin(w) :"},
             {ParallaxLead, " RE\r\n\r\n" + Blanks(35) + "Parallax of the Sun piS :"},
             {UnitLead, "\"\r\n" + Blanks(34) + "1 Astronomical Unit (AU) : "},
             {ResultsEnd, " RE\r\n\r\n"},
         });
}

TEST(PassText, German) {
  ExpectPieces(
      0, {
             {TimeLead, "\r\n"},
             {TimePrompt, Blanks(29) + "Time (UT in hh.mm): "},
             {X1Prompt, Blanks(45) + "x1: "},
             {Y1Prompt, Blanks(45) + "y1: "},
             {X2Prompt, Blanks(45) + "x2: "},
             {Y2Prompt, Blanks(45) + "y2: "},
             {Position1Lead,
              "\r\nRechtwinklige Koordinaten des Planeten auf der Sonnenscheibe:\r\n"
              "=============================================================\r\n"
              "Position 1:\r\n===========\r\n"},
             {Position2Lead, "\r\nPosition 2:\r\n===========\r\n"},
             {BetaLead, "\r\nErgebnisse:\r\n===========\r\n" + Blanks(26) +
                            "Parallaktische Verschiebung beta :"},
             {DeltaLead, "\"\r\n" + Blanks(20) + "Linearer Abstand der beiden Beobachter :"},
             {ProjectedLead,
              " RE\r\n" + Blanks(3) + "Projizierter Abstand der beiden Beobachter Delta*sin(w) :"},
             {ParallaxLead, " RE\r\n\r\n" + Blanks(35) + "Parallaxe der Sonne piS :"},
             {UnitLead, "\"\r\n" + Blanks(34) + "1 Astronomical Unit (AU) : "},
             {ResultsEnd, " RE\r\n\r\n"},
         });
}

}  // namespace
}  // namespace quorvel
