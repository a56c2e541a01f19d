#include "console/header_file.hpp"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "console/output.hpp"

namespace quorvel {
namespace {

constexpr const char* Version = "2012-04-21";
constexpr const char* FileName = "quorvel.txt";

// Byte 26, joined with the text around it.
const std::string Mark(1, '\032');

// Runs each test in a fresh directory of its own and gives it a way to
// capture what a routine writes to standard output.
class HeaderFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/quorvel_header_XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    dir_ = dir;
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    previousDir_ = cwd;
    ASSERT_EQ(::chdir(dir_.c_str()), 0);
    inside_ = true;
  }

  void TearDown() override {
    if (inside_) {
      RemoveEntry();
      EXPECT_EQ(::chdir(previousDir_.c_str()), 0);
    }
    if (!dir_.empty()) {
      EXPECT_EQ(::rmdir(dir_.c_str()), 0) << dir_;
    }
  }

  // Removes the header file or directory of that name, whichever exists.
  void RemoveEntry() {
    struct stat info {};
    if (::lstat(FileName, &info) != 0) return;
    if (S_ISDIR(info.st_mode)) {
      ::rmdir(FileName);
    } else {
      ::chmod(FileName, 0600);
      ::unlink(FileName);
    }
  }

  static void WriteFile(const std::string& bytes, mode_t mode = 0644) {
    const int fd = ::open(FileName, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ASSERT_EQ(::fchmod(fd, mode), 0);
    ASSERT_EQ(::close(fd), 0);
  }

  // What ShowHeaderFile writes for the name, as bytes.
  static std::string Captured(const std::string& name) {
    char path[] = "/tmp/quorvel_banner_XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) {
      ADD_FAILURE() << "no temporary file for the output";
      return {};
    }
    ::unlink(path);
    FlushOutput();  // nothing of earlier output may end up in the capture
    SetOutputDescriptor(fd);
    ShowHeaderFile(name, Version);
    FlushOutput();
    SetOutputDescriptor(STDOUT_FILENO);

    std::string bytes;
    char chunk[4096];
    for (off_t offset = 0;;) {
      const ssize_t n = ::pread(fd, chunk, sizeof chunk, offset);
      if (n <= 0) break;
      bytes.append(chunk, static_cast<std::size_t>(n));
      offset += n;
    }
    ::close(fd);
    return bytes;
  }

 private:
  std::string dir_;
  std::string previousDir_;
  bool inside_ = false;  // the working directory is dir_
};

enum class Entry { Absent, File, Directory };
enum class Name { Relative, Empty, FullPath };

struct BannerCase {
  const char* name;
  Entry entry;
  std::string content;  // of the file
  Name shownName;       // how ShowHeaderFile is given the file
  bool present;         // FilePresent of that name
  std::string want;     // bytes written
};

TEST_F(HeaderFileTest, BannerVariants) {
  using enum Entry;
  using enum Name;
  const BannerCase cases[] = {
      {"absent file", Absent, "", Relative, false, ""},
      {"empty name", File, "A\n", Empty, false, ""},
      {"directory of that name", Directory, "", Relative, false, ""},
      {"empty file", File, "", Relative, true, "\r\n\r\n (Version: 2012-04-21)\r\n"},
      {"one line", File, "A\n", Relative, true, "A\r\n\r\n (Version: 2012-04-21)\r\n"},
      {"two lines", File, "A\nB\n", Relative, true, "A\r\nB\r\n (Version: 2012-04-21)\r\n"},
      {"exactly three lines", File, "L1\nL2\nL3\n", Relative, true,
       "L1\r\nL2\r\nL3 (Version: 2012-04-21)\r\n"},
      {"five lines, only the third with the version", File, "L1\nL2\nL3\nL4\nL5\n", Relative, true,
       "L1\r\nL2\r\nL3 (Version: 2012-04-21)\r\nL4\r\nL5\r\n"},
      {"last line without LF", File, "L1\nL2\nL3\nL4", Relative, true,
       "L1\r\nL2\r\nL3 (Version: 2012-04-21)\r\nL4\r\n"},
      {"third line without LF", File, "L1\nL2\nL3", Relative, true,
       "L1\r\nL2\r\nL3 (Version: 2012-04-21)\r\n"},
      {"fourth line starts with byte 26", File, "L1\nL2\nL3\n" + Mark + "L4\nL5\n", Relative, true,
       "L1\r\nL2\r\nL3 (Version: 2012-04-21)\r\n"},
      {"byte 26 inside the second line", File, "L1\nL" + Mark + "2\nL3\nL4\n", Relative, true,
       "L1\r\nL\r\n (Version: 2012-04-21)\r\n"},
      {"CR LF line ends", File, "L1\r\nL2\r\nL3\r\nL4\r\n", Relative, true,
       "L1\r\nL2\r\nL3 (Version: 2012-04-21)\r\nL4\r\n"},
      {"an empty fourth line is shown", File, "L1\nL2\nL3\n\n", Relative, true,
       "L1\r\nL2\r\nL3 (Version: 2012-04-21)\r\n\r\n"},
      {"bytes as read: high bytes, blanks, tab", File, "\344\366\374  \n \t\nx \n", Relative, true,
       "\344\366\374  \r\n \t\r\nx  (Version: 2012-04-21)\r\n"},
      {"full path from another directory", File, "A\nB\nC\n", FullPath, true,
       "A\r\nB\r\nC (Version: 2012-04-21)\r\n"},
  };

  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  const std::string fullPath = std::string(cwd) + "/" + FileName;

  for (const BannerCase& c : cases) {
    SCOPED_TRACE(c.name);
    RemoveEntry();
    switch (c.entry) {
      case Absent: break;
      case File: WriteFile(c.content); break;
      case Directory: ASSERT_EQ(::mkdir(FileName, 0755), 0); break;
    }
    std::string name;
    switch (c.shownName) {
      case Relative: name = FileName; break;
      case Empty: break;
      case FullPath:
        name = fullPath;
        ASSERT_EQ(::chdir("/"), 0);
        break;
    }
    EXPECT_EQ(FilePresent(name), c.present);
    EXPECT_EQ(Captured(name), c.want);
    ASSERT_EQ(::chdir(cwd), 0);
  }
}

// While it lives, this thread reads and searches files as their permissions
// say, even as the superuser (CI runs as root): the two capabilities that
// override them are taken out of the effective set, and put back at the end
// (they stay permitted, so that is always allowed). Without them the thread
// has no more rights than any user.
class PermissionsApply {
 public:
  PermissionsApply() {
    if (::syscall(SYS_capget, &header_, saved_) != 0) {
      ADD_FAILURE() << "capget: " << std::strerror(errno);
      return;
    }
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    reduced[0].effective &= ~((1U << CAP_DAC_OVERRIDE) | (1U << CAP_DAC_READ_SEARCH));
    if (::syscall(SYS_capset, &header_, reduced) != 0) {
      ADD_FAILURE() << "capset: " << std::strerror(errno);
      return;
    }
    applied_ = true;
  }
  ~PermissionsApply() {
    if (applied_ && ::syscall(SYS_capset, &header_, saved_) != 0) {
      ADD_FAILURE() << "capset (restoring): " << std::strerror(errno);
    }
  }
  PermissionsApply(const PermissionsApply&) = delete;
  PermissionsApply& operator=(const PermissionsApply&) = delete;
  bool Applied() const { return applied_; }

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2] = {};
  bool applied_ = false;
};

TEST_F(HeaderFileTest, UnreadableFileShowsNothing) {
  WriteFile("A\nB\nC\n", 0);
  const PermissionsApply permissions;
  ASSERT_TRUE(permissions.Applied());
  // The case is made: the file cannot be opened, for lack of permission.
  const int fd = ::open(FileName, O_RDONLY | O_CLOEXEC);
  const int openError = errno;
  if (fd >= 0) ::close(fd);
  ASSERT_LT(fd, 0) << "a file of mode 000 opened";
  ASSERT_EQ(openError, EACCES);
  EXPECT_FALSE(FilePresent(FileName));
  EXPECT_EQ(Captured(FileName), "");
}

// A file that opens but cannot be read: its first read fails with EIO, an
// input/output error without a text of its own, so the report gives the
// number. The report goes to standard error here, where the death test sees it.
TEST(HeaderFileDeathTest, ReadErrorAfterOpeningIsFatal) {
  const char* const unreadable = "/proc/self/mem";  // address 0 is never mapped
  if (!FilePresent(unreadable)) GTEST_SKIP() << unreadable << " cannot be opened here";
  EXPECT_EXIT(
      {
        SetOutputDescriptor(STDERR_FILENO);
        ShowHeaderFile(unreadable, Version);
      },
      ::testing::ExitedWithCode(1),
      "^Exception EInOutError in Modul quorvel bei [0-9A-F]{8}\\.\n"
      "E/A-Fehler 5\\.\r\n$");
}

}  // namespace
}  // namespace quorvel
