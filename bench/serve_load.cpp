// Load for bench/serve.sh: SUBMITTERS threads, each with its own kept-alive
// connection to the campaign server on 127.0.0.1, send TOTAL timings (the
// log's lines in turn) as JSON and time each answer. Prints the count of
// 201s, what the other answers were, throughput and latency percentiles.
//   serve_load PORT PATH JOIN_CODE LOG SUBMITTERS TOTAL [RATE]
// PATH is the URL path to POST to; each body is the log line's fields with
// the join code. Without RATE each submitter sends its next timing as soon
// as the last is answered (a closed loop: it measures the most the server
// can take, and the latency is then the queue's, SUBMITTERS / throughput).
// With RATE the timings are due at RATE per second in all, shared by the
// submitters (an open loop), and each latency counts from when the timing
// was due, so a server that falls behind is not hidden by a client that
// waits for it.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, ',')) fields.push_back(field);
  return fields;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7 && argc != 8) {
    std::cerr << "usage: serve_load PORT PATH JOIN_CODE LOG SUBMITTERS TOTAL [RATE]\n";
    return 2;
  }
  const int port = std::stoi(argv[1]);
  const std::string path = argv[2];
  const std::string join = argv[3];
  std::ifstream log(argv[4]);
  const int submitters = std::stoi(argv[5]);
  const long total = std::stol(argv[6]);
  const double rate = argc == 8 ? std::stod(argv[7]) : 0;
  std::vector<std::string> bodies;
  std::string line;
  std::getline(log, line);  // observer,lat,lon,height,contact,time,sigma
  while (std::getline(log, line)) {
    const std::vector<std::string> f = Split(line);
    if (f.size() < 7) continue;
    bodies.push_back("{\"joinCode\":\"" + join + "\",\"observer\":\"" + f[0] + "\",\"lat\":\"" +
                     f[1] + "\",\"lon\":\"" + f[2] + "\",\"height\":\"" + f[3] +
                     "\",\"contact\":\"" + f[4] + "\",\"time\":\"" + f[5] + "\",\"sigma\":\"" +
                     f[6] + "\"}");
  }
  if (bodies.empty()) {
    std::cerr << "serve_load: no timings in the log\n";
    return 2;
  }
  std::atomic<long> next{0};
  std::atomic<long> created{0};
  std::atomic<long> other{0};
  std::mutex mutex;
  std::map<std::string, long> why;  // what the answers that were not 201 were
  std::vector<double> latencies;
  latencies.reserve(static_cast<std::size_t>(total));
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(submitters));
  for (int k = 0; k < submitters; ++k) {
    threads.emplace_back([&] {
      httplib::Client client("127.0.0.1", port);
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);
      client.set_connection_timeout(10, 0);
      client.set_read_timeout(30, 0);
      std::vector<double> mine;
      std::map<std::string, long> mineWhy;
      for (long i = next++; i < total; i = next++) {
        const std::string& body = bodies[static_cast<std::size_t>(i) % bodies.size()];
        auto t0 = std::chrono::steady_clock::now();
        if (rate > 0) {
          const auto due =
              start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                          std::chrono::duration<double>(static_cast<double>(i) / rate));
          std::this_thread::sleep_until(due);
          t0 = due;
        }
        const auto answer = client.Post(path.c_str(), body, "application/json");
        const auto t1 = std::chrono::steady_clock::now();
        mine.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        if (answer && answer->status == 201) {
          ++created;
        } else {
          ++other;
          ++mineWhy[answer ? std::to_string(answer->status) : httplib::to_string(answer.error())];
        }
      }
      const std::lock_guard lock(mutex);
      latencies.insert(latencies.end(), mine.begin(), mine.end());
      for (const auto& [reason, count] : mineWhy) why[reason] += count;
    });
  }
  for (std::thread& t : threads) t.join();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::sort(latencies.begin(), latencies.end());
  const auto at = [&](double q) {
    return latencies[std::min(latencies.size() - 1,
                              static_cast<std::size_t>(q * static_cast<double>(latencies.size())))];
  };
  std::printf("%ld sent by %d submitters%s in %.2f s: %.0f per second; %ld answered 201, %ld not\n",
              total, submitters,
              rate > 0
                  ? (", due at " + std::to_string(static_cast<long>(rate)) + " per second").c_str()
                  : "",
              seconds, static_cast<double>(total) / seconds, created.load(), other.load());
  for (const auto& [reason, count] : why) std::printf("  %ld answered %s\n", count, reason.c_str());
  std::printf("latency ms: p50 %.2f  p90 %.2f  p99 %.2f  max %.2f\n", at(0.5), at(0.9), at(0.99),
              latencies.back());
  std::printf("created %ld\n", created.load());
  return 0;
}
