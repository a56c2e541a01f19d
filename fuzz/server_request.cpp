// The server's answer to any request: the bytes give the method, the path,
// the query, the headers' values and the body (split at NUL bytes); no
// undefined behaviour, and every refusal a 4xx with one line. The store is
// a fresh database in /tmp with one campaign.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sky/server/api.hpp"
#include "sky/server/store.hpp"

namespace {

quorvel::sky::server::Service& TheService() {
  static const std::string path = [] {
    char name[] = "/tmp/quorvel-fuzz-XXXXXX";
    const int fd = ::mkstemp(name);
    ::close(fd);
    ::unlink(name);
    return std::string(name);
  }();
  static quorvel::sky::server::Store store(path);
  static quorvel::sky::server::Service service(store, std::string(64, 'a'));
  static const bool made = [] {
    store.CreateCampaign("fuzz", "2012-06-05", "CODE");
    return true;
  }();
  (void)made;
  return service;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (int i = 0; i < 7; ++i) {
    const std::size_t end = i == 6 ? text.size() : text.find('\0', start);
    if (end == std::string_view::npos) {
      parts.emplace_back(text.substr(start));
      start = text.size();
    } else {
      parts.emplace_back(text.substr(start, end - start));
      start = end + 1 > text.size() ? text.size() : end + 1;
    }
  }
  quorvel::sky::server::Request r;
  r.method = parts[0];
  r.path = parts[1];
  // The query as name=value pairs separated by &.
  std::string_view query = parts[2];
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    const std::size_t eq = pair.find('=');
    r.query.emplace_back(std::string(pair.substr(0, eq)),
                         eq == std::string_view::npos ? "" : std::string(pair.substr(eq + 1)));
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
  }
  r.contentType = parts[3];
  r.authorization = parts[4];
  r.joinCode = parts[5];
  r.body = parts[6];
  const quorvel::sky::server::Response answer = TheService().Handle(r);
  if (answer.status >= 400 && answer.status < 500) {
    if (answer.body.empty() || answer.body.find('\n') != answer.body.size() - 1) std::abort();
  }
  if (answer.status >= 500) std::abort();
  return 0;
}
