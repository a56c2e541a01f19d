// Delimited tables as users' files come (observing logs, tracks, timing
// logs): one rule for every reader. The header's line says the separator: a
// tab if it has one, else a comma if it has one, else a semicolon if it has
// one, else a comma (one column). A field is trimmed of blanks and may be
// quoted, with "" for a quote inside, so that a separator between quotes
// belongs to the field. Where semicolons separate the fields a comma in a
// number is the decimal sign (a spreadsheet's export in many languages), and
// reads as the point.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::sky {

// The separator of a table whose header is `header`.
char SeparatorOf(std::string_view header);

// The fields of a line, trimmed and unquoted; nothing, with `problem` set,
// for a quote left open or text after a closing quote.
std::optional<std::vector<std::string>> SplitFields(std::string_view line, char separator,
                                                    std::string& problem);

// A field that holds a number, ready for the number readers: its commas
// read as points where semicolons separate the fields.
std::string NumberText(std::string_view field, char separator);

// Whether a header's name is the column's: ASCII letters in either case.
bool SameName(std::string_view name, std::string_view column);

}  // namespace quorvel::sky
