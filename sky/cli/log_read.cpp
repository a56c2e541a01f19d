/*
 * Reads text input under a limit on the length of a line. LogLines cuts a stream into lines block
 * by block, and ReadLog feeds these to ReduceLine, hands the observations to its caller and turns
 * the first failure into one message. ReadWholeText keeps the entire text instead and reports its
 * failures by throwing Stop.
 */
#include "sky/cli/log_read.hpp"

#include <algorithm>
#include <string_view>

#include "sky/cli/subcommand.hpp"
#include "sky/text/lines.hpp"

namespace quorvel::sky::cli {

LogLines::LogLines(std::istream& in) : in_(in) {}

// Replaces the block, so Next calls it only once at_ has reached end_. A short last block still
// counts; only a read of no bytes means the end.
bool LogLines::Fill() {
  in_.read(block_.data(), static_cast<std::streamsize>(block_.size()));
  end_ = static_cast<std::size_t>(in_.gcount());
  at_ = 0;
  return end_ > 0;
}

bool LogLines::Next(std::string& line) {
  line.clear();
  bool any = false;
  for (;;) {
    if (at_ == end_ && !Fill()) break;
    // The LF of a CR LF may be the first byte of a new block or of a new call, so the CR is
    // remembered in a member. For "a\r\nb" the first call gives "a" and the second drops the LF
    // and gives "b".
    if (afterCr_) {
      afterCr_ = false;
      if (block_[at_] == '\n') {
        ++at_;
        continue;
      }
    }
    const char* const start = block_.data() + at_;
    const char* const stop = block_.data() + end_;
    const char* const lineEnd =
        std::find_if(start, stop, [](char c) { return c == '\n' || c == '\r'; });
    if (line.size() + static_cast<std::size_t>(lineEnd - start) > MostLineBytes) {
      tooLong_ = true;
      line.clear();
      return false;
    }
    line.append(start, lineEnd);
    // Set for an empty line too, so that a blank line isn't taken for the end; a last line without
    // an end is also returned.
    any = true;
    if (lineEnd == stop) {
      at_ = end_;
      continue;
    }
    afterCr_ = *lineEnd == '\r';
    at_ = static_cast<std::size_t>(lineEnd - block_.data()) + 1;
    break;
  }
  if (first_ && line.starts_with(ByteOrderMark)) line.erase(0, ByteOrderMark.size());
  first_ = false;
  return any;
}

std::string ReadLog(std::istream& in, const std::string& name, LogReduction& log,
                    const std::function<std::string(const LineReduction&)>& each) {
  // Only badbit throws: reaching the end sets eofbit and failbit, which is how an ordinary last
  // read finishes.
  in.exceptions(std::ios::badbit);
  std::size_t lineNumber = 0;
  std::size_t headerLine = 0;
  try {
    LogLines lines(in);
    for (std::string line; lines.Next(line);) {
      ++lineNumber;
      const LineReduction r = ReduceLine(log, line);
      if (r.kind == LineKind::Problem) {
        std::string message = name + ":" + std::to_string(lineNumber) + ": ";
        if (!r.problem.column.empty()) message += "column " + r.problem.column + ": ";
        return message + r.problem.what;
      }
      if (r.kind == LineKind::Header) headerLine = lineNumber;
      if (r.kind != LineKind::Observation) continue;
      std::string stop = each(r);
      if (!stop.empty()) return stop;
    }
    if (lines.TooLong()) {
      // Next refused the line before it was counted, hence the one more.
      return name + ":" + std::to_string(lineNumber + 1) + ": " + std::string(LineTooLong);
    }
  } catch (const std::ios_base::failure&) {
    return name + ": cannot be read";
  }
  if (lineNumber == 0) return name + ": the log is empty";
  if (headerLine == 0) return name + ": the log has no header row, only comments and blank lines";
  if (log.observations == 0) {
    return name + ": the log holds no observation after its header (line " +
           std::to_string(headerLine) + ")";
  }
  return "";
}

std::string ReadWholeText(std::istream& in, const std::string& name) {
  std::string text;
  std::size_t lineStart = 0;  // where the last line began in text
  std::size_t lineNumber = 1;
  std::array<char, 1 << 16> block{};
  for (;;) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (in.bad()) throw Stop{NoAnswer, name + ": cannot be read"};
    if (got == 0) break;
    const std::size_t from = text.size();
    text.append(block.data(), got);
    for (std::size_t i = from; i < text.size(); ++i) {
      if (text[i] != '\n' && text[i] != '\r') continue;
      // Leaves lineStart at the long line's beginning, so the check after the loop measures that
      // same line and lineNumber names it.
      if (i - lineStart > MostLineBytes) break;
      // CR LF is one end: the line after it starts past the LF.
      if (!(text[i] == '\n' && i > 0 && text[i - 1] == '\r' && lineStart == i)) ++lineNumber;
      lineStart = i + 1;
    }
    const std::size_t lineEnd = text.find_first_of("\r\n", lineStart);
    // A line still without an end is measured up to the text read so far, which stops an endless
    // line after the block that takes it past the limit.
    if ((lineEnd == std::string::npos ? text.size() : lineEnd) - lineStart > MostLineBytes) {
      throw Stop{NoAnswer,
                 name + ":" + std::to_string(lineNumber) + ": " + std::string(LineTooLong)};
    }
  }
  return text;
}

}  // namespace quorvel::sky::cli
