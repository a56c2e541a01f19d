// Text files read whole, as users' logs and lists come: lines, blanks and
// comments.
#pragma once

#include <cstddef>
#include <string_view>

namespace quorvel::sky {

// The UTF-8 byte-order mark some editors put before a file's first line.
inline constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// The longest line a log or a list may have, in bytes: a log's line holds
// a few dozen fields, so that a longer one is no log (/dev/zero, a binary
// file); the readers stop there rather than hold it whole.
inline constexpr std::size_t MostLineBytes = 65536;
// What they say then, after FILE:LINE:.
inline constexpr std::string_view LineTooLong =
    "the line is longer than 65536 bytes: no log or list has such lines";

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
