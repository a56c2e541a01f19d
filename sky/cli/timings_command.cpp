// quorvel-sky timings: the solar parallax from contact timings.
#include "sky/cli/subcommand.hpp"
#include "sky/cli/timings.hpp"

namespace quorvel::sky::cli {

Runner BuildTimings(CLI::App& command) {
  auto o = std::make_shared<TimingsArguments>();
  AddTimingsOptions(command, *o);
  return TextRunner(o, RunTimings);
}

}  // namespace quorvel::sky::cli
