// reduce's CSV: a header row, one row per line with every flag, the
// combined row, and the conventions as # comment lines.
#include <initializer_list>
#include <string_view>

#include "sky/cli/conventions.hpp"
#include "sky/cli/format.hpp"
#include "sky/cli/held_text.hpp"
#include "sky/cli/reduce_text.hpp"
#include "sky/cli/reduce_writers.hpp"
#include "sky/text/format.hpp"

namespace quorvel::sky::cli {

namespace {

// A CSV field, quoted where it must be.
void AppendCsvText(std::string& text, std::string_view field) {
  text += CsvField(field);
}

// CSV fields: each value as AppendExact writes it, then a comma.
void AppendExactFields(std::string& text, std::initializer_list<std::optional<double>> values) {
  for (const std::optional<double>& value : values) {
    AppendExact(text, value);
    text += ',';
  }
}

// The flag fields of a CSV row: phase1,phase2,sunAlt1,sunAlt2,sun1,sun2,
// each after a comma.
void AppendCsvFlags(std::string& text, const DiscPair& d) {
  text += ',' + PhaseName(d.site1.phase) + ',' + PhaseName(d.site2.phase) + ',' +
          Printed("%.2f", d.site1.sunAltitude) + ',' + Printed("%.2f", d.site2.sunAltitude) + ',' +
          SunHeightName(SunHeightOf(d.site1.sunAltitude)) + ',' +
          SunHeightName(SunHeightOf(d.site2.sunAltitude));
}

void Head(std::string& text) {
  text +=
      "date,time,betaArcsec,classicParallax,classicAu,parallax,parallaxSigma,au,auSigma,"
      "auKm,n,chi2PerDof,problem,residual,setAside,phase1,phase2,sunAlt1,sunAlt2,sun1,sun2\n";
}

void Row(std::string& text, const Observation& o, const ObservationResult& result,
         const DiscPair& discs, bool /*first*/) {
  const Classic& c = result.classic;
  const Rigorous& r = result.rigorous;
  AppendCsvText(text, o.date);
  text += ',';
  AppendCsvText(text, o.time);
  text += ',';
  AppendExactFields(text, {c.beta, c.parallax, c.au});
  if (r.solved) {
    AppendExactFields(text, {r.parallax, r.parallaxSigma, r.au, r.auSigma, r.auKm});
    text += ",,";
    text += HeldMark;
  } else {
    text += ",,,,,,,";
    AppendCsvText(text, r.problem);
    text += ",,";
  }
  AppendCsvFlags(text, discs);
  text += '\n';
}

void End(std::string& text, const LogCombined& log, const std::vector<Instant>& instants,
         const Conventions& conventions, std::size_t flagged) {
  const Combined& c = log.combined;
  text += "combined,,,,,";
  AppendExactFields(text, {c.parallax, c.parallaxSigma, c.au, c.auSigma, c.auKm});
  text += std::to_string(c.n) + ',';
  AppendExactFields(text, {c.chi2PerDof});
  // No problem and no residual: the count set aside in its own column.
  text += ",,";
  text += std::to_string(log.setAside);
  text += '\n';
  if (flagged > 0) {
    text += "# flagged: " + std::to_string(flagged) +
            " (Venus not wholly on the disc, or the Sun low or down, at a site)\n";
  }
  AppendComments(text, TimesText(conventions, instants));
}

std::string Verdict(const LineVerdict& v) {
  std::string text;
  text += ',';
  AppendExact(text, v.residual);
  text += v.setAside ? ",1" : ",0";
  return text;
}

}  // namespace

ReduceWriter CsvWriter() {
  return {Head, Row, End, Verdict};
}

}  // namespace quorvel::sky::cli
