// The observing log: its header and its rows, read from text.
#include <algorithm>
#include <cmath>
#include <string>

#include "sky/events/contacts.hpp"
#include "sky/reduction/log.hpp"
#include "sky/text/lines.hpp"
#include "sky/text/table.hpp"
#include "sky/text/text.hpp"

namespace quorvel::sky {

namespace {

// The order must be that of LogColumn, because a column's value is used as an index here, in
// LogLayout::field and in the texts of a row.
constexpr std::array<std::string_view, LogColumnCount> ColumnNames = {"date", "time", "x1",   "y1",
                                                                      "x2",   "y2",   "sigma"};

// A number of a row, as the table's rule reads it.
std::optional<double> Number(std::string_view text, char separator) {
  return ParseDecimal(NumberText(text, separator));
}

// The fields of a line by the table's rule; nothing, with the problem, for
// a quote left open or text after a closing one.
std::optional<std::vector<std::string>> FieldsOf(std::string_view line, char separator,
                                                 LogProblem& problem) {
  std::string what;
  std::optional<std::vector<std::string>> fields = SplitFields(line, separator, what);
  // The column stays empty because a quoting error belongs to the line as a whole.
  if (!fields) problem = {"", std::move(what)};
  return fields;
}

// The column's name in the header: date, time, x1, y1, x2, y2, sigma.
std::string_view LogColumnName(LogColumn column) {
  return ColumnNames[static_cast<std::size_t>(column)];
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
  // The hint appears only if the text parses once its first comma is a point: "0,512" yields a
  // hint with 0.512, while a word with a comma in it yields an empty string, which the callers
  // append without harm.
  return ParseDecimal(pointed) ? " (decimals take a point: " + pointed + ")" : "";
}

}  // namespace

std::optional<double> ParseSigma(std::string_view text) {
  const std::optional<double> sigma = ParseDecimal(TrimBlanks(text));
  // Written as a negated "inside the range" test so that a NaN, for which both comparisons are
  // false, is refused too. Both limits are themselves accepted.
  if (!sigma || !(*sigma >= MinSigma && *sigma <= MaxSigma)) return std::nullopt;
  return sigma;
}

LogHeaderText ReadLogHeader(std::string_view line) {
  LogHeaderText result;
  LogLayout layout;
  // The separator is settled here once and kept in the layout, so the rows are split by the
  // header's separator whatever characters they contain.
  layout.separator = SeparatorOf(line);
  // The array starts out as zeros, and 0 is a valid field index, so each column has to be marked
  // as absent before the search.
  layout.field.fill(NoField);
  const std::optional<std::vector<std::string>> fields =
      FieldsOf(line, layout.separator, result.problem);
  if (!fields) return result;
  std::string duplicate;
  std::string names;  // as the header has them, for a message
  // Columns that are ignored count as well, since ReadObservation compares this with the full
  // number of fields in a row.
  layout.fields = fields->size();
  for (std::size_t index = 0; index < fields->size(); ++index) {
    const std::string& name = (*fields)[index];
    if (!names.empty()) names += ", ";
    names += Quoted(name);
    // A name that matches none of the seven columns falls through and is ignored, even when it
    // occurs twice. For a known one, a field already set means a repeat: with "x1,x1" the first
    // pass stores 0 and the second finds it there.
    for (std::size_t k = 0; k < LogColumnCount; ++k) {
      if (!SameName(name, ColumnNames[k])) continue;
      if (layout.field[k] != NoField) duplicate = ColumnNames[k];
      layout.field[k] = index;
    }
  }
  if (!duplicate.empty()) {
    result.problem = {duplicate, "appears twice in the header"};
    return result;
  }
  // The first missing column in the order of ColumnNames is reported, and sigma alone may be
  // absent. A list of names over 120 bytes is cut to 117 plus three dots, so it ends up at 120.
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
  // Set only after all the checks, so a caller can test the layout alone to know whether the
  // header was good.
  result.layout = layout;
  return result;
}

// The checks run from the line as a whole to its single fields and stop at the first problem, so
// one message is given for a row. The observation is filled in only at the end.
ObservationText ReadObservation(std::string_view line, const LogLayout& layout) {
  ObservationText result;
  const std::optional<std::vector<std::string>> fields =
      FieldsOf(line, layout.separator, result.problem);
  if (!fields) return result;
  // This must come before any field is picked: with equal counts, each index that the header
  // stored in the layout lies inside this row.
  if (fields->size() != layout.fields) {
    result.problem = {"", std::to_string(fields->size()) + " fields where the header has " +
                              std::to_string(layout.fields)};
    return result;
  }
  // These are views into the strings of fields, which therefore has to live as long as they do. A
  // column without a field keeps an empty view.
  std::array<std::string_view, LogColumnCount> text{};
  for (std::size_t k = 0; k < LogColumnCount; ++k) {
    if (layout.field[k] != NoField) text[k] = (*fields)[layout.field[k]];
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

  // The two arrays run in parallel: entry i of one is where the value goes, entry i of the other
  // the column it is read from and named by in a message.
  double* const coordinates[] = {&o.x1, &o.y1, &o.x2, &o.y2};
  const LogColumn names[] = {LogColumn::X1, LogColumn::Y1, LogColumn::X2, LogColumn::Y2};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::optional<double> value = Number(at(names[i]), layout.separator);
    if (!value) {
      result.problem = Problem(
          names[i], Quoted(at(names[i])) + " is not a number" + DecimalCommaHint(at(names[i])));
      return result;
    }
    // The sign does not matter and the limit itself passes: 1.5 and -1.5 are taken, 1.51 is not.
    if (std::fabs(*value) > MaxDiscCoordinate) {
      result.problem = Problem(
          names[i], ShownText(at(names[i])) + " solar radii lies beyond 1.5, far off the disc");
      return result;
    }
    *coordinates[i] = *value;
  }

  // A missing column and an empty field both leave sigma unset, and ReduceObservation then falls
  // back on the sigma given for the whole log.
  if (layout.field[static_cast<std::size_t>(LogColumn::Sigma)] != NoField &&
      !at(LogColumn::Sigma).empty()) {
    // Read through Number, unlike in ParseSigma, so that the separator's rule for numbers holds
    // here as for the coordinates, and so that a bad number and a bad range get different
    // messages.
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

// True from one day before first contact to one day after fourth contact. With contacts at 3 h and
// 9 h of a date, that runs from 3 h of the day before to 9 h of the day after.
bool NearTransit(const Instant& instant, TransitCache& cache) {
  // A date without a transit is stored too, as an empty optional, so it is computed once like the
  // others. The reference returned points into the cache and is used only until the next call,
  // which may grow the list.
  const auto transitOn = [&cache](const CalendarDate& date) -> const std::optional<Contacts>& {
    for (const auto& [day, transit] : cache.days) {
      if (day == date) return transit;
    }
    cache.days.emplace_back(date, ContactsOn(date, std::nullopt));
    return cache.days.back().second;
  };
  const auto daysAfter = [&instant](const Instant& other) { return DaysBetween(other, instant); };
  // The neighbouring dates are needed because an instant shortly after midnight can be within a
  // day of a transit that belongs to the date before, and likewise the other way round.
  for (const int offset : {-1, 0, 1}) {
    const std::optional<CalendarDate> day = DateAfter(instant.date, offset);
    if (!day) continue;
    const std::optional<Contacts>& transit = transitOn(*day);
    // Without both outer contacts there is no interval to compare with, so such a date does not
    // count.
    if (!transit || !transit->contact1 || !transit->contact4) continue;
    if (daysAfter(*transit->contact1) >= -1 && daysAfter(*transit->contact4) <= 1) return true;
  }
  return false;
}

}  // namespace quorvel::sky
