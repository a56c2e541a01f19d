/*
 * Offers corrections for a mistyped option or subcommand. OptionNames and SubcommandNames collect
 * what a CLI::App knows, NearestNames picks candidates from such a list, and Alternatives joins
 * them for a message. Edit distance decides first, and a prefix match is tried only when no name
 * is close enough. No state is kept between calls.
 */
#include "sky/cli/suggest.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <limits>
#include <numeric>

namespace quorvel::sky::cli {

namespace {

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Letters of a name but for its leading dashes.
std::size_t Letters(std::string_view name) {
  // For a name made of dashes alone the search gives npos, which the minimum turns into the size,
  // so the count is 0.
  const std::size_t dashes = std::min(name.find_first_not_of('-'), name.size());
  return name.size() - dashes;
}

bool BeginsWith(std::string_view text, std::string_view start) {
  if (start.size() > text.size()) return false;
  for (std::size_t i = 0; i < start.size(); ++i) {
    if (Lower(text[i]) != Lower(start[i])) return false;
  }
  return true;
}

}  // namespace

std::size_t EditDistance(std::string_view a, std::string_view b) {
  // Three rows of the optimal-alignment table: a swap looks two rows back.
  std::vector<std::size_t> before(b.size() + 1);
  std::vector<std::size_t> last(b.size() + 1);
  std::vector<std::size_t> row(b.size() + 1);
  std::iota(last.begin(), last.end(), std::size_t{0});
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const bool same = Lower(a[i - 1]) == Lower(b[j - 1]);
      // Delete, insert, or replace; the last costs nothing when the letters agree.
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + (same ? 0 : 1)});
      // A swap: "jsno" against "json" reaches i = j = 4 and takes before[2] + 1 = 1, where
      // replacing both letters would cost 2.
      if (i > 1 && j > 1 && Lower(a[i - 1]) == Lower(b[j - 2]) &&
          Lower(a[i - 2]) == Lower(b[j - 1])) {
        row[j] = std::min(row[j], before[j - 2] + 1);
      }
    }
    // Rotates the buffers without copying. The stale row left for reuse is overwritten from index
    // 0 on.
    std::swap(before, last);
    std::swap(last, row);
  }
  return last[b.size()];
}

std::vector<std::string> NearestNames(std::string_view typed,
                                      const std::vector<std::string>& names) {
  typed = typed.substr(0, typed.find('='));
  std::vector<std::string> nearest;
  std::size_t best = std::numeric_limits<std::size_t>::max();
  for (const std::string& name : names) {
    const std::size_t letters = Letters(name);
    // The allowance follows the known name's length without dashes, though the distance counts
    // them.
    const std::size_t most = letters <= 4 ? 1 : letters <= 8 ? 2 : 3;
    const std::size_t distance = EditDistance(typed, name);
    if (distance > most || distance > best) continue;
    // A strictly closer name drops the earlier ones; a tie joins them.
    if (distance < best) nearest.clear();
    best = distance;
    nearest.push_back(name);
  }
  if (!nearest.empty() || Letters(typed) < 3) return nearest;
  for (const std::string& name : names) {
    if (BeginsWith(name, typed)) nearest.push_back(name);
  }
  // Several completions are ambiguous, so none is offered.
  if (nearest.size() > 1) nearest.clear();
  return nearest;
}

std::vector<std::string> OptionNames(const CLI::App& command) {
  std::vector<std::string> names;
  for (const CLI::Option* option : command.get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    for (const std::string& name : option->get_snames()) names.push_back("-" + name);
  }
  return names;
}

std::vector<std::string> SubcommandNames(const CLI::App& command) {
  std::vector<std::string> names;
  // The filter that accepts everything matters: without one, CLI11 returns just the subcommands
  // parsed from the command line.
  for (const CLI::App* sub : command.get_subcommands([](const CLI::App*) { return true; })) {
    names.push_back(sub->get_name());
  }
  return names;
}

std::string Alternatives(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += names[i];
  }
  return text;
}

}  // namespace quorvel::sky::cli
