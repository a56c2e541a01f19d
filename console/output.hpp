// Standard output of the program.
//
// Everything quorvel writes goes through one buffer of its own. The buffer is
// written out (1) before standard input is read for more bytes, so that a person
// at a terminal, or a program driving quorvel through pipes, sees every prompt
// before quorvel waits; (2) before a fatal report; (3) at the end of the run.
// Piped batch input therefore costs one write per block of input, not one per
// prompt.
//
// Lines end with CR LF, as on the consoles the program's texts were written for;
// prompts end without a line end.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include <sys/types.h>

namespace quorvel {

inline constexpr std::string_view LineEnd = "\r\n";

void Write(std::string_view text);
void Write(char c);
void WriteRepeated(char c, std::size_t count);

// Writes text, then CR LF. With no text it ends the current line (an empty line
// after a complete one).
void WriteLine(std::string_view text = {});

// For text formatted straight into the buffer (numbers): room for n more bytes,
// n at most OutputSpaceMax, writing the buffer out first when it lacks them.
// The caller puts up to n bytes at the pointer returned, then counts the bytes
// it put there with CommitOutput.
inline constexpr std::size_t OutputSpaceMax = 4096;
char* OutputSpace(std::size_t n);
void CommitOutput(std::size_t n) noexcept;

// Copies text to out, in the room OutputSpace gave; returns the end of the copy.
inline char* PutText(char* out, std::string_view text) noexcept {
  if (!text.empty()) std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// Writes the buffer out now. A write error is the fatal I/O error.
void FlushOutput();

// For the fatal-error path: writes whatever is buffered with write(2) alone,
// ignoring errors, and empties the buffer. Safe inside a signal handler.
void WritePendingOutputRaw() noexcept;

// Sends the output to another descriptor (standard output by default). For
// tests that capture what a routine writes.
void SetOutputDescriptor(int fd) noexcept;
int OutputDescriptor() noexcept;

// Writes all of [data, data + size) to fd; returns 0, or the errno of the
// failure. A descriptor left non-blocking (a terminal another program set so,
// a pipe to a slow reader) is waited for with poll(2) and written on, as a
// blocking one would be. A write that takes no byte is a failure (EIO): it
// would take none the next time either. Async-signal-safe.
int WriteAllTo(int fd, const char* data, std::size_t size) noexcept;

// The function that does the writing: write(2), or a test double.
using WriteFunction = ssize_t (*)(int fd, const void* data, std::size_t size);
void SetWriteFunction(WriteFunction write) noexcept;

// Waits until fd can be read (forWriting false) or written without blocking;
// false when poll(2) itself fails (errno says why). Async-signal-safe.
bool AwaitDescriptor(int fd, bool forWriting) noexcept;

}  // namespace quorvel
