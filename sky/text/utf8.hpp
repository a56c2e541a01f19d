// Outside text as UTF-8: mended where its bytes are no UTF-8, escaped for
// XML, shown in messages and measured in columns for a table.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel::sky {

// What stands for a character that cannot be kept: U+FFFD.
inline constexpr std::string_view ReplacementCharacter = "\xEF\xBF\xBD";

// The text as valid UTF-8: every byte that does not belong to a well-formed
// character (a Latin-1 letter, a cut sequence, an overlong form, an encoded
// surrogate, a code point above U+10FFFF) becomes U+FFFD. `replaced`, when
// given, is set when anything was.
std::string ValidUtf8(std::string_view text, bool* replaced = nullptr);

// The text as XML 1.0 character data or an attribute's value: valid UTF-8
// (as ValidUtf8), & < > " ' as references, and every character XML 1.0 does
// not allow (controls other than tab, LF and CR, U+FFFE, U+FFFF) as U+FFFD.
std::string XmlText(std::string_view text, bool* replaced = nullptr);

// The text with control characters as \xNN, byte by byte: C0 controls
// (newline, escape, NUL), DEL and the C1 controls' UTF-8 bytes (U+0080 to
// U+009F, which some terminals obey), so that a message quoting it stays
// one line and sends the terminal no command.
std::string EscapedControls(std::string_view text);

// The columns a terminal gives the text: one a character, two for East
// Asian wide ones, none for combining marks; a byte that is no UTF-8 counts
// one.
std::size_t DisplayWidth(std::string_view text);

// The text cut to at most `width` columns: whole characters, and `mark` (one
// column) as the last where some were cut off.
std::string CutToWidth(std::string_view text, std::size_t width, std::string_view mark = "~");

}  // namespace quorvel::sky
