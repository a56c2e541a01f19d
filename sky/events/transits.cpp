/*
 * Finds a date among the tabulated transits and words the nearest ones for a message. Dates are
 * compared as integers that sort in day order, and both searches walk the table from its earliest
 * row. The message is built from the last row begun by the date and the first one after it.
 */
#include "sky/events/transits.hpp"

#include <cstdio>
#include <string>

#include "sky/core/constants.hpp"
#include "sky/text/text.hpp"
#include "sky/text/time_text.hpp"

namespace quorvel::sky {

namespace {

// A date as one number that orders as the days do (clang-tidy misreads the
// defaulted <=> of CalendarDate's instantiation).
int Ordinal(const CalendarDate& date) {
  // 2012-06-05 becomes 20120605. Only the order means anything: differences are not day counts.
  return (date.year * 100 + date.month) * 100 + date.day;
}

}  // namespace

std::optional<TransitDays> TransitTouching(CalendarDate date) {
  for (const TransitDays& t : TransitsInRange) {
    if (Ordinal(t.first) <= Ordinal(date) && Ordinal(date) <= Ordinal(t.last)) return t;
  }
  return std::nullopt;
}

namespace {

NearestTransits TransitsAround(CalendarDate date) {
  NearestTransits nearest;
  for (const TransitDays& t : TransitsInRange) {
    if (Ordinal(t.first) <= Ordinal(date)) {
      // Later rows overwrite this and the first later start is kept below, so the rows must stay
      // in ascending order. For 2012-06-06 this ends as the 2012 row and the other as 2117.
      nearest.before = t;
    } else if (!nearest.after) {
      nearest.after = t;
    }
  }
  return nearest;
}

// A transit's dates as one text: 2004-06-08, or 2012-06-05/06 when it runs
// into the next day.
std::string TransitDaysText(const TransitDays& transit) {
  std::string text = DateText(transit.first);
  if (Ordinal(transit.last) == Ordinal(transit.first)) return text;
  char rest[16];
  if (transit.last.month == transit.first.month && transit.last.year == transit.first.year) {
    std::snprintf(rest, sizeof rest, "/%02d", transit.last.day);
  } else {
    std::snprintf(rest, sizeof rest, "/%02d-%02d", transit.last.month, transit.last.day);
  }
  return text + rest;
}

}  // namespace

std::string NearestTransitsText(CalendarDate date) {
  const NearestTransits n = TransitsAround(date);
  if (n.before && n.after) {
    return "the nearest are " + TransitDaysText(*n.before) + " and " + TransitDaysText(*n.after);
  }
  if (n.after) {
    return "the nearest is " + TransitDaysText(*n.after) + " (none from " +
           std::to_string(FirstYear) + " before it)";
  }
  // The table is not empty, so with no later transit there must be an earlier one to dereference.
  return "the nearest is " + TransitDaysText(*n.before) + " (none after it to " +
         std::to_string(LastYear) + ")";
}

}  // namespace quorvel::sky
