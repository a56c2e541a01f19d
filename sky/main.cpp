/*
 * Passes the arguments to RunSky and returns its exit status.
 */
#include <iostream>

#include "sky/cli/command.hpp"

int main(int argc, char* argv[]) {
  return quorvel::sky::cli::RunSky(argc, argv, std::cout, std::cerr);
}
