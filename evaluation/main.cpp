/*
 * Starts the dialogue only when the command line got no reply.
 */
#include "evaluation/command_line.hpp"
#include "evaluation/transit_state.hpp"

int main(int argc, char* argv[]) {
  if (quorvel::AnswerCommandLine(argc, argv)) return 0;
  quorvel::RunProgram();
}
