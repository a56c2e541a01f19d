// The whole of reduce on any log: reading, the reduction and every format.
// No undefined behaviour (the sanitizers watch); a run either succeeds with
// its output and nothing on standard error, or fails with nothing on
// standard output and one line on standard error that names the program;
// neither ever holds a NUL byte (which once came from the stack).
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "sky/cli/reduce.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvel::sky;
  if (size == 0) return 0;
  // The first byte chooses the format and whether --sigma is given.
  const std::uint8_t choice = data[0];
  cli::ReduceRequest request;
  request.site1 = {-33.862 * 0.017453292519943295, 151.205 * 0.017453292519943295, 58};
  request.site2 = {61.167 * 0.017453292519943295, -149.983 * 0.017453292519943295, 0};
  request.format = choice % 3 == 0   ? cli::ReduceFormat::Table
                   : choice % 3 == 1 ? cli::ReduceFormat::Csv
                                     : cli::ReduceFormat::Json;
  if (choice & 4) request.sigma = 0.001;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  std::ostringstream out;
  std::ostringstream err;
  const int status = cli::ReduceLog(in, "log.csv", request, out, err);
  const std::string output = out.str();
  const std::string message = err.str();
  if (output.find('\0') != std::string::npos || message.find('\0') != std::string::npos) {
    std::abort();
  }
  if (status == 0) {
    if (output.empty() || !message.empty()) std::abort();
  } else {
    if (status != 1 || !output.empty() || !message.starts_with("quorvel-sky: log.csv") ||
        message.find('\n') != message.size() - 1) {
      std::abort();
    }
  }
  return 0;
}
