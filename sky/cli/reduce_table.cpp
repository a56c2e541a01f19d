// reduce's table: aligned columns for people, the flags as notes on the
// flagged lines, and the combined result in words.
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

#include "compute/number_format.hpp"
#include "sky/cli/conventions.hpp"
#include "sky/cli/format.hpp"
#include "sky/cli/held_text.hpp"
#include "sky/cli/reduce_text.hpp"
#include "sky/cli/reduce_writers.hpp"
#include "sky/core/constants.hpp"
#include "sky/text/format.hpp"

namespace quorvel::sky::cli {

namespace {

// Right-aligned in width; a value as wide as the field or wider still gets
// a blank before it, so that two columns never run together.
void AppendPadded(std::string& text, std::string_view value, std::size_t width) {
  // In a width of 8, "1.5" gets 5 blanks and a value of 8 or more characters gets 1; width 0 means
  // no blank at all, for numbers inside a sentence.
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
    // Without a format and precision to_chars writes the shortest form that reads back as the same
    // double, which fits 64 characters for any finite value.
    if (printed.ec != std::errc()) printed = std::to_chars(digits, digits + sizeof digits, value);
    shown = std::string_view(digits, static_cast<std::size_t>(printed.ptr - digits));
  }
  AppendPadded(text, shown, width);
}

// As quorvel's results block writes it, right-aligned in width.
void AppendAsQuorvel(std::string& text, double value, int fieldWidth, int decimals,
                     std::size_t width) {
  // fieldWidth and decimals shape the number itself, while width is the table's column, which the
  // dash for a missing value must fill too.
  if (!std::isfinite(value)) {
    AppendPadded(text, "-", width);
    return;
  }
  AppendPadded(text, FormatFixed(value, fieldWidth, decimals), width);
}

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
// Head uses this width for the title and Verdict for the number; Row leaves only the mark in this
// column, so the two must agree.
constexpr std::size_t ResidualWidth = 8;

// Unlike AppendPadded, this adds no blank after a value that fills the width, so the caller must
// leave room: DateWidth + 2 puts two blanks after a date of ten characters.
void AppendLeft(std::string& text, std::string_view value, std::size_t width) {
  text.append(value);
  if (value.size() < width) text.append(width - value.size(), ' ');
}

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
    // A site with nothing to report is skipped, so with site 1 clear and the Sun down at site 2
    // the note is "  [site 2: Sun down (-3.1 deg)]".
    if (items.empty()) continue;
    // An empty note means this is the first site reported, which opens the bracket; a second one
    // follows a semicolon. The bracket is closed on return.
    note += note.empty() ? "  [" : "; ";
    note += "site " + std::to_string(i + 1) + ": " + items;
  }
  return note.empty() ? note : note + "]";
}

// Must list the columns in the order and widths of Row. Each title is shorter than its column, so
// the heading comes to 113 characters with the residual's 8.
void Head(std::string& text) {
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
}

void Row(std::string& text, const Observation& o, const ObservationResult& result,
         const DiscPair& discs, bool /*first*/) {
  const Classic& c = result.classic;
  const Rigorous& r = result.rigorous;
  AppendLeft(text, o.date, DateWidth + 2);
  AppendLeft(text, o.time, TimeWidth);
  // quorvel's own fields: beta 5.1, parallax 4.1, AU 5.0.
  AppendAsQuorvel(text, c.beta, 5, 1, BetaWidth);
  AppendAsQuorvel(text, c.parallax, 4, 1, ClassicParallaxWidth);
  AppendAsQuorvel(text, c.au, 5, 0, ClassicAuWidth);
  // The classic columns are already written and stay; the reason takes the place of the others. No
  // mark is left, so this line uses up no verdict.
  if (!r.solved) {
    text += "    no result: ";
    text += r.problem;
    text += FlagNote(discs);
  } else {
    AppendFixed(text, r.parallax, 6, ParallaxWidth);
    // A missing sigma is passed on as NaN, which AppendFixed shows as "-", so the columns after it
    // stay in line.
    AppendFixed(text, r.parallaxSigma.value_or(NAN), 6, ParallaxSigmaWidth);
    AppendFixed(text, r.au, 2, AuWidth);
    AppendFixed(text, r.auSigma.value_or(NAN), 2, AuSigmaWidth);
    AppendFixed(text, r.auKm, 0, KmWidth);
    // The mark comes before the note, so that the residual lands in its column and "set aside"
    // stands ahead of the site flags.
    text += HeldMark;
    text += FlagNote(discs);
  }
  text += "\n";
}

void End(std::string& text, const LogCombined& log, const std::vector<Instant>& instants,
         const Conventions& conventions, std::size_t flagged) {
  const Combined& c = log.combined;
  // n counts only the lines used, so those set aside are added back: 10 used and 2 set aside are
  // reported as 12 observations with a result.
  const std::size_t solved = c.n + log.setAside;
  text += "\nresid: the line's parallax less the combined one, over its sigma times s = ";
  AppendFixed(text, log.ruleScale, 2, 0);
  text +=
      "\n  (the largest of 1, sqrt(chi2/dof) and 1.4826 x the median |residual / sigma|);\n"
      "  a line beyond 3 is set aside";
  text += log.sigmaFromScatter ? " (the sigma of each line: the lines' robust scatter)\n" : "\n";
  if (flagged > 0) {
    text += "\n[site N: ...]: " + std::to_string(flagged) + (flagged == 1 ? " line" : " lines") +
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
  // With no combined parallax the table ends here. The code below reads au and auKm without a
  // test, so it relies on both being set whenever parallax is.
  if (!c.parallax) {
    text += "\n";
    return;
  }
  text += log.sigmaFromScatter ? ", plain mean (not every line has a sigma: no error bar)\n"
                               : ", weighted by 1/sigma^2\n";
  // Adds nothing when there is no sigma, so a plain mean is printed without an error bar. Width 0
  // keeps the number right after the sign.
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
  text += " Earth radii of " + Fixed(EarthRadiusKm, 4) + " km\n  AU        ";
  AppendFixed(text, *c.auKm, 0, 12);
  // auSigma is in Earth radii, so it is scaled to km here. The test comes first because an empty
  // optional must not be dereferenced.
  if (c.auSigma) plusMinus(*c.auSigma * EarthRadiusKm, 0);
  text += " km\n";
  if (c.chi2PerDof) {
    text += "  chi2/dof  ";
    AppendFixed(text, *c.chi2PerDof, 2, 12);
    text += "   (near 1 when the observations agree within their sigma)\n";
  }
  // Shown only when the error bar was widened, so the reader can get back to the sigma the lines
  // gave: a raw 0.01 with a scale of 1.5 stands above as 0.015.
  if (log.sigmaScale > 1 && log.rawSigma) {
    text += "  The lines scatter more than their sigmas say: the sigma above is theirs (";
    AppendFixed(text, *log.rawSigma, 6, 0);
    text += "\") times sqrt(chi2/dof) = ";
    AppendFixed(text, log.sigmaScale, 2, 0);
    text += ".\n";
  }
  text += TimesText(conventions, instants);
}

// Fills the mark Row left: a residual of -3.4 becomes four blanks and "-3.4", then "  set aside"
// if the rule dropped the line. The row's note and line end come after it.
std::string Verdict(const LineVerdict& v) {
  std::string text;
  AppendFixed(text, v.residual, 1, ResidualWidth);
  if (v.setAside) text += "  set aside";
  return text;
}

}  // namespace

// The functions are matched by position: head, row, end, verdict.
ReduceWriter TableWriter() {
  return {Head, Row, End, Verdict};
}

}  // namespace quorvel::sky::cli
