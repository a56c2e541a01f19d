// Fatal errors.
//
// A computation without result (an invalid floating-point operation, a division
// of a non-zero number by zero, an overflow) and any input or output error end
// the run. Whatever is buffered for standard output is written first, then a
// report of two lines:
//
//   Exception <kind> in Modul <program file name> bei <8 hex digits>.<LF>
//   <text>.<CR LF>
//
// and the process exits with status 1. When the report cannot be written to
// standard output (the failure is standard output's own), it goes to standard
// error instead. The texts are Windows-1252 bytes, as the program's other
// literals (\374 is u umlaut, \366 o umlaut). The hex digits are the code
// address of the failure, counted from the start of the executable image so
// that they are the same from run to run.
//
// Floating-point failures need no checks in the arithmetic: the run enables the
// invalid, divide-by-zero and overflow traps, and the SIGFPE handler turns the
// trap into the report. Underflow and inexact results pass silently. A SIGFPE
// that the processor did not raise (one sent with kill) is no floating-point
// failure: it ends the process as the signal's default action does. Memory that
// cannot be had (a line too long for the memory there is) is the report of kind
// EOutOfMemory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorvel {

enum class FatalKind { InvalidOp, ZeroDivide, Overflow, InOutError, OutOfMemory };

std::string_view FatalKindName(FatalKind kind);

// The report's text for an input/output error number, without the final point:
// the table's text, or "E/A-Fehler" and the number. Writes into out (at least
// IoErrorTextCapacity bytes) and returns its length. Async-signal-safe.
inline constexpr std::size_t IoErrorTextCapacity = 64;
std::size_t IoErrorText(int number, char* out);

// The same for a POSIX errno: the table's text where the meaning matches
// (ENOENT 2 file not found, ENAMETOOLONG 3 invalid file name, EMFILE and ENFILE
// 4 too many open files, EACCES and EPERM 5 access denied, ENOSPC and EDQUOT
// 101 disk full), "E/A-Fehler" and the errno otherwise.
std::size_t IoErrorTextForErrno(int errnoValue, char* out);

// Formats the two-line report into out (at least 512 bytes); returns its length.
// Async-signal-safe: no allocation, no locale.
std::size_t FormatFatalReport(FatalKind kind, std::string_view text, std::uint32_t address,
                              std::string_view moduleName, char* out);

// Sets up fatal-error handling for the run: remembers the program's file name,
// installs the SIGFPE handler and the handler of failed allocations, ignores
// SIGPIPE and SIGXFSZ (a closed output or one past the file-size limit is then
// a write error with a report and status 1, not a silent death) and enables
// the floating-point traps.
void InstallFatalErrorHandling();

// Enables or disables the invalid, divide-by-zero and overflow traps.
void EnableFloatingPointTraps();
void DisableFloatingPointTraps();

// Ends the run with the fatal report for an input/output error (errno value).
// The address reported is that of the caller.
[[noreturn]] void FatalIoError(int errnoValue);

// Ends the run with an exit status: 0 at the end of the input, 1 after a fatal
// report. The process ends (status 0 through exit, so that it ends as any
// program does; 1 at once, as from a signal handler), unless the run is one of
// RunInProcess, to which control then returns. Async-signal-safe for status 1.
[[noreturn]] void EndRun(int status) noexcept;

// Runs run() in this process until it ends the run, and returns the status,
// without ending the process: for a fuzz target that drives the whole dialogue
// thousands of times a second. The signal dispositions, the handler of failed
// allocations and the floating-point environment are restored afterwards.
// Objects on the stack of run() are abandoned, not destroyed.
int RunInProcess(void (*run)());

}  // namespace quorvel
