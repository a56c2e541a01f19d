// Faults around the program, end to end on the built program: standard output
// that fails, standard input that cannot be read, header files that are no
// regular file, and inputs of extreme size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "output_form.hpp"
#include "program_run.hpp"

namespace quorvel::testing {
namespace {

namespace fs = std::filesystem;

const fs::path TranscriptsDir = QUORVEL_TRANSCRIPTS_DIR;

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
    setup.memoryLimitKiB = 512 * 1024;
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
  constexpr std::size_t MiB = 1024 * 1024;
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
    const long boundKiB = static_cast<long>(2 * lineKiB + 48 * 1024);
    if (MemoryIsMeasurable) {
      EXPECT_LE(run.peakKiB, boundKiB) << c.name;
    }
    std::printf("%-32s peak %ld KiB for a line of %zu KiB\n", c.name, run.peakKiB, lineKiB);
  }
}

}  // namespace
}  // namespace quorvel::testing
