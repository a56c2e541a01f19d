// Whether a piece of arithmetic raises one of the exceptions the program
// traps (invalid operation, division by zero, overflow). The program runs with
// those traps on, so a trap where none is due is a false fatal report, and a
// missing one a failure the program would not report.
#pragma once

#include <csetjmp>
#include <csignal>

#include "console/fatal.hpp"

namespace quorvel::fuzz {

inline sigjmp_buf trapJump;

inline void OnTrap(int) {
  siglongjmp(trapJump, 1);
}

// Runs f with the traps on; true when it trapped (f is then cut short).
template <typename F>
bool Traps(F&& f) {
  struct sigaction action {};
  struct sigaction previous {};
  action.sa_handler = OnTrap;
  sigemptyset(&action.sa_mask);
  sigaction(SIGFPE, &action, &previous);
  bool trapped = true;
  if (sigsetjmp(trapJump, 1) == 0) {
    EnableFloatingPointTraps();
    f();
    trapped = false;
  }
  DisableFloatingPointTraps();
  sigaction(SIGFPE, &previous, nullptr);
  return trapped;
}

}  // namespace quorvel::fuzz
