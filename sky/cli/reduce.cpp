#include "sky/cli/reduce.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>
#include <system_error>

#include "compute/number_format.hpp"
#include "sky/cli/log_read.hpp"
#include "sky/cli/write_file.hpp"

namespace quorvel::sky::cli {

namespace {

constexpr std::size_t BufferMax = std::size_t{1} << 20;  // bytes held before spilling to disk

// ------------------------------------------------------------ numbers in text

std::string Printed(const char* pattern, double value) {
  char text[64];
  const int n = std::snprintf(text, sizeof text, pattern, value);
  return std::string(text, n < 0 ? 0 : static_cast<std::size_t>(n));
}

// Right-aligned in width; a value as wide as the field or wider still gets
// a blank before it, so that two columns never run together.
void AppendPadded(std::string& text, std::string_view value, std::size_t width) {
  if (width > 0) text.append(value.size() < width ? width - value.size() : 1, ' ');
  text.append(value);
}

// Fixed-point with `decimals`, right-aligned in width; "-" when not finite.
// A value too long for the field's buffer (beyond 10^40) is written in the
// shortest exponent form instead: to_chars leaves the buffer untouched when it
// does not fit, and that garbage must never reach the output.
void AppendFixed(std::string& text, double value, int decimals, std::size_t width) {
  char digits[64];
  std::string_view shown = "-";
  if (std::isfinite(value)) {
    auto printed =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
    if (printed.ec != std::errc()) printed = std::to_chars(digits, digits + sizeof digits, value);
    shown = std::string_view(digits, static_cast<std::size_t>(printed.ptr - digits));
  }
  AppendPadded(text, shown, width);
}

// As quorvel's results block writes it, right-aligned in width.
void AppendAsQuorvel(std::string& text, double value, int fieldWidth, int decimals,
                     std::size_t width) {
  if (!std::isfinite(value)) {
    AppendPadded(text, "-", width);
    return;
  }
  AppendPadded(text, FormatFixed(value, fieldWidth, decimals), width);
}

// The shortest text that reads back as the same double; empty when not finite.
void AppendExact(std::string& text, double value) {
  if (!std::isfinite(value)) return;
  char digits[32];
  const auto printed = std::to_chars(digits, digits + sizeof digits, value);
  text.append(digits, printed.ptr);
}

void AppendExact(std::string& text, const std::optional<double>& value) {
  if (value) AppendExact(text, *value);
}

// CSV fields: each value as AppendExact writes it, then a comma.
void AppendExactFields(std::string& text, std::initializer_list<std::optional<double>> values) {
  for (const std::optional<double>& value : values) {
    AppendExact(text, value);
    text += ',';
  }
}

nlohmann::ordered_json JsonNumber(double value) {
  return std::isfinite(value) ? nlohmann::ordered_json(value) : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json JsonNumber(const std::optional<double>& value) {
  return value ? JsonNumber(*value) : nlohmann::ordered_json(nullptr);
}

// A CSV field: quoted when it holds a comma or a quote.
void AppendCsvText(std::string& text, std::string_view field) {
  if (field.find_first_of(",\"") == std::string_view::npos) {
    text.append(field);
    return;
  }
  text.push_back('"');
  for (const char c : field) {
    if (c == '"') text.push_back('"');
    text.push_back(c);
  }
  text.push_back('"');
}

// Lines of notes as CSV comments, each behind "# ".
void AppendComments(std::string& text, std::string_view notes) {
  while (!notes.empty()) {
    const std::size_t end = notes.find('\n');
    text.append("# ").append(notes.substr(0, end)).append("\n");
    notes.remove_prefix(end == std::string_view::npos ? notes.size() : end + 1);
  }
}

// ---------------------------------------------------------------- the flags

// A flagged line's note in the table, e.g. "  [site 1: before-I, Sun low
// (12.3 deg); site 2: Sun down (-3.1 deg)]"; empty for a line not flagged.
std::string FlagNote(const DiscPair& discs) {
  std::string note;
  const Disc* const sites[] = {&discs.site1, &discs.site2};
  for (std::size_t i = 0; i < 2; ++i) {
    const Disc& d = *sites[i];
    std::string items;
    if (d.phase != Phase::OnDisc) items = PhaseName(d.phase);
    const SunHeight height = SunHeightOf(d.sunAltitude);
    if (height != SunHeight::Up) {
      if (!items.empty()) items += ", ";
      items += "Sun " + SunHeightName(height) + " (" + Printed("%.1f", d.sunAltitude) + " deg)";
    }
    if (items.empty()) continue;
    note += note.empty() ? "  [" : "; ";
    note += "site " + std::to_string(i + 1) + ": " + items;
  }
  return note.empty() ? note : note + "]";
}

// The flag fields of a CSV row: phase1,phase2,sunAlt1,sunAlt2,sun1,sun2,
// each after a comma.
void AppendCsvFlags(std::string& text, const DiscPair& d) {
  text += ',' + PhaseName(d.site1.phase) + ',' + PhaseName(d.site2.phase) + ',' +
          Printed("%.2f", d.site1.sunAltitude) + ',' + Printed("%.2f", d.site2.sunAltitude) + ',' +
          SunHeightName(SunHeightOf(d.site1.sunAltitude)) + ',' +
          SunHeightName(SunHeightOf(d.site2.sunAltitude));
}

// The same as JSON members, each after a comma.
void AppendJsonFlags(std::string& text, const DiscPair& d) {
  const nlohmann::ordered_json flags = {{"phase1", PhaseName(d.site1.phase)},
                                        {"phase2", PhaseName(d.site2.phase)},
                                        {"sunAlt1", JsonNumber(d.site1.sunAltitude)},
                                        {"sunAlt2", JsonNumber(d.site2.sunAltitude)},
                                        {"sun1", SunHeightName(SunHeightOf(d.site1.sunAltitude))},
                                        {"sun2", SunHeightName(SunHeightOf(d.site2.sunAltitude))}};
  const std::string members = flags.dump();
  text += ',';
  text.append(members, 1, members.size() - 2);
}

// ---------------------------------------------------------------- the table

// Column widths of the table.
constexpr std::size_t DateWidth = 10;
constexpr std::size_t TimeWidth = 12;
constexpr std::size_t BetaWidth = 7;
constexpr std::size_t ClassicParallaxWidth = 9;
constexpr std::size_t ClassicAuWidth = 8;
constexpr std::size_t ParallaxWidth = 12;
constexpr std::size_t ParallaxSigmaWidth = 11;
constexpr std::size_t AuWidth = 11;
constexpr std::size_t AuSigmaWidth = 11;
constexpr std::size_t KmWidth = 12;
constexpr std::size_t ResidualWidth = 8;

void AppendLeft(std::string& text, std::string_view value, std::size_t width) {
  text.append(value);
  if (value.size() < width) text.append(width - value.size(), ' ');
}

// ------------------------------------------------------------ the temporary

// Text held back until the whole log has proved valid: in memory up to
// BufferMax, then in an unnamed temporary file.
struct HeldText {
  std::string text;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> spill{nullptr, std::fclose};
};

bool Spill(HeldText& held) {
  if (!held.spill) held.spill.reset(std::tmpfile());
  if (!held.spill) return false;
  const bool written =
      std::fwrite(held.text.data(), 1, held.text.size(), held.spill.get()) == held.text.size();
  held.text.clear();
  return written;
}

// Where a solved row's residual and flag go: known only once every line has
// been read, they are written in as the held text is released. No row holds
// this byte otherwise (dates and times are validated, JSON escapes it).
constexpr char VerdictMark = '\x01';

// The residual and the flag of a row, as the format writes them.
std::string VerdictText(ReduceFormat format, const LineVerdict& v) {
  std::string text;
  switch (format) {
    case ReduceFormat::Table:
      AppendFixed(text, v.residual, 1, ResidualWidth);
      if (v.setAside) text += "  set aside";
      break;
    case ReduceFormat::Csv:
      text += ',';
      AppendExact(text, v.residual);
      text += v.setAside ? ",1" : ",0";
      break;
    case ReduceFormat::Json:
      text += ",\"residual\":";
      AppendExact(text, v.residual);
      text += v.setAside ? ",\"setAside\":true" : ",\"setAside\":false";
      break;
  }
  return text;
}

// Writes a piece of held text with each mark replaced by the next verdict.
void WriteWithVerdicts(std::ostream& out, std::string_view text, ReduceFormat format,
                       const std::vector<LineVerdict>& verdicts, std::size_t& next) {
  for (;;) {
    const std::size_t mark = text.find(VerdictMark);
    out.write(text.data(), static_cast<std::streamsize>(std::min(mark, text.size())));
    if (mark == std::string_view::npos) return;
    if (next < verdicts.size()) out << VerdictText(format, verdicts[next++]);
    text.remove_prefix(mark + 1);
  }
}

bool Release(HeldText& held, std::ostream& out, ReduceFormat format,
             const std::vector<LineVerdict>& verdicts) {
  std::size_t next = 0;
  if (held.spill) {
    if (std::fflush(held.spill.get()) != 0) return false;
    std::rewind(held.spill.get());
    std::array<char, 1 << 16> block{};
    for (;;) {
      const std::size_t n = std::fread(block.data(), 1, block.size(), held.spill.get());
      WriteWithVerdicts(out, std::string_view(block.data(), n), format, verdicts, next);
      if (n < block.size()) break;
    }
    if (std::ferror(held.spill.get())) return false;
  }
  WriteWithVerdicts(out, held.text, format, verdicts, next);
  out << std::flush;
  return static_cast<bool>(out);
}

}  // namespace

void AppendHead(std::string& text, ReduceFormat format) {
  switch (format) {
    case ReduceFormat::Table:
      AppendLeft(text, "date", DateWidth + 2);
      AppendLeft(text, "time (UT)", TimeWidth);
      AppendPadded(text, "beta\"", BetaWidth);
      AppendPadded(text, "classic\"", ClassicParallaxWidth);
      AppendPadded(text, "AU (RE)", ClassicAuWidth);
      AppendPadded(text, "parallax\"", ParallaxWidth);
      AppendPadded(text, "sigma\"", ParallaxSigmaWidth);
      AppendPadded(text, "AU (RE)", AuWidth);
      AppendPadded(text, "sigma (RE)", AuSigmaWidth);
      AppendPadded(text, "AU (km)", KmWidth);
      AppendPadded(text, "resid", ResidualWidth);
      text += "\n";
      return;
    case ReduceFormat::Csv:
      text +=
          "date,time,betaArcsec,classicParallax,classicAu,parallax,parallaxSigma,au,auSigma,"
          "auKm,n,chi2PerDof,problem,residual,setAside,phase1,phase2,sunAlt1,sunAlt2,sun1,sun2\n";
      return;
    case ReduceFormat::Json: text += "{\n  \"observations\": ["; return;
  }
}

bool Flagged(const DiscPair& discs) {
  return Flagged(discs.site1) || Flagged(discs.site2);
}

void AppendRow(std::string& text, ReduceFormat format, const Observation& o,
               const ObservationResult& result, const DiscPair& discs, bool first) {
  const Classic& c = result.classic;
  const Rigorous& r = result.rigorous;
  switch (format) {
    case ReduceFormat::Table:
      AppendLeft(text, o.date, DateWidth + 2);
      AppendLeft(text, o.time, TimeWidth);
      // quorvel's own fields: beta 5.1, parallax 4.1, AU 5.0.
      AppendAsQuorvel(text, c.beta, 5, 1, BetaWidth);
      AppendAsQuorvel(text, c.parallax, 4, 1, ClassicParallaxWidth);
      AppendAsQuorvel(text, c.au, 5, 0, ClassicAuWidth);
      if (!r.solved) {
        text += "    no result: ";
        text += r.problem;
        text += FlagNote(discs);
      } else {
        AppendFixed(text, r.parallax, 6, ParallaxWidth);
        AppendFixed(text, r.parallaxSigma.value_or(NAN), 6, ParallaxSigmaWidth);
        AppendFixed(text, r.au, 2, AuWidth);
        AppendFixed(text, r.auSigma.value_or(NAN), 2, AuSigmaWidth);
        AppendFixed(text, r.auKm, 0, KmWidth);
        text += VerdictMark;
        text += FlagNote(discs);
      }
      text += "\n";
      return;
    case ReduceFormat::Csv:
      AppendCsvText(text, o.date);
      text += ',';
      AppendCsvText(text, o.time);
      text += ',';
      AppendExactFields(text, {c.beta, c.parallax, c.au});
      if (r.solved) {
        AppendExactFields(text, {r.parallax, r.parallaxSigma, r.au, r.auSigma, r.auKm});
        text += ",,";
        text += VerdictMark;
      } else {
        text += ",,,,,,,";
        AppendCsvText(text, r.problem);
        text += ",,";
      }
      AppendCsvFlags(text, discs);
      text += '\n';
      return;
    case ReduceFormat::Json: {
      const nlohmann::ordered_json item = {
          {"date", o.date},
          {"time", o.time},
          {"betaArcsec", JsonNumber(c.beta)},
          {"classicParallax", JsonNumber(c.parallax)},
          {"classicAu", JsonNumber(c.au)},
          {"parallax", r.solved ? JsonNumber(r.parallax) : nullptr},
          {"parallaxSigma", r.solved ? JsonNumber(r.parallaxSigma) : nullptr},
          {"au", r.solved ? JsonNumber(r.au) : nullptr},
          {"auSigma", r.solved ? JsonNumber(r.auSigma) : nullptr},
          {"auKm", r.solved ? JsonNumber(r.auKm) : nullptr}};
      text += first ? "\n    " : ",\n    ";
      text += item.dump();
      text.pop_back();  // the closing brace, after the residual
      text += r.solved ? std::string(1, VerdictMark) : ",\"residual\":null,\"setAside\":false";
      AppendJsonFlags(text, discs);
      text += '}';
      return;
    }
  }
}

void AppendEnd(std::string& text, ReduceFormat format, const LogCombined& log,
               const std::vector<Instant>& instants, std::optional<double> deltaT,
               std::size_t flagged) {
  const Combined& c = log.combined;
  const std::size_t solved = c.n + log.setAside;
  Conventions conventions;
  conventions.deltaT = deltaT;
  switch (format) {
    case ReduceFormat::Table: {
      text += "\nresid: the line's parallax less the combined one, over its sigma times s = ";
      AppendFixed(text, log.ruleScale, 2, 0);
      text +=
          "\n  (the largest of 1, sqrt(chi2/dof) and 1.4826 x the median |residual / sigma|);\n"
          "  a line beyond 3 is set aside";
      text +=
          log.sigmaFromScatter ? " (the sigma of each line: the lines' robust scatter)\n" : "\n";
      if (flagged > 0) {
        text += "\n[site N: ...]: " + std::to_string(flagged) +
                (flagged == 1 ? " line" : " lines") +
                " flagged, a warning only (combined like the others):\n"
                "  Venus not wholly on the disc (before-I, entering, leaving or after-IV), or the\n"
                "  Sun down (its centre below the horizon) or low (below " +
                Printed("%.0f", LowSunAltitude) +
                " degrees, where refraction\n"
                "  squashes the disc's vertical diameter by 0.4 % or more) at that site\n";
      }
      text += "\ncombined: " + std::to_string(solved) +
              (solved == 1 ? " observation with a result" : " observations with a result");
      if (log.setAside > 0) {
        text += ", " + std::to_string(log.setAside) + " set aside by the residual rule, " +
                std::to_string(c.n) + " used";
      }
      if (!c.parallax) {
        text += "\n";
        return;
      }
      text += log.sigmaFromScatter ? ", plain mean (not every line has a sigma: no error bar)\n"
                                   : ", weighted by 1/sigma^2\n";
      const auto plusMinus = [&text](const std::optional<double>& sigma, int decimals) {
        if (!sigma) return;
        text += " +/- ";
        AppendFixed(text, *sigma, decimals, 0);
      };
      text += "  parallax  ";
      AppendFixed(text, *c.parallax, 6, 12);
      plusMinus(c.parallaxSigma, 6);
      text += " arcsec\n  AU        ";
      AppendFixed(text, *c.au, 2, 12);
      plusMinus(c.auSigma, 2);
      text += " Earth radii of 6378.1366 km\n  AU        ";
      AppendFixed(text, *c.auKm, 0, 12);
      if (c.auSigma) plusMinus(*c.auSigma * EarthRadiusKm, 0);
      text += " km\n";
      if (c.chi2PerDof) {
        text += "  chi2/dof  ";
        AppendFixed(text, *c.chi2PerDof, 2, 12);
        text += "   (near 1 when the observations agree within their sigma)\n";
      }
      if (log.sigmaScale > 1 && log.rawSigma) {
        text += "  The lines scatter more than their sigmas say: the sigma above is theirs (";
        AppendFixed(text, *log.rawSigma, 6, 0);
        text += "\") times sqrt(chi2/dof) = ";
        AppendFixed(text, log.sigmaScale, 2, 0);
        text += ".\n";
      }
      text += TimesText(conventions, instants);
      return;
    }
    case ReduceFormat::Csv:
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
      return;
    case ReduceFormat::Json: {
      const nlohmann::ordered_json combined = {{"n", c.n},
                                               {"parallax", JsonNumber(c.parallax)},
                                               {"parallaxSigma", JsonNumber(c.parallaxSigma)},
                                               {"au", JsonNumber(c.au)},
                                               {"auSigma", JsonNumber(c.auSigma)},
                                               {"auKm", JsonNumber(c.auKm)},
                                               {"chi2PerDof", JsonNumber(c.chi2PerDof)},
                                               {"setAside", log.setAside},
                                               {"flagged", flagged},
                                               {"sigmaScale", log.sigmaScale},
                                               {"ruleScale", log.ruleScale}};
      nlohmann::ordered_json times = ConventionsJson(conventions, instants);
      times.erase("venusRadius");
      times.erase("venusRadiusKm");
      times.erase("venusRadiusAt1AuArcsec");
      text += "\n  ],\n  \"combined\": " + combined.dump() +
              ",\n  \"conventions\": " + times.dump() + "\n}\n";
      return;
    }
  }
}

int ReduceLog(std::istream& in, const std::string& name, const ReduceRequest& request,
              std::ostream& out, std::ostream& err) {
  HeldText held;
  AppendHead(held.text, request.format);
  LogReduction log;
  log.site1 = request.site1;
  log.site2 = request.site2;
  log.sigma = request.sigma;
  log.deltaT = request.deltaT;
  // The solved lines' parallaxes, for the residual rule at the end: 24 bytes
  // a line are all a log's length costs.
  std::vector<LineParallax> solved;
  std::size_t flagged = 0;
  const std::string problem = ReadLog(in, name, log, [&](const LineReduction& r) -> std::string {
    AppendRow(held.text, request.format, *r.observation, r.result, r.discs, log.observations == 1);
    if (Flagged(r.discs)) ++flagged;
    if (r.result.rigorous.solved) {
      solved.push_back({r.result.rigorous.parallax, r.result.rigorous.parallaxSigma});
    }
    if (held.text.size() > BufferMax && !Spill(held)) {
      return name + ": no room for a temporary file to hold the results";
    }
    return "";
  });
  if (!problem.empty()) {
    err << "quorvel-sky: " << problem << "\n";
    return 1;
  }
  const LogCombined combined = CombineLog(solved, request.keepAll);
  AppendEnd(held.text, request.format, combined, log.spread.Representatives(), request.deltaT,
            flagged);
  errno = 0;
  if (Release(held, out, request.format, combined.lines)) return 0;
  err << "quorvel-sky: " << OutputProblem() << "\n";
  return 1;
}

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
    const double whole = std::floor(at.utSeconds);
    const auto s = static_cast<long>(whole);
    int n = std::snprintf(line, sizeof line, "%04d-%02d-%02d,%02ld:%02ld:%02ld", at.date.year,
                          at.date.month, at.date.day, s / 3600, s / 60 % 60, s % 60);
    text.append(line, static_cast<std::size_t>(std::max(n, 0)));
    if (at.utSeconds != whole) {
      // Decimals of the second, as many as it has (to a microsecond).
      std::string fraction = Printed("%.6f", at.utSeconds - whole).substr(1);
      while (fraction.back() == '0') fraction.pop_back();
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
