// quorvel-sky serve: a class's campaign on the web. The server, with its
// HTTP and SQLite libraries, is a companion program installed beside
// quorvel-sky (quorvel-sky-serve, sky/server/); this subcommand checks the
// options and hands over to it for good, so no other subcommand loads those
// libraries.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "sky/cli/companion.hpp"
#include "sky/cli/subcommand.hpp"

namespace quorvel::sky::cli {

namespace {

struct ServeOptions {
  std::string listen = "127.0.0.1";
  int port = 8417;
  std::string data = "quorvel-campaigns.sqlite";
  std::string tokenFile;  // default: beside the data file
  double rate = 100;      // requests per second from one address; 0: no limit
};

int Serve(const ServeOptions& o, std::ostream& out) {
  if (o.port < 0 || o.port > 65535) {
    throw Stop{UsageError, "--port: must be from 0 to 65535"};
  }
  if (!(o.rate >= 0 && o.rate <= 1e6)) {
    throw Stop{UsageError, "--rate: must be from 0 to 1000000 requests per second"};
  }
  out.flush();
  const std::string program = CompanionPath("quorvel-sky-serve");
  if (program.empty()) {
    throw Stop{NoAnswer, "cannot start quorvel-sky-serve: this program's own folder is unknown"};
  }
  std::vector<std::string> args = {program,
                                   "--listen",
                                   o.listen,
                                   "--port",
                                   std::to_string(o.port),
                                   "--data",
                                   o.data,
                                   "--rate",
                                   std::to_string(o.rate)};
  if (!o.tokenFile.empty()) {
    args.push_back("--token-file");
    args.push_back(o.tokenFile);
  }
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  throw Stop{NoAnswer, "cannot start " + program + ": " + std::strerror(errno) +
                           " (it is installed beside quorvel-sky)"};
}

}  // namespace

Runner BuildServe(CLI::App& command) {
  auto o = std::make_shared<ServeOptions>();
  command.add_option("--listen", o->listen,
                     "ADDR: the address to listen on (default 127.0.0.1, this computer only; "
                     "0.0.0.0 opens the pages and the API to every machine that can reach it)");
  command.add_option("--port", o->port, "N: the TCP port (default 8417; 0 picks a free one)");
  command.add_option("--data", o->data,
                     "FILE: the campaigns' SQLite database (default quorvel-campaigns.sqlite)");
  command.add_option("--token-file", o->tokenFile,
                     "FILE: the organiser's token, made on first start (default "
                     "quorvel-organiser.token beside the data file)");
  command.add_option("--rate", o->rate,
                     "N: requests per second one address may make (default 100; 0: no limit)");
  return [o](std::ostream& out, std::ostream&) { return Serve(*o, out); };
}

}  // namespace quorvel::sky::cli
