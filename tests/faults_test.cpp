// Faults around the program, end to end on the built program: standard output
// that fails, standard input that cannot be read, header files that are no
// regular file, and inputs of extreme size.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "output_form.hpp"
#include "program_run.hpp"

namespace quorvel::testing {
namespace {

namespace fs = std::filesystem;

const fs::path TranscriptsDir = QUORVEL_TRANSCRIPTS_DIR;

constexpr std::size_t KiB = 1024;
constexpr std::size_t MiB = 1024 * KiB;

// Every answer Enter: one pass with the defaults, then the end of input.
std::string DefaultPass() {
  return std::string(15, '\n');
}

// A run with the given input in an empty working directory.
ProgramRun RunWithInput(const std::string& input, OutputTo outputTo = OutputTo::File,
                        const fs::path& outputPath = {}) {
  TemporaryDirectory work;
  const fs::path inputPath = work.path / "input";
  WriteFile(inputPath, input);
  ProgramSetup setup(work.path, inputPath);
  setup.outputTo = outputTo;
  setup.outputPath = outputPath;
  return RunProgram(setup);
}

// Everything after the text's last "Exception ": the report, if there is one.
std::string LastReport(const std::string& text) {
  const std::size_t start = text.rfind("Exception ");
  return start == std::string::npos ? std::string() : text.substr(start);
}

// A failing standard output cannot carry the report; it goes to standard
// error instead, so the reason is not lost.
TEST(Faults, StandardOutputThatFailsEndsWithStatusOneAndTheReportOnStandardError) {
  struct Case {
    const char* name;
    OutputTo outputTo;
    const char* outputPath;
    const char* text;
  };
  const Case cases[] = {
      // A reader that has gone: no death by SIGPIPE, the write error instead.
      {"closed pipe", OutputTo::ClosedPipe, "", "E/A-Fehler 32"},
      {"/dev/full", OutputTo::Path, "/dev/full", "Zu wenig Speicherplatz"},
  };
  for (const Case& c : cases) {
    std::string input;
    for (int pass = 0; pass < 200; ++pass) input += DefaultPass();
    const ProgramRun run = RunWithInput(input, c.outputTo, c.outputPath);
    EXPECT_FALSE(run.timedOut) << c.name;
    EXPECT_EQ(run.status, 1) << c.name;
    const std::string report = LastReport(run.errors);
    EXPECT_EQ(ReportError(report, "quorvel"), "") << c.name;
    EXPECT_TRUE(report.ends_with(std::string("\n") + c.text + ".\r\n"))
        << c.name << ": " << run.errors;
  }
}

TEST(Faults, StandardInputThatIsADirectoryIsAFatalIoError) {
  TemporaryDirectory work;
  const ProgramRun run = RunProgram(ProgramSetup(work.path, work.path));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(OutputFormError(run.output, run.status), "");
  // The opening block and the first prompt are out before the read fails.
  EXPECT_TRUE(run.output.find("(74.204) Exception EInOutError in Modul quorvel bei ") !=
              std::string::npos)
      << run.output;
  EXPECT_TRUE(run.output.ends_with("\nE/A-Fehler 21.\r\n")) << run.output;
}

// Only a regular file is a banner. A name that leads nowhere, a directory, a
// FIFO (whose open would wait for a writer for ever) and a device (/dev/zero
// would be one endless line) all mean: no banner, and the run goes on.
TEST(Faults, HeaderThatIsNoRegularFileGivesNoBanner) {
  const std::string noBanner = ReadFile(TranscriptsDir / "start-end-of-input" / "expected");
  struct Case {
    const char* name;
    void (*make)(const fs::path& header, const fs::path& elsewhere);
    bool banner;
  };
  const Case cases[] = {
      {"dangling symbolic link",
       [](const fs::path& header, const fs::path& elsewhere) {
         fs::create_symlink(elsewhere / "missing", header);
       },
       false},
      {"directory", [](const fs::path& header, const fs::path&) { fs::create_directory(header); },
       false},
      {"FIFO",
       [](const fs::path& header, const fs::path&) { ASSERT_EQ(mkfifo(header.c_str(), 0644), 0); },
       false},
      {"link to /dev/zero",
       [](const fs::path& header, const fs::path&) { fs::create_symlink("/dev/zero", header); },
       false},
      {"link to /dev/null",
       [](const fs::path& header, const fs::path&) { fs::create_symlink("/dev/null", header); },
       false},
      {"link to a regular file",
       [](const fs::path& header, const fs::path& elsewhere) {
         fs::copy_file(TranscriptsDir / "header-three-lines" / "quorvel.txt",
                       elsewhere / "banner.txt");
         fs::create_symlink(elsewhere / "banner.txt", header);
       },
       true},
  };
  for (const Case& c : cases) {
    TemporaryDirectory work;
    TemporaryDirectory elsewhere;
    c.make(work.path / "quorvel.txt", elsewhere.path);
    WriteFile(elsewhere.path / "input", "");
    ProgramSetup setup(work.path, elsewhere.path / "input");
    setup.timeLimit = std::chrono::seconds(20);
    setup.memoryLimitKiB = 512L * 1024;
    const ProgramRun run = RunProgram(setup);
    EXPECT_FALSE(run.timedOut) << c.name;
    EXPECT_FALSE(run.outgrew) << c.name;
    EXPECT_EQ(run.status, 0) << c.name;
    if (c.banner) {
      EXPECT_EQ(run.output, ReadFile(TranscriptsDir / "header-three-lines" / "expected")) << c.name;
    } else {
      EXPECT_EQ(run.output, noBanner) << c.name;
    }
  }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool MemoryIsMeasurable = false;  // the sanitizer's shadow and quarantine count too
#else
constexpr bool MemoryIsMeasurable = true;
#endif

// Texts of any length: the right ascension answered with a very long line, then
// the defaults for two passes. A number equal to the default (however many
// digits it takes) must give the default's results; a text that is no number
// is shown back as the default, in full, and rejected again.
//
// The peak memory the kernel reports for a child counts whatever its parent had
// resident when it forked, so the long lines are written to the input file in
// pieces and only held by the test after the run.
TEST(Faults, VeryLongLinesAreHandledWithMemoryBoundedByTheLine) {
  constexpr std::string_view Prompt = "                         Right ascension in deg: ";
  struct Case {
    const char* name;
    std::string head;
    char fill;
    std::size_t fillCount;
    std::string tail;
    bool rejected;  // shown back with the bell, then answered with 74.204
  };
  const Case cases[] = {
      // 74.204 and then a 1 at the 4,997th decimal: the same double as 74.204.
      {"5,000-digit number", "74.204", '0', 4993, "1", false},
      {"5,000-digit number with a comma", "0074,204", '0', 4991, "9", false},
      {"100 MiB number", "", '0', 100 * MiB, "74.204", false},
      {"100 MiB of text", "#", 'x', 100 * MiB, "#", true},
  };
  for (const Case& c : cases) {
    TemporaryDirectory work;
    const fs::path inputPath = work.path / "input";
    {
      std::ofstream input(inputPath, std::ios::binary);
      input << c.head;
      const std::string piece(MiB, c.fill);
      for (std::size_t left = c.fillCount; left > 0; left -= std::min(left, piece.size())) {
        input.write(piece.data(), static_cast<std::streamsize>(std::min(left, piece.size())));
      }
      input << c.tail << '\n';
      if (c.rejected) input << "74.204\n";
      input << std::string(19, '\n');
    }
    const ProgramRun run = RunProgram(ProgramSetup(work.path, inputPath));

    std::string expected = ReadFile(TranscriptsDir / "defaults-two-passes" / "expected");
    if (c.rejected) {
      const std::string shown = std::string(Prompt) + " (74.204) ";
      expected.insert(expected.find(shown) + shown.size(),
                      "\a" + std::string(Prompt) + " (" + c.head +
                          std::string(c.fillCount, c.fill) + c.tail + ") ");
    }
    EXPECT_EQ(run.status, 0) << c.name;
    EXPECT_EQ(run.errors, "") << c.name;
    EXPECT_TRUE(run.output == expected)
        << c.name << ": " << run.output.size() << " bytes, expected " << expected.size();

    // The line is held twice: as it is read and as the shown default.
    const std::size_t lineKiB = (c.head.size() + c.fillCount + c.tail.size()) / 1024;
    const long boundKiB = static_cast<long>(2 * lineKiB + 48 * KiB);
    if (MemoryIsMeasurable) {
      EXPECT_LE(run.peakKiB, boundKiB) << c.name;
    }
    std::printf("%-32s peak %ld KiB for a line of %zu KiB\n", c.name, run.peakKiB, lineKiB);
  }
}

// The program started with standard input and output each a pipe, the test
// holding the other ends: what the program reads is written by the test, when
// it likes, and what it writes is read by the test, when it likes.
struct PipedProgram {
  pid_t pid = -1;
  int input = -1;   // the test writes the program's standard input here
  int output = -1;  // and reads its standard output here
};

PipedProgram StartPiped(const fs::path& workDir, bool nonBlocking) {
  int in[2];
  int out[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0) std::abort();
  if (nonBlocking) {
    // The program's own ends, as another program might have left them.
    ::fcntl(in[0], F_SETFL, ::fcntl(in[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(out[1], F_SETFL, ::fcntl(out[1], F_GETFL) | O_NONBLOCK);
  }
  const pid_t pid = fork();
  if (pid == 0) {
    const rlimit noCore{0, 0};  // a death by signal leaves no core file
    setrlimit(RLIMIT_CORE, &noCore);
    if (dup2(in[0], 0) < 0 || dup2(out[1], 1) < 0 || chdir(workDir.c_str()) != 0) _exit(127);
    ::close(in[1]);
    ::close(out[0]);
    signal(SIGPIPE, SIG_DFL);
    execl(ProgramPath().c_str(), "quorvel", static_cast<char*>(nullptr));
    _exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  return {pid, in[1], out[0]};
}

// Exit status, or minus the signal that ended the process.
int WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) != pid) {
    if (errno != EINTR) std::abort();
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// Reads the pipe until it has been closed (or, with until, up to that text).
std::string ReadPipe(int fd, const std::string& until = {}) {
  std::string bytes;
  char chunk[4096];
  while (until.empty() || bytes.find(until) == std::string::npos) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  return bytes;
}

// A terminal that another program left non-blocking, or a pipe set so:
// reading and writing fail with EAGAIN whenever there is nothing to read or no
// room to write, which once ended the run with "E/A-Fehler 11". Here the
// input comes in small pieces with pauses and the output is read only after
// the pipe has filled up; the run must still give every byte of a plain run.
TEST(Faults, NonBlockingStandardInputAndOutputThroughPipesAreWaitedFor) {
  std::string input;
  for (int pass = 0; pass < 200; ++pass) input += DefaultPass();
  const ProgramRun plain = RunWithInput(input);
  ASSERT_EQ(plain.status, 0);
  ASSERT_GT(plain.output.size(), 4 * (64 * KiB)) << "the output must fill the pipe";

  TemporaryDirectory work;
  const PipedProgram program = StartPiped(work.path, /*nonBlocking=*/true);
  // A program that ends early must fail the test, not end it by SIGPIPE.
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  std::thread writer([&input, fd = program.input] {
    constexpr std::size_t Piece = 700;
    for (std::size_t at = 0; at < input.size(); at += Piece) {
      const std::size_t size = std::min(Piece, input.size() - at);
      if (::write(fd, input.data() + at, size) != static_cast<ssize_t>(size)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::close(fd);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the output pipe fills
  const std::string output = ReadPipe(program.output);
  writer.join();
  std::signal(SIGPIPE, previous);
  ::close(program.output);
  EXPECT_EQ(WaitFor(program.pid), 0);
  EXPECT_TRUE(output == plain.output)
      << output.size() << " bytes, expected " << plain.output.size() << "; ends with "
      << output.substr(output.size() > 200 ? output.size() - 200 : 0);
}

// A SIGFPE sent with kill is no floating-point failure of the program: it must
// not be reported as one (at an address made up from the sender's data), but
// end the process as the signal's default action does.
TEST(Faults, SigfpeSentFromOutsideIsNotReportedAsAFloatingPointFault) {
  TemporaryDirectory work;
  const PipedProgram program = StartPiped(work.path, /*nonBlocking=*/false);
  // Waiting at the first prompt.
  const std::string shown = ReadPipe(program.output, "(74.204) ");
  ASSERT_NE(shown.find("(74.204) "), std::string::npos) << shown;
  ASSERT_EQ(::kill(program.pid, SIGFPE), 0);
  const int status = WaitFor(program.pid);
  const std::string rest = ReadPipe(program.output);
  ::close(program.input);
  ::close(program.output);
  EXPECT_EQ(status, -SIGFPE);
  EXPECT_EQ(rest, "");
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool AddressSpaceCanBeLimited = false;  // the sanitizer reserves terabytes of shadow
#else
constexpr bool AddressSpaceCanBeLimited = true;
#endif

// Memory that runs out is the program's own fatal report, written like the
// others after everything produced before it, not an abort by the C++ library
// (status 134, an English message, pending output lost).
TEST(Faults, OutOfMemoryIsTheProgramsOwnReport) {
  if (!AddressSpaceCanBeLimited) GTEST_SKIP() << "no address space limit under the sanitizer";
  TemporaryDirectory inputs;
  const fs::path longLine = inputs.path / "long-line";
  {
    std::ofstream file(longLine, std::ios::binary);
    const std::string piece(MiB, 'x');
    for (int i = 0; i < 200; ++i) file << piece;
    file << '\n';
  }
  struct Case {
    const char* name;
    fs::path input;
  };
  const Case cases[] = {
      {"a line that never ends (/dev/zero)", "/dev/zero"},
      {"a line of 200 MiB", longLine},
  };
  // The opening block and the first prompt, as the end of the input shows them.
  std::string opening = ReadFile(TranscriptsDir / "start-end-of-input" / "expected");
  opening.resize(opening.size() - 2);  // without the line end the end of the input adds
  for (const Case& c : cases) {
    TemporaryDirectory work;
    ProgramSetup setup(work.path, c.input);
    setup.addressSpaceKiB = 300000;  // ulimit -v 300000
    const ProgramRun run = RunProgram(setup);
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.errors, "") << c.name;
    EXPECT_EQ(OutputFormError(run.output, run.status), "") << c.name;
    EXPECT_TRUE(run.output.starts_with(opening + "Exception EOutOfMemory in Modul quorvel bei "))
        << c.name << ": " << run.output.substr(0, 2000);
    EXPECT_TRUE(run.output.ends_with("\nZu wenig Arbeitsspeicher.\r\n")) << c.name;
  }
}

// A limit on the size of the files the program may write (ulimit -f) is met
// like a full disk: every byte up to the limit written, then the I/O error
// report (EFBIG is 27) on standard error and status 1, not death by SIGXFSZ.
TEST(Faults, FileSizeLimitIsAnIoErrorReport) {
  std::string input;
  for (int pass = 0; pass < 200; ++pass) input += DefaultPass();
  const ProgramRun plain = RunWithInput(input);
  ASSERT_EQ(plain.status, 0);

  TemporaryDirectory work;
  const fs::path inputPath = work.path / "input";
  WriteFile(inputPath, input);
  ProgramSetup setup(work.path, inputPath);
  setup.fileSizeBytes = 100L * 1024;  // ulimit -f 100
  const ProgramRun run = RunProgram(setup);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.output == plain.output.substr(0, 100 * KiB)) << run.output.size() << " bytes";
  const std::string report = LastReport(run.errors);
  EXPECT_EQ(ReportError(report, "quorvel"), "");
  EXPECT_TRUE(report.ends_with("\nE/A-Fehler 27.\r\n")) << run.errors;
}

// The banner's lines are copied out as they are read, never held whole: a
// banner of one line of any length needs no more memory than a short one.
TEST(Faults, EndlessBannerLineNeedsNoMoreMemory) {
  constexpr long GiB = 1024L * 1024 * 1024;
  // In memory when the machine has it: there the file's hole reads as zeros
  // at once, where a disk's file system fills the page cache with them (5 GiB
  // took ten seconds of the kernel's time).
  TemporaryDirectory work(::access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm" : "/tmp");
  {
    // Sparse: no disk is used, the file reads as 5 GiB of byte 0 on one line.
    const int fd = ::open((work.path / "quorvel.txt").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 5 * GiB), 0);
    ::close(fd);
  }
  WriteFile(work.path / "input", "");
  ProgramSetup setup(work.path, work.path / "input");
  setup.outputTo = OutputTo::Path;
  setup.outputPath = "/dev/null";
  setup.memoryLimitKiB = 256L * 1024;
  const ProgramRun run = RunProgram(setup);
  EXPECT_FALSE(run.outgrew);
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.status, 0);
  if (MemoryIsMeasurable) {
    EXPECT_LT(run.peakKiB, 16 * 1024);
  }
  std::printf("5 GiB banner line: peak %ld KiB\n", run.peakKiB);
}

// The same bytes as before, for a first banner line of 3 MiB that crosses many
// blocks of the reader and holds CRs, which are dropped.
TEST(Faults, LongBannerLineGivesTheSameBytes) {
  const fs::path model = TranscriptsDir / "header-three-lines";
  const std::string banner = ReadFile(model / "quorvel.txt");
  const std::string firstLine = "Transit of Venus 2012";
  ASSERT_TRUE(banner.starts_with(firstLine + "\r\n"));
  std::string longLine;
  std::string shownLine;
  while (longLine.size() < 3 * MiB) {
    longLine += "Transit\r of Venus\r\r 2012 ";
    shownLine += "Transit of Venus 2012 ";
  }
  std::string expected = ReadFile(model / "expected");
  ASSERT_TRUE(expected.starts_with("\r\n" + firstLine + "\r\n"));
  expected.replace(2, firstLine.size(), shownLine);

  TemporaryDirectory work;
  WriteFile(work.path / "quorvel.txt", longLine + banner.substr(firstLine.size()));
  WriteFile(work.path / "input", "");
  const ProgramRun run = RunProgram(ProgramSetup(work.path, work.path / "input"));
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.output == expected) << run.output.size() << " bytes, want " << expected.size();
}

}  // namespace
}  // namespace quorvel::testing
