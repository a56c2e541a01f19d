// Numbers and notes in the text of reduce's formats and of predict's CSV.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::sky::cli {

// The value as printf's `pattern` (one double conversion) writes it.
std::string Printed(const char* pattern, double value);

// The shortest text that reads back as the same double, appended to `text`;
// nothing when not finite (or for no value).
void AppendExact(std::string& text, double value);
void AppendExact(std::string& text, const std::optional<double>& value);

// Lines of notes as CSV comments, each behind "# ", appended to `text`.
void AppendComments(std::string& text, std::string_view notes);

}  // namespace quorvel::sky::cli
