// The organiser's token and the campaigns' join codes: random from the
// operating system, compared in constant time.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::sky::server {

// `bytes` random bytes from getrandom(2), as lowercase hex; throws
// std::runtime_error when the system gives none.
std::string RandomHex(std::size_t bytes);

// A join code: 10 random bytes (80 bits) in 16 letters and digits that
// cannot be mistaken for one another when read aloud or copied by hand.
std::string NewJoinCode();

// Equal texts, in a time that does not depend on where they differ.
bool SameSecret(std::string_view a, std::string_view b);

// The organiser's token: read from the file, or made (256 bits) and written
// to a new file of mode 0600 when there is none; an existing file is never
// written. `made` tells which. Throws std::runtime_error with one line.
std::string OrganiserToken(const std::string& path, bool& made);

}  // namespace quorvel::sky::server
