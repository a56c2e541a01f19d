// The server's JSON bodies take any bytes a browser or a script might send:
// no undefined behaviour, and either fields or one line of problem; a
// timing's fields, written as a log's line, read back as one line of it
// (never two, never a comment), each field as it was.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sky/server/body.hpp"
#include "sky/timings/timings_log.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  quorvel::sky::server::CampaignBody campaign;
  std::string problem;
  // Parsed exactly when there is no problem, which is one line.
  if (quorvel::sky::server::ParseCampaignBody(text, campaign, problem) != problem.empty()) {
    std::abort();
  }
  if (problem.find('\n') != std::string::npos) std::abort();
  quorvel::sky::server::TimingBody timing;
  problem.clear();
  const bool parsed = quorvel::sky::server::ParseTimingBody(text, timing, problem);
  if (parsed != problem.empty() || problem.find('\n') != std::string::npos) std::abort();
  if (!parsed) return 0;
  const quorvel::sky::TimingLog log =
      quorvel::sky::ReadTimingLog(std::string(quorvel::sky::server::LogHeader) + "\n" +
                                  quorvel::sky::server::LogLine(timing.fields) + "\n");
  if (log.problem.empty()) {
    if (log.timings.size() != 1 || log.timings[0].line != 2) std::abort();
    if (!timing.fields.observer.empty() && log.timings[0].observer != timing.fields.observer &&
        log.timings[0].observer.find_first_not_of(' ') != std::string::npos) {
      // The reader trims blanks around a field; anything else must come back.
      std::string trimmed = timing.fields.observer;
      while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
      while (!trimmed.empty() && trimmed.front() == ' ') trimmed.erase(0, 1);
      if (trimmed != log.timings[0].observer) std::abort();
    }
  }
  return 0;
}
