// quorvel-sky timings: the solar parallax from contact timings.
#include "sky/cli/subcommand.hpp"
#include "sky/cli/timings.hpp"

namespace quorvel::sky::cli {

Runner BuildTimings(CLI::App& command) {
  auto o = std::make_shared<TimingsArguments>();
  AddTimingsOptions(command, *o);
  return TextRunner(
      o, +[](const TimingsArguments& a) {
        TimingsOutput output = RunTimings(a);
        if (output.status != 0) throw Stop{output.status, output.message};
        return std::move(output.text);
      });
}

}  // namespace quorvel::sky::cli
