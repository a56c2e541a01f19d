// The observing log: its header and its rows, read from text.
#include <algorithm>
#include <cmath>
#include <string>

#include "sky/events/contacts.hpp"
#include "sky/reduction/log.hpp"
#include "sky/text/lines.hpp"
#include "sky/text/text.hpp"

namespace quorvel::sky {

namespace {

constexpr std::array<std::string_view, LogColumnCount> ColumnNames = {"date", "time", "x1",   "y1",
                                                                      "x2",   "y2",   "sigma"};

// A field as a spreadsheet may quote it: "2012-06-06" is 2012-06-06.
std::string_view Unquoted(std::string_view field) {
  if (field.size() >= 2 && field.front() == '"' && field.back() == '"') {
    field.remove_prefix(1);
    field.remove_suffix(1);
  }
  return TrimBlanks(field);
}

// Calls take(index, field) for each field, trimmed and unquoted; returns the
// count. A separator between quotes belongs to the field ("0,001" in a comma
// CSV is one field, though no number).
template <typename Take>
std::size_t EachField(std::string_view line, char separator, Take take) {
  std::size_t index = 0;
  for (;;) {
    std::size_t from = line.find_first_not_of(" \t");
    if (from != std::string_view::npos && line[from] == '"') {
      const std::size_t close = line.find('"', from + 1);
      from = close == std::string_view::npos ? line.size() : close + 1;
    } else {
      from = 0;
    }
    const std::size_t at = line.find(separator, std::min(from, line.size()));
    take(index++, Unquoted(TrimBlanks(line.substr(0, at))));
    if (at == std::string_view::npos) return index;
    line.remove_prefix(at + 1);
  }
}

// Whether the header's name is the column's: letters in either case.
bool SameName(std::string_view name, std::string_view column) {
  return name.size() == column.size() &&
         std::equal(name.begin(), name.end(), column.begin(), [](char a, char b) {
           return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
         });
}

// A number of a row: where semicolons separate the fields, a comma can only
// be a decimal comma, and is read as the point.
std::optional<double> Number(std::string_view text, char separator) {
  if (separator != ';' || text.find(',') == std::string_view::npos) return ParseDecimal(text);
  std::string pointed(text);
  std::replace(pointed.begin(), pointed.end(), ',', '.');
  return ParseDecimal(pointed);
}

LogProblem Problem(LogColumn column, std::string what) {
  return {std::string(LogColumnName(column)), std::move(what)};
}

// For a number written with a decimal comma (as a spreadsheet in many
// languages writes it): what to do instead.
std::string DecimalCommaHint(std::string_view text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return "";
  std::string pointed(text);
  pointed[comma] = '.';
  return ParseDecimal(pointed) ? " (decimals take a point: " + pointed + ")" : "";
}

}  // namespace

std::string_view LogColumnName(LogColumn column) {
  return ColumnNames[static_cast<std::size_t>(column)];
}

std::optional<double> ParseSigma(std::string_view text) {
  const std::optional<double> sigma = ParseDecimal(TrimBlanks(text));
  if (!sigma || !(*sigma >= MinSigma && *sigma <= MaxSigma)) return std::nullopt;
  return sigma;
}

LogHeaderText ReadLogHeader(std::string_view line) {
  LogHeaderText result;
  LogLayout layout;
  layout.separator = line.find('\t') != std::string_view::npos  ? '\t'
                     : line.find(',') != std::string_view::npos ? ','
                     : line.find(';') != std::string_view::npos ? ';'
                                                                : ',';
  layout.field.fill(NoField);
  std::string duplicate;
  std::string names;  // as the header has them, for a message
  layout.fields = EachField(line, layout.separator, [&](std::size_t index, std::string_view name) {
    if (!names.empty()) names += ", ";
    names += Quoted(name);
    for (std::size_t k = 0; k < LogColumnCount; ++k) {
      if (!SameName(name, ColumnNames[k])) continue;
      if (layout.field[k] != NoField) duplicate = ColumnNames[k];
      layout.field[k] = index;
    }
  });
  if (!duplicate.empty()) {
    result.problem = {duplicate, "appears twice in the header"};
    return result;
  }
  for (std::size_t k = 0; k < LogColumnCount; ++k) {
    if (layout.field[k] == NoField && static_cast<LogColumn>(k) != LogColumn::Sigma) {
      // The names the header has, within reason: a data row taken for the
      // header, or a header in another language, shows itself.
      if (names.size() > 120) names = names.substr(0, 117) + "...";
      result.problem = {std::string(ColumnNames[k]),
                        "missing from the header, which has " + names +
                            " (a log needs date, time, x1, y1, x2, y2 and may have sigma, "
                            "separated by commas, tabs or semicolons)"};
      return result;
    }
  }
  result.layout = layout;
  return result;
}

ObservationText ReadObservation(std::string_view line, const LogLayout& layout) {
  ObservationText result;
  std::array<std::string_view, LogColumnCount> text{};
  const std::size_t fields =
      EachField(line, layout.separator, [&](std::size_t index, std::string_view field) {
        for (std::size_t k = 0; k < LogColumnCount; ++k) {
          if (layout.field[k] == index) text[k] = field;
        }
      });
  if (fields != layout.fields) {
    result.problem = {"", std::to_string(fields) + " fields where the header has " +
                              std::to_string(layout.fields)};
    return result;
  }
  const auto at = [&text](LogColumn column) { return text[static_cast<std::size_t>(column)]; };

  Observation o;
  o.date = at(LogColumn::Date);
  o.time = at(LogColumn::Time);
  const std::optional<CalendarDate> day = ParseDate(o.date);
  if (!day) {
    result.problem = Problem(LogColumn::Date, Quoted(o.date) + " is not a date (YYYY-MM-DD)");
    return result;
  }
  o.day = *day;
  const std::optional<double> seconds = ParseTime(o.time);
  if (!seconds) {
    result.problem =
        Problem(LogColumn::Time, Quoted(o.time) + " is not a time (hh:mm or hh:mm:ss, UT)");
    return result;
  }
  o.seconds = *seconds;

  double* const coordinates[] = {&o.x1, &o.y1, &o.x2, &o.y2};
  const LogColumn names[] = {LogColumn::X1, LogColumn::Y1, LogColumn::X2, LogColumn::Y2};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::optional<double> value = Number(at(names[i]), layout.separator);
    if (!value) {
      result.problem = Problem(
          names[i], Quoted(at(names[i])) + " is not a number" + DecimalCommaHint(at(names[i])));
      return result;
    }
    if (std::fabs(*value) > MaxDiscCoordinate) {
      result.problem = Problem(
          names[i], ShownText(at(names[i])) + " solar radii lies beyond 1.5, far off the disc");
      return result;
    }
    *coordinates[i] = *value;
  }

  if (layout.field[static_cast<std::size_t>(LogColumn::Sigma)] != NoField &&
      !at(LogColumn::Sigma).empty()) {
    const std::optional<double> sigma = Number(at(LogColumn::Sigma), layout.separator);
    if (!sigma) {
      result.problem = Problem(LogColumn::Sigma, Quoted(at(LogColumn::Sigma)) + " is not a number" +
                                                     DecimalCommaHint(at(LogColumn::Sigma)));
      return result;
    }
    if (!(*sigma >= MinSigma && *sigma <= MaxSigma)) {
      result.problem =
          Problem(LogColumn::Sigma, ShownText(at(LogColumn::Sigma)) +
                                        " is no sigma: it must lie from 1e-12 to 1 solar radius");
      return result;
    }
    o.sigma = *sigma;
  }
  result.observation = std::move(o);
  return result;
}

bool NearTransit(const Instant& instant, TransitCache& cache) {
  const auto transitOn = [&cache](const CalendarDate& date) -> const std::optional<Contacts>& {
    for (const auto& [day, transit] : cache.days) {
      if (day == date) return transit;
    }
    cache.days.emplace_back(date, ContactsOn(date, std::nullopt));
    return cache.days.back().second;
  };
  const auto daysAfter = [&instant](const Instant& other) { return DaysBetween(other, instant); };
  for (const int offset : {-1, 0, 1}) {
    const std::optional<CalendarDate> day = DateAfter(instant.date, offset);
    if (!day) continue;
    const std::optional<Contacts>& transit = transitOn(*day);
    if (!transit || !transit->contact1 || !transit->contact4) continue;
    if (daysAfter(*transit->contact1) >= -1 && daysAfter(*transit->contact4) <= 1) return true;
  }
  return false;
}

}  // namespace quorvel::sky
