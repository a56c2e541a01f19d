/*
 * Splits delimited lines into fields and matches header names. SeparatorOf picks the separator
 * from the header; the same character then goes to SplitFields for the rows and to NumberText for
 * their numbers, as it decides both where a field ends and what a comma in a number means. No
 * state is kept between calls.
 */
#include "sky/text/table.hpp"

#include <algorithm>

#include "sky/text/lines.hpp"

namespace quorvel::sky {

namespace {

bool Blank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

char SeparatorOf(std::string_view header) {
  if (header.find('\t') != std::string_view::npos) return '\t';
  if (header.find(',') == std::string_view::npos && header.find(';') != std::string_view::npos) {
    return ';';
  }
  return ',';
}

std::optional<std::vector<std::string>> SplitFields(std::string_view line, char separator,
                                                    std::string& problem) {
  std::vector<std::string> fields;
  std::size_t at = 0;
  // One field a turn. A separator at the line's end leads to one more, empty field ("a,b," gives
  // three), and an empty line gives one. Blanks are skipped only up to a separator, since a tab
  // can be both: "a\t\tb" keeps its empty middle field.
  for (;;) {
    while (at < line.size() && Blank(line[at]) && line[at] != separator) ++at;
    std::string field;
    if (at < line.size() && line[at] == '"') {
      ++at;
      for (;;) {
        if (at >= line.size()) {
          problem = "a quoted field is not closed on its line";
          return std::nullopt;
        }
        if (line[at] == '"') {
          if (at + 1 < line.size() && line[at + 1] == '"') {
            field.push_back('"');
            at += 2;
            continue;
          }
          ++at;
          break;
        }
        field.push_back(line[at++]);
      }
      while (at < line.size() && Blank(line[at]) && line[at] != separator) ++at;
      if (at < line.size() && line[at] != separator) {
        problem = "text after a closing quote";
        return std::nullopt;
      }
    } else {
      const std::size_t end = std::min(line.find(separator, at), line.size());
      field = std::string(TrimBlanks(line.substr(at, end - at)));
      at = end;
    }
    fields.push_back(std::move(field));
    if (at >= line.size()) return fields;
    ++at;  // the separator
  }
}

std::string NumberText(std::string_view field, char separator) {
  std::string text(field);
  if (separator == ';') std::replace(text.begin(), text.end(), ',', '.');
  return text;
}

bool SameName(std::string_view name, std::string_view column) {
  // Sizes first: std::equal reads as many characters of `column` as `name` has.
  return name.size() == column.size() &&
         std::equal(name.begin(), name.end(), column.begin(),
                    [](char a, char b) { return Lower(a) == Lower(b); });
}

}  // namespace quorvel::sky
