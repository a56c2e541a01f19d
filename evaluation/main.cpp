#include "evaluation/transit_state.hpp"

int main() {
  quorvel::RunProgram();
}
