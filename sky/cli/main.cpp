#include <csignal>
#include <cstdio>
#include <iostream>
#include <new>

#include "sky/cli/command.hpp"

int main(int argc, char* argv[]) {
  // A closed pipe or a file-size limit makes a write fail, which the command
  // reports (one line, status 1), instead of ending the process unannounced.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    return quorvel::sky::cli::RunSky(argc, argv, std::cout, std::cerr);
  } catch (const std::bad_alloc&) {
    // Out of memory outside the command itself: in the streams' own buffers.
    std::fputs("quorvel-sky: out of memory\n", stderr);
    return 1;
  }
}
