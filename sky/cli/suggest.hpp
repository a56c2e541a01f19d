// "Did you mean": the names a command line knows nearest to a mistyped one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
}

namespace quorvel::sky::cli {

// Edits between two words: letters inserted, deleted, replaced, or two
// neighbours swapped, each one edit; ASCII case ignored.
std::size_t EditDistance(std::string_view a, std::string_view b);

// The names meant, most likely, by the typed word: those fewest edits away
// (one edit for names of up to four letters, two up to eight, three
// beyond), else the one name the word begins, given three letters or more;
// empty when none is near. Dashes count as letters, so -json is one edit
// from --json. Only the part before an '=' of the typed word is compared.
std::vector<std::string> NearestNames(std::string_view typed,
                                      const std::vector<std::string>& names);

// The options of a command as they are typed (--json, -o) and the names of
// its subcommands.
std::vector<std::string> OptionNames(const CLI::App& command);
std::vector<std::string> SubcommandNames(const CLI::App& command);

// " or " and ", " between names: "--site, --site1 or --site2".
std::string Alternatives(const std::vector<std::string>& names);

}  // namespace quorvel::sky::cli
