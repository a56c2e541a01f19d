#include "console/header_file.hpp"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/fatal.hpp"
#include "console/line_reader.hpp"
#include "console/output.hpp"

namespace quorvel {
namespace {

// Opens a regular readable file; -1 when there is none (errno says why).
// Only a regular file is a header file: a directory cannot be read as text, a
// FIFO would keep start-up waiting for a writer, and a device such as /dev/zero
// would be an endless line. O_NONBLOCK keeps the open itself from waiting on a
// FIFO; on a regular file it changes nothing, so the reads stay as they are.
int OpenForReading(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return -1;
  }
  return fd;
}

}  // namespace

bool FilePresent(std::string_view name) {
  if (name.empty()) return false;
  const int fd = OpenForReading(std::string(name));
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

void ShowHeaderFile(std::string_view name, std::string_view version) {
  if (!FilePresent(name)) return;
  const int fd = OpenForReading(std::string(name));
  if (fd < 0) FatalIoError(errno);

  LineReader reader;
  OpenLineReader(reader, fd, /*flushOutputBeforeRead=*/false);
  // Each line is copied out as it is read, never held whole: a banner of one
  // endless line needs no more memory than a short one.
  const auto writeNextLine = [&reader] {
    StreamLine(reader, [](std::string_view piece) { Write(piece); });
  };

  writeNextLine();
  WriteLine();
  writeNextLine();
  WriteLine();
  writeNextLine();
  Write(" (Version: ");
  Write(version);
  WriteLine(")");
  while (!AtEnd(reader)) {
    writeNextLine();
    WriteLine();
  }
  ::close(fd);
}

}  // namespace quorvel
