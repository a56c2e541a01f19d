// The start-up banner: an optional text file copied to the console, with the
// program's version put into its third line.
#pragma once

#include <string_view>

namespace quorvel {

// True when the name is not empty and names a regular file that can be opened
// for reading (closed again at once). A directory, a FIFO or a device is not
// such a file: it would be no text, block start-up, or never end.
bool FilePresent(std::string_view name);

// Writes the banner, or nothing when FilePresent is false for the name.
//   1. Lines 1 to 3 are always written, read or not: a read at or beyond the
//      end of the file gives an empty line. Line 3 is followed by
//      " (Version: " version ")".
//   2. Further lines follow until the end of the file; byte 26 ends the file
//      early.
//   3. Lines are written exactly as read (no mapping, no trimming), each ending
//      with CR LF.
//   4. A read error after the file was opened is the fatal I/O error.
void ShowHeaderFile(std::string_view name, std::string_view version);

}  // namespace quorvel
