#include "evaluation/transit_state.hpp"

int main() {
  return quorvel::RunProgram();
}
