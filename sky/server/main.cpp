// quorvel-sky-serve: a class's campaign on the web (started by quorvel-sky
// serve). cpp-httplib speaks HTTP; every request becomes a plain Request
// for the service (api.hpp), which the tests call without a socket.
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "sky/server/api.hpp"
#include "sky/server/secrets.hpp"
#include "sky/server/store.hpp"

namespace {

using quorvel::sky::server::Refusal;
using quorvel::sky::server::Request;
using quorvel::sky::server::Response;

struct Options {
  std::string listen = "127.0.0.1";
  int port = 8417;
  std::string data = "quorvel-campaigns.sqlite";
  std::string tokenFile;
  double rate = 100;
};

// The largest body a request may carry.
constexpr std::size_t MostBody = std::size_t{64} * 1024;

// Requests per second from one address, with a burst of four seconds' worth.
class RateLimit {
 public:
  explicit RateLimit(double rate) : rate_(rate) {}
  bool Allow(const std::string& address) {
    if (rate_ <= 0) return true;
    const double now =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    const std::lock_guard lock(mutex_);
    if (buckets_.size() > 100000) buckets_.clear();  // a flood of addresses forgets them all
    Bucket& b = buckets_[address];
    const double burst = rate_ * 4;
    if (b.at == 0) b.tokens = burst;
    b.tokens = std::min(burst, b.tokens + (now - b.at) * rate_);
    b.at = now;
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
  }

 private:
  struct Bucket {
    double tokens = 0;
    double at = 0;
  };
  double rate_;
  std::mutex mutex_;
  std::map<std::string, Bucket> buckets_;
};

bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (i + 1 >= argc) return false;
    const std::string value = argv[++i];
    char* end = nullptr;
    if (name == "--listen") {
      o.listen = value;
    } else if (name == "--port") {
      const long port = std::strtol(value.c_str(), &end, 10);
      if (*end != '\0' || port < 0 || port > 65535) return false;
      o.port = static_cast<int>(port);
    } else if (name == "--data") {
      o.data = value;
    } else if (name == "--token-file") {
      o.tokenFile = value;
    } else if (name == "--rate") {
      o.rate = std::strtod(value.c_str(), &end);
      if (*end != '\0' || !(o.rate >= 0)) return false;
    } else {
      return false;
    }
  }
  return !o.data.empty();
}

std::string Beside(const std::string& data, const std::string& name) {
  const std::size_t slash = data.rfind('/');
  return slash == std::string::npos ? name : data.substr(0, slash + 1) + name;
}

// Debian's httplib is a compiled library that listens with a queue of five
// connections waiting to be accepted. A class's phones, or the benchmark's
// 200 submitters, connect at once: the rest were dropped, and their systems
// tried again only a second later (a submission's p99 was 1 s). Listening
// again on the same socket widens the queue; the socket is the one of ours
// that listens on `port`.
void WidenListenQueue(int port) {
  for (int fd = 3; fd < 1024; ++fd) {
    int listening = 0;
    socklen_t size = sizeof listening;
    if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || listening == 0) {
      continue;
    }
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) continue;
    int bound = -1;
    if (address.ss_family == AF_INET) {
      bound = ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
    } else if (address.ss_family == AF_INET6) {
      bound = ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
    }
    if (bound == port) ::listen(fd, SOMAXCONN);
  }
}

void Answer(const Response& answer, httplib::Response& res) {
  res.status = answer.status;
  res.set_content(answer.body, answer.contentType);
  res.set_header("Content-Security-Policy", quorvel::sky::server::ContentSecurityPolicy);
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("Referrer-Policy", "no-referrer");
  res.set_header("Cache-Control", answer.cacheable ? "max-age=3600" : "no-store");
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, o)) {
    std::cerr << "quorvel-sky-serve: bad arguments (it is started by quorvel-sky serve)\n";
    return 2;
  }
  if (o.tokenFile.empty()) o.tokenFile = Beside(o.data, "quorvel-organiser.token");
  // The database and the token are the organiser's alone.
  ::umask(077);
  // SIGINT and SIGTERM are taken by one thread (sigwait), which stops the
  // server: every other thread, made after this, has them blocked.
  sigset_t stopping;
  sigemptyset(&stopping);
  sigaddset(&stopping, SIGINT);
  sigaddset(&stopping, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
  signal(SIGPIPE, SIG_IGN);
  try {
    quorvel::sky::server::Store store(o.data);
    bool made = false;
    const std::string token = quorvel::sky::server::OrganiserToken(o.tokenFile, made);
    quorvel::sky::server::Service service(store, token);
    RateLimit limit(o.rate);

    httplib::Server server;
    // A thread per kept-alive connection: a class's phones, or a benchmark's
    // 200 submitters, each wait on their own.
    server.new_task_queue = [] { return new httplib::ThreadPool(256); };
    server.set_payload_max_length(MostBody);
    server.set_tcp_nodelay(true);  // an answer goes out at once, not after a delayed ACK
    server.set_keep_alive_max_count(1000);
    server.set_read_timeout(10, 0);
    server.set_write_timeout(10, 0);
    server.set_keep_alive_timeout(5);
    const auto handle = [&](const httplib::Request& req, httplib::Response& res) {
      if (!limit.Allow(req.remote_addr)) {
        Answer(Refusal(429, "too many requests from this address; wait a moment"), res);
        res.set_header("Retry-After", "1");
        return;
      }
      Request r;
      r.method = req.method;
      r.path = req.path;
      for (const auto& [key, value] : req.params) r.query.emplace_back(key, value);
      r.contentType = req.get_header_value("Content-Type");
      r.authorization = req.get_header_value("Authorization");
      r.joinCode = req.get_header_value("X-Join-Code");
      r.body = req.body;
      Answer(service.Handle(r), res);
      if (req.method == "HEAD") res.body.clear();
    };
    server.Get(".*", handle);
    server.Post(".*", handle);
    server.Delete(".*", handle);
    server.Put(".*", handle);
    server.Patch(".*", handle);
    server.Options(".*", [](const httplib::Request&, httplib::Response& res) {
      Answer(Refusal(405, "no requests from other sites"), res);
    });
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
      // httplib's own refusals (413 for a body over 64 KiB, 400 for a
      // request it cannot read): one line too.
      if (res.body.empty()) {
        const char* reason = res.status == 413   ? "the body is over 64 KiB"
                             : res.status == 414 ? "the address is too long"
                             : res.status == 404 ? "no such resource"
                                                 : "the request cannot be read";
        res.set_content(std::string("{\"error\":\"") + reason + "\"}\n", "application/json");
      }
    });

    int port = o.port;
    if (port == 0) {
      port = server.bind_to_any_port(o.listen);
    } else if (!server.bind_to_port(o.listen, port)) {
      port = -1;
    }
    if (port < 0) {
      std::cerr << "quorvel-sky serve: cannot listen on " << o.listen << " port " << o.port << ": "
                << std::strerror(errno) << "\n";
      return 1;
    }
    WidenListenQueue(port);
    // A signal that comes before the server runs stops it once it does.
    std::atomic<bool> over{false};
    std::thread stopper([&server, &over, stopping] {
      const timespec tick{0, 100000000};
      while (!over) {
        const int signal = sigtimedwait(&stopping, nullptr, &tick);
        if (signal != SIGINT && signal != SIGTERM) continue;
        while (!over && !server.is_running()) {
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        server.stop();
        return;
      }
    });

    const std::string host = o.listen == "0.0.0.0" ? "THIS-COMPUTER'S-ADDRESS" : o.listen;
    std::cout << "quorvel-sky serve: http://" << host << ":" << port << "/ (data " << o.data
              << ")\n";
    std::cout << "organiser's token " << (made ? "made and written to " : "in ") << o.tokenFile
              << "\n";
    if (o.listen != "127.0.0.1" && o.listen != "localhost" && o.listen != "::1") {
      std::cout << "listening on " << o.listen
                << ": every machine that can reach this one can read the pages and, with a "
                   "campaign's link, submit timings\n";
    }
    std::cout << std::flush;
    server.listen_after_bind();
    over = true;
    stopper.join();
    std::cout << "quorvel-sky serve: stopped\n" << std::flush;
    return 0;
  } catch (const quorvel::sky::server::StoreError& e) {
    std::cerr << "quorvel-sky serve: " << e.message << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "quorvel-sky serve: " << e.what() << "\n";
    return 1;
  }
}
