// quorvel-sky run as its own process where the outside world fails it: files
// that are no regular files, links, modes, limits, signals, a closed pipe, a
// full disk and the end of memory. Each case was a fault once: a file replaced
// that should have been written to, a temporary file left behind, a death by
// signal, a failure without a word.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "io/write_file.hpp"
#include "tests/program_run.hpp"

namespace fs = std::filesystem;
using quorvel::testing::OutputTo;
using quorvel::testing::ProgramRun;
using quorvel::testing::ProgramSetup;
using quorvel::testing::ReadFile;
using quorvel::testing::RunProgram;
using quorvel::testing::TemporaryDirectory;
using quorvel::testing::WriteFile;

namespace {

const std::vector<std::string> Sites = {"--site1", "-33.862,151.205", "--site2", "61.167,-149.983"};

// quorvel-sky with the arguments, standard input from /dev/null unless given.
ProgramSetup SkySetup(const fs::path& work, std::vector<std::string> arguments,
                      const fs::path& input = "/dev/null") {
  ProgramSetup setup(work, input);
  setup.program = QUORVEL_SKY_PROGRAM;
  setup.arguments = std::move(arguments);
  setup.timeLimit = std::chrono::seconds(30);
  return setup;
}

std::vector<std::string> PlotTo(const std::string& output) {
  std::vector<std::string> arguments = {"plot"};
  arguments.insert(arguments.end(), Sites.begin(), Sites.end());
  arguments.insert(arguments.end(), {"2012-06-06", "-o", output});
  return arguments;
}

bool IsPicture(const std::string& text) {
  return text.starts_with("<?xml") && text.ends_with("</svg>\n");
}

// Every name in the folder, sorted.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A regular file's mode is kept, and the links leading to it stay links,
// including one that names no file yet; '-' is standard output.
TEST(SkyFaults, OutputFileKeepsItsModeAndItsLinks) {
  TemporaryDirectory work;
  WriteFile(work.path / "plain.svg", "old");
  fs::permissions(work.path / "plain.svg", fs::perms(0640));
  fs::create_directory(work.path / "real");
  WriteFile(work.path / "real" / "target.svg", "old");
  fs::permissions(work.path / "real" / "target.svg", fs::perms(0600));
  fs::create_symlink("real/target.svg", work.path / "link.svg");
  fs::create_symlink("link.svg", work.path / "link-to-link.svg");
  fs::create_symlink("real/new.svg", work.path / "dangling.svg");

  for (const char* name : {"plain.svg", "link.svg", "link-to-link.svg", "dangling.svg"}) {
    const ProgramRun run = RunProgram(SkySetup(work.path, PlotTo(name)));
    EXPECT_EQ(run.status, 0) << name << ": " << run.errors;
    EXPECT_EQ(run.errors, "") << name;
    EXPECT_EQ(run.output, "") << name;
  }
  EXPECT_TRUE(IsPicture(ReadFile(work.path / "plain.svg")));
  EXPECT_EQ(fs::status(work.path / "plain.svg").permissions(), fs::perms(0640));
  EXPECT_TRUE(IsPicture(ReadFile(work.path / "real" / "target.svg")));
  EXPECT_EQ(fs::status(work.path / "real" / "target.svg").permissions(), fs::perms(0600));
  EXPECT_TRUE(fs::is_symlink(work.path / "link.svg"));
  EXPECT_TRUE(fs::is_symlink(work.path / "link-to-link.svg"));
  EXPECT_TRUE(fs::is_symlink(work.path / "dangling.svg"));
  EXPECT_TRUE(IsPicture(ReadFile(work.path / "real" / "new.svg")));
  EXPECT_EQ(Names(work.path), (std::vector<std::string>{"dangling.svg", "link-to-link.svg",
                                                        "link.svg", "plain.svg", "real"}));
  EXPECT_EQ(Names(work.path / "real"), (std::vector<std::string>{"new.svg", "target.svg"}));

  const ProgramRun dash = RunProgram(SkySetup(work.path, PlotTo("-")));
  EXPECT_EQ(dash.status, 0) << dash.errors;
  EXPECT_TRUE(IsPicture(dash.output));
  EXPECT_FALSE(fs::exists(work.path / "-"));
}

// What is not a regular file is written to as it is: a FIFO's reader gets
// the picture, a device stays the device, and standard output named through
// /dev/fd is standard output. (/dev/stdout itself is not tried: a program
// that replaced it would break the machine's /dev for everyone.)
TEST(SkyFaults, OutputThatIsNoRegularFileIsWrittenThrough) {
  TemporaryDirectory work;
  const fs::path fifo = work.path / "picture-fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // Held open for reading and writing, so that the program's open does not
  // wait, with room for the whole picture.
  const int reader = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_GE(::fcntl(reader, F_SETPIPE_SZ, 1 << 20), 1 << 20);
  const ProgramRun toFifo = RunProgram(SkySetup(work.path, PlotTo(fifo.string())));
  EXPECT_EQ(toFifo.status, 0) << toFifo.errors;
  EXPECT_TRUE(fs::is_fifo(fifo));
  std::string received;
  char block[65536];
  for (ssize_t n = 0; (n = ::read(reader, block, sizeof block)) > 0;) {
    received.append(block, static_cast<std::size_t>(n));
  }
  ::close(reader);
  EXPECT_TRUE(IsPicture(received)) << received.size() << " bytes";

  const ProgramRun toStdout = RunProgram(SkySetup(work.path, PlotTo("/dev/fd/1")));
  EXPECT_EQ(toStdout.status, 0) << toStdout.errors;
  EXPECT_TRUE(IsPicture(toStdout.output));

  // Copies of /dev/null and /dev/full, made here so that a program that
  // replaced them would harm nothing; only root may make them.
  const fs::path null = work.path / "null";
  const fs::path full = work.path / "full";
  if (::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0 ||
      ::mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
    GTEST_SKIP() << "devices cannot be made here";
  }
  const ProgramRun toNull = RunProgram(SkySetup(work.path, PlotTo(null.string())));
  EXPECT_EQ(toNull.status, 0) << toNull.errors;
  EXPECT_TRUE(fs::is_character_file(null));
  const ProgramRun toFull = RunProgram(SkySetup(work.path, PlotTo(full.string())));
  EXPECT_EQ(toFull.status, 1);
  EXPECT_EQ(toFull.errors,
            "quorvel-sky: -o " + full.string() + ": cannot write: No space left on device\n");
  EXPECT_TRUE(fs::is_character_file(full));
  EXPECT_EQ(Names(work.path), (std::vector<std::string>{"full", "null", "picture-fifo"}));
}

// A file-size limit (ulimit -f) is an error like a full disk: one line,
// status 1, and no temporary file left, where SIGXFSZ once ended the run.
TEST(SkyFaults, FileSizeLimitIsAnErrorAndLeavesNoFile) {
  TemporaryDirectory work;
  ProgramSetup setup = SkySetup(work.path, PlotTo("limited.svg"));
  setup.fileSizeBytes = 10240;
  const ProgramRun run = RunProgram(setup);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, "quorvel-sky: -o limited.svg: cannot write: File too large\n");
  EXPECT_EQ(Names(work.path), std::vector<std::string>{});
}

// A signal during the write of the temporary file removes it before the
// signal ends the process as it would have.
TEST(SkyFaults, SignalDuringTheWriteLeavesNoFile) {
  TemporaryDirectory work(::access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm" : "/tmp");
  const std::string target = (work.path / "big.svg").string();
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    // Large enough to take milliseconds, so that the signal meets the write;
    // tried again in the rare case that the write was quicker.
    bool met = false;
    for (std::size_t size = std::size_t{16} << 20; !met && size <= std::size_t{256} << 20;
         size *= 2) {
      const std::string text(size, 'x');
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        std::signal(signal, SIG_DFL);
        const std::string problem = quorvel::sky::cli::WriteWholeFile(target, text);
        ::_exit(problem.empty() ? 0 : 1);
      }
      const std::string temporary =
          (work.path / (".quorvel-" + std::to_string(child) + ".tmp")).string();
      struct stat status {};
      int waited = 0;
      pid_t done = 0;
      while ((done = ::waitpid(child, &waited, WNOHANG)) == 0) {
        if (::stat(temporary.c_str(), &status) == 0) {
          ::kill(child, signal);
          ASSERT_EQ(::waitpid(child, &waited, 0), child);
          done = child;
          break;
        }
      }
      ASSERT_EQ(done, child);
      if (WIFEXITED(waited)) {
        ASSERT_EQ(WEXITSTATUS(waited), 0);
        fs::remove(target);
        continue;
      }
      met = true;
      EXPECT_TRUE(WIFSIGNALED(waited));
      EXPECT_EQ(WTERMSIG(waited), signal);
    }
    EXPECT_TRUE(met) << "every write ended before the signal came";
    EXPECT_EQ(Names(work.path), std::vector<std::string>{});
  }
}

// Standard output that cannot take the text: one line and status 1, for the
// results and for --help and --version alike; a closed pipe too, where
// SIGPIPE once ended the run with status 141.
TEST(SkyFaults, StandardOutputThatFailsIsOneLineAndStatus1) {
  TemporaryDirectory work;
  WriteFile(work.path / "one.csv",
            "date,time,x1,y1,x2,y2\n2012-06-06,01:30:00,-0.14,0.58,-0.15,0.55\n");
  std::vector<std::string> reduce = {"reduce"};
  reduce.insert(reduce.end(), Sites.begin(), Sites.end());
  reduce.emplace_back("one.csv");
  std::vector<std::string> plot = PlotTo("-");
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    OutputTo to;
    long fileSize;
    const char* why;
  };
  const Case cases[] = {
      {"reduce to /dev/full", reduce, OutputTo::Path, 0, "No space left on device"},
      {"--help to /dev/full", {"--help"}, OutputTo::Path, 0, "No space left on device"},
      {"--version to /dev/full", {"--version"}, OutputTo::Path, 0, "No space left on device"},
      {"almanac to /dev/full",
       {"almanac", "2012-06-06"},
       OutputTo::Path,
       0,
       "No space left on device"},
      {"plot past a file-size limit", plot, OutputTo::File, 10240, "File too large"},
      {"reduce to a closed pipe", reduce, OutputTo::ClosedPipe, 0, "Broken pipe"},
      {"plot to a closed pipe", plot, OutputTo::ClosedPipe, 0, "Broken pipe"},
  };
  for (const Case& c : cases) {
    ProgramSetup setup = SkySetup(work.path, c.arguments);
    setup.outputTo = c.to;
    setup.outputPath = "/dev/full";
    setup.fileSizeBytes = c.fileSize;
    const ProgramRun run = RunProgram(setup);
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.errors, std::string("quorvel-sky: cannot write standard output: ") + c.why + "\n")
        << c.name;
  }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool AddressSpaceCanBeLimited = false;  // the sanitizer reserves terabytes of shadow
#else
constexpr bool AddressSpaceCanBeLimited = true;
#endif

// The end of memory is one line and status 1, where the C++ library once
// aborted (status 134) with its own words, or reading said "cannot be read".
TEST(SkyFaults, OutOfMemoryIsOneLineAndStatus1) {
  if (!AddressSpaceCanBeLimited) GTEST_SKIP() << "no address space limit under the sanitizer";
  TemporaryDirectory work;
  // timings holds its whole log: a log of blank lines without end (lines
  // have a bound, logs do not), from a writer that stops once the reader is
  // gone, or after a gigabyte.
  const fs::path fifo = work.path / "endless";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    std::signal(SIGPIPE, SIG_IGN);
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    const std::string block(1 << 16, '\n');
    for (int i = 0; fd >= 0 && i < (1 << 14); ++i) {
      if (::write(fd, block.data(), block.size()) < 0) break;
    }
    ::_exit(0);
  }
  ProgramSetup setup = SkySetup(work.path, {"timings", "-"}, fifo);
  setup.addressSpaceKiB = 100000;
  const ProgramRun run = RunProgram(setup);
  int status = 0;
  ::waitpid(writer, &status, 0);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors, "quorvel-sky: out of memory\n");
}

}  // namespace

namespace {

// quorvel-sky run as the unprivileged user `uid` (through setpriv), as a
// user of a shared folder would run it; the test itself runs as root in CI,
// where every file may be opened.
ProgramRun RunAs(uid_t uid, const fs::path& work, std::vector<std::string> arguments) {
  ProgramSetup setup = SkySetup(work, {});
  setup.program = "/usr/bin/setpriv";
  setup.arguments = {"--reuid=" + std::to_string(uid), "--regid=" + std::to_string(uid),
                     "--clear-groups", QUORVEL_SKY_PROGRAM};
  setup.arguments.insert(setup.arguments.end(), arguments.begin(), arguments.end());
  return RunProgram(setup);
}

}  // namespace

// 3 (review 31): -o onto a file the user could not open for writing, in a
// folder that lets them replace it: another's 0644 file, their own 0444 one,
// as SVG and as PNG. Refused as the shell's > refuses it; the file stays.
TEST(SkyFaults, OutputOntoAFileTheUserMayNotWriteIsRefused) {
  TemporaryDirectory work;
  fs::permissions(work.path, fs::perms(0777));
  const bool root = ::geteuid() == 0;
  const uid_t user = root ? 65534 : ::geteuid();
  if (root) {
    ASSERT_EQ(::access("/usr/bin/setpriv", X_OK), 0) << "setpriv (util-linux) is needed";
  }
  struct Case {
    const char* name;
    uid_t owner;
    unsigned mode;
  };
  std::vector<Case> cases = {{"own-0444.svg", user, 0444}, {"own-0444.png", user, 0444}};
  if (root) {
    cases.push_back({"theirs.svg", 0, 0644});
    cases.push_back({"theirs.pdf", 0, 0644});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = work.path / c.name;
    WriteFile(file, "old");
    if (root) {
      ASSERT_EQ(::chown(file.c_str(), c.owner, c.owner), 0);
    }
    fs::permissions(file, fs::perms(c.mode));
    const ProgramRun run = root ? RunAs(user, work.path, PlotTo(c.name))
                                : RunProgram(SkySetup(work.path, PlotTo(c.name)));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors,
              std::string("quorvel-sky: -o ") + c.name + ": cannot write: Permission denied\n");
    EXPECT_EQ(ReadFile(file), "old");
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, c.owner);
  }
  // A file the user may write is still replaced whole.
  const fs::path mine = work.path / "mine.svg";
  WriteFile(mine, "old");
  if (root) {
    ASSERT_EQ(::chown(mine.c_str(), user, user), 0);
  }
  const ProgramRun run = root ? RunAs(user, work.path, PlotTo("mine.svg"))
                              : RunProgram(SkySetup(work.path, PlotTo("mine.svg")));
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(IsPicture(ReadFile(mine)));
}

// 9 (review 31): names of 252 to 255 bytes, the longest a folder takes,
// failed because the temporary name added ".tmp-PID" to them.
TEST(SkyFaults, LongestOutputNamesAreWritten) {
  TemporaryDirectory work;
  for (const std::size_t length : {252U, 255U}) {
    const std::string name = std::string(length - 4, 'n') + ".svg";
    const ProgramRun run = RunProgram(SkySetup(work.path, PlotTo(name)));
    EXPECT_EQ(run.status, 0) << length << ": " << run.errors;
    EXPECT_TRUE(IsPicture(ReadFile(work.path / name))) << length;
    fs::remove(work.path / name);
  }
  EXPECT_EQ(Names(work.path), std::vector<std::string>{});
}

// 10 (review 31): a PNG run ended by SIGTERM left its renderer to write the
// file afterwards. The renderer here takes its time, then writes where it is
// told (as the old one wrote -o's file); nothing may appear once
// quorvel-sky is gone.
TEST(SkyFaults, RendererWritesNothingAfterTheRunIsEnded) {
  TemporaryDirectory work;
  const fs::path renderer = work.path / "slow-render";
  WriteFile(renderer,
            "#!/bin/sh\n: > \"$0.started\"\ncat >/dev/null\nsleep 1\n"
            "if [ \"$2\" = - ]; then printf PNG; else printf PNG > \"$2\"; fi\n");
  fs::permissions(renderer, fs::perms(0755));
  fs::create_directory(work.path / "out");
  const std::string target = (work.path / "out" / "x.png").string();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setenv("QUORVEL_SKY_RENDER", renderer.c_str(), 1);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDERR_FILENO);
    std::vector<std::string> arguments = PlotTo(target);
    arguments.insert(arguments.begin(), QUORVEL_SKY_PROGRAM);
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  // Ended once the renderer has started.
  const fs::path started = work.path / "slow-render.started";
  for (int waited = 0; waited < 3000 && !fs::exists(started); ++waited) ::usleep(10000);
  ASSERT_TRUE(fs::exists(started));
  ::kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  ::sleep(2);  // the renderer's second, and more
  EXPECT_EQ(Names(work.path / "out"), std::vector<std::string>{});
}
