/*
 * Makes random tokens and join codes from the kernel's generator, compares secrets, and keeps the
 * organiser's token in a file. RandomHex and NewJoinCode both draw on RandomBytes and differ only
 * in how they spell the bytes. OrganiserToken calls RandomHex only when the file does not exist; a
 * file that does must pass checks of its kind, mode and text before its token is returned.
 */
#include "sky/server/secrets.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace quorvel::sky::server {

namespace {

std::vector<unsigned char> RandomBytes(std::size_t n) {
  std::vector<unsigned char> bytes(n);
  std::size_t got = 0;
  // getrandom may give fewer bytes than asked or be interrupted by a signal, so the loop goes on
  // from what it has.
  while (got < n) {
    const ssize_t r = ::getrandom(bytes.data() + got, n - got, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) throw std::runtime_error(std::string("getrandom: ") + std::strerror(errno));
    got += static_cast<std::size_t>(r);
  }
  return bytes;
}

bool IsTokenText(const std::string& text) {
  if (text.size() < 32) return false;  // 128 bits at least
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace

std::string RandomHex(std::size_t n) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string text;
  for (const unsigned char b : RandomBytes(n)) {
    text += Digits[b >> 4];
    text += Digits[b & 15];
  }
  return text;
}

// 80 bits make exactly 16 symbols of 5 bits, with none left over. Bytes FF 00 begin 11111 11100
// 00000, so the code begins ZW0.
std::string NewJoinCode() {
  // Crockford's 32 symbols: no I, L, O or U.
  static constexpr char Symbols[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
  const std::vector<unsigned char> bytes = RandomBytes(10);
  std::string code;
  unsigned bits = 0;
  unsigned value = 0;
  for (const unsigned char b : bytes) {
    // Bits already used stay in `value`; the mask of 31 hides them until they are shifted off the
    // top, which is harmless for an unsigned.
    value = (value << 8) | b;
    bits += 8;
    while (bits >= 5) {
      bits -= 5;
      code += Symbols[(value >> bits) & 31];
    }
  }
  return code;
}

bool SameSecret(std::string_view a, std::string_view b) {
  // The lengths are no secret (every token and code has its known length);
  // the bytes are compared all through, whatever differs.
  const std::size_t n = a.size() > b.size() ? a.size() : b.size();
  // Unequal lengths must count here: past its end the shorter text reads as zeros, so it would
  // otherwise match a longer one ending in NUL bytes.
  unsigned char differ = a.size() == b.size() ? 0 : 1;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    differ = static_cast<unsigned char>(differ | (x ^ y));
  }
  return differ == 0;
}

std::string OrganiserToken(const std::string& path, bool& made) {
  made = false;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0 && errno == ENOENT) {
    std::string token = RandomHex(32);
    // O_EXCL makes this fail, rather than overwrite, if another process has made the file since
    // the first open.
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      throw std::runtime_error(path + ": cannot create the token file: " + std::strerror(errno));
    }
    ::fchmod(fd, 0600);  // whatever the umask
    const std::string line = token + "\n";
    const bool written =
        ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) &&
        ::fsync(fd) == 0;
    ::close(fd);
    // A partly written file is removed, or the next start would find it and refuse it.
    if (!written) {
      ::unlink(path.c_str());
      throw std::runtime_error(path + ": cannot write the token file");
    }
    made = true;
    return token;
  }
  if (fd < 0) {
    throw std::runtime_error(path + ": cannot open the token file: " + std::strerror(errno));
  }
  // The checks look at the open descriptor, not the path, so they hold for the very file that is
  // read.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw std::runtime_error(path + ": not a regular file");
  }
  // Any permission for group or others refuses the file: 0640 & 077 is 040, while 0600 gives 0.
  if ((st.st_mode & 077) != 0) {
    ::close(fd);
    throw std::runtime_error(path + ": others may read it (chmod 600 " + path + ")");
  }
  char buffer[256];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  // A failed read leaves the text empty, which IsTokenText refuses.
  std::string text(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (!IsTokenText(text)) {
    throw std::runtime_error(path + ": not a token (32 or more lowercase hex digits)");
  }
  return text;
}

}  // namespace quorvel::sky::server
