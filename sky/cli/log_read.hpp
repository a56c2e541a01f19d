// An observing log read line by line, for reduce and plot alike: the lines
// whatever system wrote them, and one form for every message about them.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <istream>
#include <string>

#include "sky/cli/reduce.hpp"

namespace quorvel::sky::cli {

// The lines of a text, each ended by LF, CR LF or CR alone (a spreadsheet
// on an old Mac ends them with CR), a UTF-8 byte-order mark before the first
// dropped. Read in blocks: memory is bounded by the longest line, which is
// at most MostLineBytes. A failing stream throws (std::ios_base::failure;
// std::bad_alloc for the end of memory).
class LogLines {
 public:
  explicit LogLines(std::istream& in);
  // The next line without its end into `line`; false after the last, and
  // for a line longer than MostLineBytes (TooLong then says so).
  bool Next(std::string& line);
  bool TooLong() const { return tooLong_; }

 private:
  bool Fill();
  std::istream& in_;
  std::array<char, 1 << 16> block_{};
  std::size_t at_ = 0;
  std::size_t end_ = 0;
  bool first_ = true;
  bool afterCr_ = false;  // the last line ended with CR: an LF next belongs to it
  bool tooLong_ = false;
};

// The whole text of `in`, named `name` in messages, for the readers that
// take a text whole (timings, almanac --instants): Stop (no answer) for a
// stream that cannot be read, and NAME:LINE: LineTooLong for a line longer
// than MostLineBytes, before more is read.
std::string ReadWholeText(std::istream& in, const std::string& name);

// Reads the log from `in`, named `name` in messages, into `log` line by line
// and calls `each` for every observation; `each` returns an empty string to
// go on, or a message that stops the reading. Returns an empty string when
// the whole log was valid and held an observation, otherwise the one message
// (without the program's name) that says why not:
//   NAME:LINE: column COLUMN: what is wrong (or NAME:LINE: what is wrong)
//   NAME: the log is empty
//   NAME: the log has no header row, only comments and blank lines
//   NAME: the log holds no observation after its header (line N)
//   NAME: cannot be read
// The end of memory is std::bad_alloc, for the caller.
std::string ReadLog(std::istream& in, const std::string& name, LogReduction& log,
                    const std::function<std::string(const LineReduction&)>& each);

}  // namespace quorvel::sky::cli
