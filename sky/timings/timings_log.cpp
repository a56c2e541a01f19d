// The log of contact timings, read from text.
#include "sky/timings/timings_log.hpp"

#include <erfam.h>

#include <array>
#include <cmath>

#include "sky/text/lines.hpp"
#include "sky/text/table.hpp"
#include "sky/text/text.hpp"

namespace quorvel::sky {

namespace {

// Turns the text of a timing log into Timing records, or into a single problem with its line.
// ReadTimingLog hands the first line that is neither blank nor a comment to ReadHeader, whose
// Layout tells where each column stands, and the later ones to ReadRow, which finds and checks its
// fields through that Layout. The enum's values index both ColumnNames and Layout::field, so their
// order must match the names, with Columns last as the count. Failures travel in a problem string,
// and the first one discards the timings already read.
enum Column : std::size_t {
  Observer,
  Lat,
  Lon,
  Height,
  Contact,
  Time,
  Sigma,
  ClockColumn,
  Columns
};
constexpr std::array<std::string_view, Columns> ColumnNames = {
    "observer", "lat", "lon", "height", "contact", "time", "sigma", "clock"};
// Marks a column the header does not have; no real field index reaches this value.
constexpr std::size_t Missing = static_cast<std::size_t>(-1);
// In the order of ContactKind: ParseContact casts an index here to the kind, and ContactName goes
// the other way.
constexpr std::array<std::string_view, ContactKinds> ContactNames = {"I", "II", "III", "IV"};

// column + ": " + what.
std::string About(Column column, std::string_view what) {
  std::string message("column ");
  message.append(ColumnNames[column]).append(": ").append(what);
  return message;
}

std::optional<ContactKind> ParseContact(std::string_view text) {
  for (std::size_t k = 0; k < ContactKinds; ++k) {
    // A digit counts from '1', so "3" gives 2, which is III. A character below '1' wraps to a huge
    // value and one above '4' gives at least 4, so neither matches.
    if (SameName(text, ContactNames[k]) ||
        (text.size() == 1 && static_cast<std::size_t>(text[0] - '1') == k)) {
      return static_cast<ContactKind>(k);
    }
  }
  return std::nullopt;
}

// YYYY-MM-DDThh:mm:ss[.fff] (or a space for the T): the date and the seconds
// after its 0 h.
std::optional<std::pair<CalendarDate, double>> ParseTimestamp(std::string_view text) {
  // The length is tested first, which keeps the fixed positions read below, up to 18, inside the
  // text.
  if (text.size() < 19 || (text[10] != 'T' && text[10] != 't' && text[10] != ' ')) {
    return std::nullopt;
  }
  // Digits where the form has them: the date and time readers below take a
  // sign too.
  constexpr std::array<std::size_t, 14> Digits = {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18};
  for (const std::size_t at : Digits) {
    if (text[at] < '0' || text[at] > '9') return std::nullopt;
  }
  const std::optional<CalendarDate> date = ParseDate(text.substr(0, 10));
  // All that follows the separator, such as 21:37:15.5. Nine characters would be a point with no
  // digit after it, which is refused.
  const std::string_view clock = text.substr(11);
  // hh:mm:ss exactly, then ParseTime's own checks of the numbers.
  if (!date || clock.size() < 8 || clock[2] != ':' || clock[5] != ':' ||
      (clock.size() > 8 && clock[8] != '.') || clock.size() == 9) {
    return std::nullopt;
  }
  const std::optional<double> seconds = ParseTime(clock);
  // Keeps the reading within [0, 86400): 86400 itself would be 0 h of the next day.
  if (!seconds || *seconds >= SecondsPerDay) return std::nullopt;
  return std::pair{*date, *seconds};
}

struct Layout {
  char separator = ',';
  // Counts the header's unknown columns too, since each row must have as many fields.
  std::size_t fields = 0;
  std::array<std::size_t, Columns> field{};
};

// The layout of the header, or a problem.
std::optional<Layout> ReadHeader(std::string_view line, std::string& problem) {
  Layout layout;
  layout.separator = SeparatorOf(line);
  // Without this an absent column would keep index 0 and read the first field of every row.
  layout.field.fill(Missing);
  const std::optional<std::vector<std::string>> names =
      SplitFields(line, layout.separator, problem);
  if (!names) return std::nullopt;
  layout.fields = names->size();
  for (std::size_t index = 0; index < names->size(); ++index) {
    const std::string& name = (*names)[index];
    for (std::size_t k = 0; k < Columns; ++k) {
      // Both names share one slot, so a header with time and utc together is caught below as a
      // duplicate.
      const bool alias = k == Time && SameName(name, "utc");
      if (!SameName(name, ColumnNames[k]) && !alias) continue;
      if (layout.field[k] != Missing) {
        problem = k == Time ? "the header names the time twice (time or utc, once)"
                            : "the header has " + std::string(ColumnNames[k]) + " twice";
        return std::nullopt;
      }
      // In "lat,lon,note,contact,time" the contact gets index 3; note matches no name and is
      // passed over, though it still counts as a field.
      layout.field[k] = index;
    }
  }
  for (const Column required : {Lat, Lon, Contact, Time}) {
    if (layout.field[required] == Missing) {
      problem = "the header has no " + std::string(ColumnNames[required]) +
                " column (a timing log needs lat, lon, contact and time, and may have "
                "observer, height, sigma and clock)";
      return std::nullopt;
    }
  }
  return layout;
}

// One timing, or a problem.
std::optional<Timing> ReadRow(std::string_view line, const Layout& layout, std::string& problem) {
  std::optional<std::vector<std::string>> fields = SplitFields(line, layout.separator, problem);
  if (!fields) return std::nullopt;
  // The layout's indexes are applied to this row unchecked later on, so the counts must agree
  // first.
  if (fields->size() != layout.fields) {
    problem = std::to_string(fields->size()) + " fields where the header has " +
              std::to_string(layout.fields);
    return std::nullopt;
  }
  // Time is among these because its seconds may carry a decimal comma. The rewriting must come
  // before any use of the text helper below, whose views point into these strings.
  for (const Column number : {Lat, Lon, Height, Time, Sigma}) {
    if (layout.field[number] == Missing) continue;
    std::string& field = (*fields)[layout.field[number]];
    field = NumberText(field, layout.separator);
  }
  // An absent column reads as an empty field, so one test for empty covers both cases for height,
  // sigma, clock and observer.
  const auto text = [&](Column column) -> std::string_view {
    return layout.field[column] == Missing ? std::string_view() : (*fields)[layout.field[column]];
  };
  // Returning nullopt from here lets each check set the problem and leave ReadRow in one
  // statement.
  const auto fail = [&problem](Column column, std::string_view what) {
    problem = About(column, what);
    return std::nullopt;
  };

  Timing t;
  const std::optional<double> latitude = ParseAngle(text(Lat));
  if (!latitude || std::fabs(*latitude) > 90) {
    return fail(Lat, Quoted(text(Lat)) + " is not a latitude (degrees, or D:M:S, -90 to 90)");
  }
  const std::optional<double> longitude = ParseAngle(text(Lon));
  if (!longitude || std::fabs(*longitude) > 360) {
    return fail(Lon, Quoted(text(Lon)) + " is not a longitude (degrees east, or D:M:S)");
  }
  // ParseAngle gives degrees, the site holds radians: a latitude of 70:22 is 70.3667 degrees, or
  // 1.2281.
  t.site.latitude = *latitude * ERFA_DD2R;
  t.site.longitude = NormalLongitude(*longitude) * ERFA_DD2R;
  if (!text(Height).empty()) {
    const std::optional<double> height = ParseDecimal(text(Height));
    if (!height || *height < -1000 || *height > 100000) {
      return fail(Height, Quoted(text(Height)) + " is not a height in metres (-1000 to 100000)");
    }
    t.site.height = *height;
  }
  const std::optional<ContactKind> contact = ParseContact(text(Contact));
  if (!contact)
    return fail(Contact, Quoted(text(Contact)) + " is not a contact (I, II, III or IV)");
  t.contact = *contact;
  t.time = text(Time);
  const auto timestamp = ParseTimestamp(t.time);
  if (!timestamp) {
    return fail(Time, Quoted(t.time) + " is not a time (YYYY-MM-DDThh:mm:ss, fractions allowed)");
  }
  t.date = timestamp->first;
  t.clockSeconds = timestamp->second;
  if (!text(Sigma).empty()) {
    const std::optional<double> sigma = ParseDecimal(text(Sigma));
    // The negated comparison refuses a NaN as well, since no comparison with one is true.
    if (!sigma || !(*sigma >= MinTimingSigma) || *sigma > MaxTimingSigma) {
      return fail(Sigma, Quoted(text(Sigma)) + " is not an uncertainty in seconds (0.001 to 3600)");
    }
    t.sigma = *sigma;
  }
  if (!text(ClockColumn).empty()) {
    t.clock = ParseClock(text(ClockColumn));
    if (!t.clock) {
      return fail(ClockColumn,
                  Quoted(text(ClockColumn)) + " is not a clock (utc, lmt or apparent)");
    }
  }
  t.observer = text(Observer);
  // Rows without an observer share one only when their coordinates are spelled alike: "70:22
  // 31:06" is one observer, but latitudes 10 and 10.0 make two.
  if (t.observer.empty()) {
    t.observer.append(text(Lat)).append(1, ' ').append(text(Lon));
  }
  return t;
}

}  // namespace

std::string_view ContactName(ContactKind contact) {
  return ContactNames[static_cast<std::size_t>(contact)];
}

TimingLog ReadTimingLog(std::string_view text) {
  TimingLog log;
  text = WithoutByteOrderMark(text);
  if (text.empty()) {
    log.problem = "the log is empty";
    return log;
  }
  std::optional<Layout> layout;
  std::size_t header = 0;
  std::size_t number = 0;
  while (!text.empty()) {
    const std::string_view line = TakeLine(text);
    // Blank and comment lines are counted before they are skipped, so a reported line is the one
    // in the user's text.
    ++number;
    if (IsBlankOrComment(line)) continue;
    std::string problem;
    if (!layout) {
      // A refused header leaves the layout empty but sets the problem, so the test below returns
      // before another line could be taken for a header.
      layout = ReadHeader(line, problem);
      header = number;
    } else if (std::optional<Timing> timing = ReadRow(line, *layout, problem)) {
      timing->line = number;
      log.timings.push_back(std::move(*timing));
      continue;
    }
    if (!problem.empty()) {
      // A caller gets either the whole log or none of it, never the rows before the bad line.
      log.timings.clear();
      log.problemLine = number;
      log.problem = std::move(problem);
      return log;
    }
  }
  // Here the problem belongs to the log as a whole, so problemLine stays 0; the header's line
  // appears only in the message.
  if (!layout) {
    log.problem = "the log has no header row, only comments and blank lines";
  } else if (log.timings.empty()) {
    log.problem = "the log holds no timing after its header (line " + std::to_string(header) + ")";
  }
  return log;
}

}  // namespace quorvel::sky
