/*
 * Starts quorvel-sky-measure and turns its text into values. RunMeasurer starts the program and
 * picks its message out of standard error; ReadImageTime uses it to read a header, leaving the
 * time as text for ParseTaken. The three parsers start nothing and return no value for text they
 * cannot take, so the wording of the error is the caller's.
 */
#include "sky/cli/measure_images.hpp"

#include <cmath>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "sky/cli/companion.hpp"
#include "sky/text/text.hpp"

namespace quorvel::sky::cli {

// The early returns leave the status at its initial 1, so a caller that looks only at the status
// still sees a failure.
MeasurerRun RunMeasurer(const std::vector<std::string>& arguments) {
  MeasurerRun run;
  const std::string program = CompanionPath("quorvel-sky-measure");
  if (program.empty()) {
    run.problem =
        "cannot start quorvel-sky-measure: quorvel-sky's own folder cannot be known "
        "(/proc/self/exe is unreadable), and the working directory is never searched";
    return run;
  }
  // Its standard error is one line: the pipe holds it while the output is read.
  CompanionRun ran = RunCompanion(program, "quorvel-sky-measure", arguments, std::nullopt, true,
                                  " (it is installed beside quorvel-sky)");
  run.out = std::move(ran.out);
  if (!ran.problem.empty()) {
    run.problem = ran.problem;
    return run;
  }
  // Its own line says why; an image library may have printed lines of its
  // own before it, which are passed over (the first of them is kept only
  // when it said nothing itself).
  const std::string prefix = "quorvel-sky-measure: ";
  std::istringstream lines(ran.err);
  std::string line;
  std::string said;
  std::string other;
  while (std::getline(lines, line)) {
    if (line.compare(0, prefix.size(), prefix) == 0) {
      // Overwritten by each such line, so the last one is reported.
      said = line.substr(prefix.size());
    } else if (other.empty()) {
      other = line;
    }
  }
  run.status = ran.status;
  run.problem = said.empty() ? other : said;
  return run;
}

ImageTime ReadImageTime(const std::string& image) {
  ImageTime time;
  const MeasurerRun run = RunMeasurer({"header", image});
  if (run.status != 0) {
    time.problem = run.problem.empty() ? image + ": cannot be read" : run.problem;
    return time;
  }
  std::istringstream line(run.out);
  // Width, height and source are split at blanks; the rest of the line is the time, which may
  // itself hold a blank between date and clock.
  line >> time.width >> time.height >> time.source;
  std::getline(line, time.taken);
  while (!time.taken.empty() && (time.taken.front() == ' ')) time.taken.erase(0, 1);
  while (!time.taken.empty() && (time.taken.back() == '\n' || time.taken.back() == ' ')) {
    time.taken.pop_back();
  }
  // Reading a line that has no time left sets the fail bit together with the end bit, and that is
  // allowed. A failure before the end, such as a width that is not a number, is refused.
  if (!line && !line.eof()) {
    time.problem = image + ": quorvel-sky-measure answered what quorvel-sky cannot read";
    return time;
  }
  if (time.source == "-") time.source.clear();
  time.ok = true;
  return time;
}

std::optional<std::map<std::string, double>> MeasuredValues(const std::string& text) {
  std::map<std::string, double> values;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t equals = line.find('=');
    // One unfit line, even a blank one, discards the whole answer.
    if (equals == std::string::npos) return std::nullopt;
    const std::optional<double> value = ParseDecimal(line.substr(equals + 1));
    if (!value) return std::nullopt;
    values[line.substr(0, equals)] = *value;
  }
  return values;
}

std::optional<TakenAt> ParseTaken(const std::string& text) {
  if (text.size() < 10) return std::nullopt;
  std::string date = text.substr(0, 10);
  // EXIF's colons become dashes, so that one date parser serves both forms.
  if (date[4] == ':' && date[7] == ':') {
    date[4] = '-';
    date[7] = '-';
  }
  const std::optional<CalendarDate> day = ParseDate(date);
  if (!day) return std::nullopt;
  // A date alone counts as 00:00.
  if (text.size() == 10) return TakenAt{*day, 0};
  if (text[10] != 'T' && text[10] != ' ') return std::nullopt;
  std::string clock = text.substr(11);
  if (!clock.empty() && clock.back() == 'Z') clock.pop_back();
  const std::optional<double> seconds = ParseTime(clock);
  if (!seconds || *seconds >= 86400) return std::nullopt;
  return TakenAt{*day, *seconds};
}

std::optional<double> ParseCameraOffset(const std::string& text) {
  if (text.empty()) return std::nullopt;
  double sign = 1;
  std::string rest = text;
  if (rest[0] == '+' || rest[0] == '-') {
    sign = rest[0] == '-' ? -1 : 1;
    rest.erase(0, 1);
  }
  std::optional<double> seconds;
  if (rest.find(':') != std::string::npos) {
    seconds = ParseTime(rest);
  } else {
    seconds = ParseDecimal(rest);
    // The sign is already taken off, so a second one, as in "+-5", is refused.
    if (seconds && *seconds < 0) seconds.reset();
  }
  // Written as a negation so that NaN is refused too; exactly 86400 passes.
  if (!seconds || !(*seconds <= 86400)) return std::nullopt;
  return sign * *seconds;
}

}  // namespace quorvel::sky::cli
