// Writing a whole file or none of it, to whatever a path names.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::sky::cli {

// Writes `text` to what `path` names. Returns an empty string on success,
// otherwise why it failed (as strerror words it).
//  1. A symbolic link is followed to the file it names (made there when it
//     names none yet): the link itself stays.
//  2. Something there that is not a regular file (a device such as /dev/null,
//     a FIFO, a terminal) is opened and written to as it is; so is a regular
//     file that is this process's own standard output or error
//     (/dev/stdout redirected to a file), through that stream.
//  3. A regular file the user could not open for writing is refused
//     ("Permission denied"), as the shell's > refuses it, even where the
//     folder would let it be replaced.
//  4. Otherwise the text goes to a temporary file beside the file, renamed
//     over it once complete, so that no reader ever sees half a file. The
//     temporary file gets the old file's mode (and its owner and group where
//     the system allows), and is removed on any error; on SIGHUP, SIGINT,
//     SIGQUIT, SIGTERM and the like while it exists it is removed before the
//     signal ends the process as it would have. A file-size limit (SIGXFSZ)
//     is an error like a full disk.
std::string WriteWholeFile(const std::string& path, std::string_view text);

// Why WriteWholeFile would refuse `path` before writing anything (a folder,
// or a regular file the user may not write, through any links), or empty:
// for callers that check before the work of making the text.
std::string RefusedOutput(const std::string& path);

// "cannot write standard output", with errno's words when a write set it
// (callers clear errno before writing).
std::string OutputProblem();

}  // namespace quorvel::sky::cli
