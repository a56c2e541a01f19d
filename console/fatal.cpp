#include "console/fatal.hpp"

#include <cerrno>
#include <cfenv>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include <setjmp.h>
#include <unistd.h>

#include "console/output.hpp"

// Start of the executable image, defined by the linker.
extern "C" const char
    __executable_start[];  // NOLINT(bugprone-reserved-identifier): the linker's name

namespace quorvel {
namespace {

constexpr int TrappedExceptions = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

char moduleName[256] = "quorvel";
std::size_t moduleNameSize = 7;

std::size_t Append(char* out, std::size_t pos, std::string_view text) {
  std::memcpy(out + pos, text.data(), text.size());
  return pos + text.size();
}

std::uint32_t ImageOffset(const void* address) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address) -
                                    reinterpret_cast<std::uintptr_t>(__executable_start));
}

std::string_view FloatingPointText(FatalKind kind) {
  switch (kind) {
    case FatalKind::InvalidOp: return "Ung\374ltige Gleitkommaoperation";
    case FatalKind::ZeroDivide: return "Gleitkommadivision durch Null";
    case FatalKind::Overflow: return "Gleitkomma\374berlauf";
    case FatalKind::InOutError:
    case FatalKind::OutOfMemory: break;
  }
  return {};
}

// The run in progress under RunInProcess, if any.
sigjmp_buf* inProcessRun = nullptr;
volatile int inProcessStatus = 0;

[[noreturn]] void Report(FatalKind kind, std::string_view text, std::uint32_t address) noexcept {
  char report[512];
  const std::size_t size =
      FormatFatalReport(kind, text, address, std::string_view(moduleName, moduleNameSize), report);
  WritePendingOutputRaw();
  // When standard output itself has failed (a full disk, a reader that has
  // gone), the report cannot go there: standard error gets it, so that the
  // reason for status 1 is not lost.
  if (WriteAllTo(OutputDescriptor(), report, size) != 0) {
    static_cast<void>(WriteAllTo(STDERR_FILENO, report, size));
  }
  EndRun(1);
}

void OnFloatingPointTrap(int signal, siginfo_t* info, void*) {
  // Sent by another process (kill, sigqueue: si_code 0 or below), not raised
  // by an instruction: there is no failed operation to report. The signal
  // takes its default course once the handler returns.
  if (info->si_code <= 0) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    ::raise(signal);  // blocked while this handler runs: delivered on return
    return;
  }
  FatalKind kind = FatalKind::InvalidOp;
  switch (info->si_code) {
    case FPE_FLTDIV:
    case FPE_INTDIV: kind = FatalKind::ZeroDivide; break;
    case FPE_FLTOVF: kind = FatalKind::Overflow; break;
    default: break;
  }
  Report(kind, FloatingPointText(kind), ImageOffset(info->si_addr));
}

// Installed with set_new_handler: an allocation that cannot be satisfied ends
// the run with the report, whatever was asked for (operator new would
// otherwise throw, and the uncaught exception abort with a message of the
// C++ library). Nothing here allocates.
void OnOutOfMemory() {
  Report(FatalKind::OutOfMemory, "Zu wenig Arbeitsspeicher",
         ImageOffset(__builtin_return_address(0)));
}

void RememberModuleName() {
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path);
  if (n <= 0) return;  // keep the built-in name
  std::string_view full(path, static_cast<std::size_t>(n));
  std::string_view base = full.substr(full.rfind('/') + 1);
  if (base.empty() || base.size() >= sizeof moduleName) return;
  std::memcpy(moduleName, base.data(), base.size());
  moduleNameSize = base.size();
}

// The table's number for an errno whose meaning the table has, 0 otherwise.
int TableNumber(int errnoValue) {
  switch (errnoValue) {
    case ENOENT: return 2;
    case ENAMETOOLONG: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM: return 5;
    case ENOSPC:
    case EDQUOT: return 101;
    default: return 0;
  }
}

// "E/A-Fehler" and the number.
std::size_t GenericIoErrorText(int number, char* out) {
  std::size_t pos = Append(out, 0, "E/A-Fehler ");
  unsigned magnitude =
      number < 0 ? 0U - static_cast<unsigned>(number) : static_cast<unsigned>(number);
  if (number < 0) out[pos++] = '-';
  char digits[10];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (count > 0) out[pos++] = digits[--count];
  return pos;
}

}  // namespace

std::string_view FatalKindName(FatalKind kind) {
  switch (kind) {
    case FatalKind::InvalidOp: return "EInvalidOp";
    case FatalKind::ZeroDivide: return "EZeroDivide";
    case FatalKind::Overflow: return "EOverflow";
    case FatalKind::InOutError: return "EInOutError";
    case FatalKind::OutOfMemory: return "EOutOfMemory";
  }
  return "EInOutError";
}

std::size_t IoErrorText(int number, char* out) {
  std::string_view text;
  switch (number) {
    case 2: text = "Datei nicht gefunden"; break;
    case 3: text = "Ung\374ltiger Dateiname"; break;
    case 4: text = "Zu viele ge\366ffnete Dateien"; break;
    case 5: text = "Dateizugriff verweigert"; break;
    case 100: text = "Versuch hinter dem Dateiende zu lesen"; break;
    case 101: text = "Zu wenig Speicherplatz"; break;
    case 106: text = "Ung\374ltige numerische Eingabe"; break;
    default: return GenericIoErrorText(number, out);
  }
  return Append(out, 0, text);
}

std::size_t IoErrorTextForErrno(int errnoValue, char* out) {
  // An errno outside the table keeps its own number, which may equal a table
  // number of another meaning (EIO is 5, as is access denied): never look it up.
  const int number = TableNumber(errnoValue);
  return number != 0 ? IoErrorText(number, out) : GenericIoErrorText(errnoValue, out);
}

std::size_t FormatFatalReport(FatalKind kind, std::string_view text, std::uint32_t address,
                              std::string_view module, char* out) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  module = module.substr(0, 255);
  text = text.substr(0, 200);
  std::size_t pos = Append(out, 0, "Exception ");
  pos = Append(out, pos, FatalKindName(kind));
  pos = Append(out, pos, " in Modul ");
  pos = Append(out, pos, module);
  pos = Append(out, pos, " bei ");
  for (int shift = 28; shift >= 0; shift -= 4) out[pos++] = Hex[(address >> shift) & 0xFU];
  pos = Append(out, pos, ".\n");
  pos = Append(out, pos, text);
  if (text.empty() || text.back() != '.') out[pos++] = '.';
  return Append(out, pos, "\r\n");
}

void EnableFloatingPointTraps() {
  std::feclearexcept(FE_ALL_EXCEPT);
  feenableexcept(TrappedExceptions);
}

void DisableFloatingPointTraps() {
  fedisableexcept(TrappedExceptions);
}

void InstallFatalErrorHandling() {
  RememberModuleName();

  // Under AddressSanitizer the runtime has a SIGFPE handler of its own, which
  // would print a crash report instead of ours. It lets a program's own
  // handler replace it (its option allow_user_segv_handler, on by default and
  // pinned in the sanitize test preset), and this one is installed after the
  // runtime's, so it wins: the fatal transcripts pass under the sanitize build.
  // Turning the runtime's handling off (handle_sigfpe=0) instead would have to
  // be set wherever the program runs.
  struct sigaction action {};
  action.sa_sigaction = OnFloatingPointTrap;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGFPE, &action, nullptr);

  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  std::set_new_handler(OnOutOfMemory);
  EnableFloatingPointTraps();
}

__attribute__((noinline)) void FatalIoError(int errnoValue) {
  char text[IoErrorTextCapacity];
  const std::size_t size = IoErrorTextForErrno(errnoValue, text);
  Report(FatalKind::InOutError, std::string_view(text, size),
         ImageOffset(__builtin_return_address(0)));
}

void EndRun(int status) noexcept {
  if (inProcessRun != nullptr) {
    inProcessStatus = status;
    siglongjmp(*inProcessRun, 1);
  }
  if (status == 0) std::exit(0);
  _exit(status);
}

int RunInProcess(void (*run)()) {
  struct sigaction fpeAction {};
  struct sigaction pipeAction {};
  struct sigaction fileSizeAction {};
  sigaction(SIGFPE, nullptr, &fpeAction);
  sigaction(SIGPIPE, nullptr, &pipeAction);
  sigaction(SIGXFSZ, nullptr, &fileSizeAction);
  const std::new_handler newHandler = std::get_new_handler();
  std::fenv_t environment;
  std::fegetenv(&environment);

  sigjmp_buf jump;
  inProcessStatus = 0;
  if (sigsetjmp(jump, 1) == 0) {
    inProcessRun = &jump;
    run();
  }
  inProcessRun = nullptr;

  std::fesetenv(&environment);
  std::set_new_handler(newHandler);
  sigaction(SIGFPE, &fpeAction, nullptr);
  sigaction(SIGPIPE, &pipeAction, nullptr);
  sigaction(SIGXFSZ, &fileSizeAction, nullptr);
  return inProcessStatus;
}

}  // namespace quorvel
