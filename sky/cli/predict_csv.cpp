/*
 * Formats predicted positions as CSV in one string: the convention comments, then the header, then
 * one line per row, appended piece by piece so that the decimals of the seconds can be slipped in
 * between the time and the positions.
 */
#include "sky/cli/predict_csv.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "sky/cli/conventions.hpp"
#include "sky/cli/reduce_text.hpp"

namespace quorvel::sky::cli {

std::string PredictCsv(const std::vector<PredictRow>& rows, const Conventions& conventions) {
  std::vector<Instant> instants;
  instants.reserve(rows.size());
  for (const PredictRow& row : rows) instants.push_back(row.instant);
  std::string text;
  AppendComments(text, ConventionsText(conventions, instants));
  text += "date,time,x1,y1,x2,y2,sunAlt1,sunAlt2,phase1,phase2,sun1,sun2\n";
  for (const PredictRow& row : rows) {
    const Instant& at = row.instant;
    char line[256];
    // Splitting off the whole second lets integer division give the clock fields: 3661.25 gives s
    // = 3661, hence 01:01:01, and leaves 0.25 for the fraction.
    const double whole = std::floor(at.utSeconds);
    const auto s = static_cast<long>(whole);
    int n = std::snprintf(line, sizeof line, "%04d-%02d-%02d,%02ld:%02ld:%02ld", at.date.year,
                          at.date.month, at.date.day, s / 3600, s / 60 % 60, s % 60);
    // snprintf returns a negative count on failure; max turns that into an append of nothing.
    text.append(line, static_cast<std::size_t>(std::max(n, 0)));
    if (at.utSeconds != whole) {
      // Decimals of the second, as many as it has (to a microsecond).
      std::string fraction = Printed("%.6f", at.utSeconds - whole).substr(1);
      while (fraction.back() == '0') fraction.pop_back();
      // A fraction below half a microsecond has shrunk to the bare point by now and is left out.
      if (fraction != ".") text += fraction;
    }
    const Disc& d1 = row.discs.site1;
    const Disc& d2 = row.discs.site2;
    n = std::snprintf(line, sizeof line, ",%.10f,%.10f,%.10f,%.10f,%.2f,%.2f,%s,%s,%s,%s\n", d1.x,
                      d1.y, d2.x, d2.y, d1.sunAltitude, d2.sunAltitude, PhaseName(d1.phase).c_str(),
                      PhaseName(d2.phase).c_str(),
                      SunHeightName(SunHeightOf(d1.sunAltitude)).c_str(),
                      SunHeightName(SunHeightOf(d2.sunAltitude)).c_str());
    text.append(line, static_cast<std::size_t>(std::max(n, 0)));
  }
  return text;
}

}  // namespace quorvel::sky::cli
