// Text files read whole, as users' logs and lists come: lines, blanks and
// comments.
#pragma once

#include <string_view>

namespace quorvel::sky {

// The UTF-8 byte-order mark some editors put before a file's first line.
inline constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// The text without a byte-order mark at its start.
std::string_view WithoutByteOrderMark(std::string_view text);

// Takes the first line off `text` and returns it without its end. A line
// ends at LF, CR LF or a CR alone (old Macintosh spreadsheets); the last line
// needs no end. Call while `text` is not empty.
std::string_view TakeLine(std::string_view& text);

// The text without the spaces, tabs and CRs around it.
std::string_view TrimBlanks(std::string_view text);

// Whether a line carries nothing: blank, or a comment whose first non-blank
// character is #.
bool IsBlankOrComment(std::string_view line);

}  // namespace quorvel::sky
