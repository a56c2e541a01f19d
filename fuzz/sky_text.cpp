// What users type for quorvel-sky, each parser on every input: a date, a
// time, an angle and a site (signed, or with hemisphere letters; decimal or
// D:M:S; with degree signs and spaces). No undefined behaviour (the sanitizers
// watch); what is accepted keeps the parser's promises, and what is refused
// says why.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "sky/all.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvel::sky;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // A date is YYYY-MM-DD of the calendar, and nothing else: it reads back as
  // the text itself.
  if (const std::optional<CalendarDate> date = ParseDate(text)) {
    char back[16];
    std::snprintf(back, sizeof back, "%04d-%02d-%02d", date->year, date->month, date->day);
    if (text != back || date->month < 1 || date->month > 12 || date->day < 1 || date->day > 31) {
      std::abort();
    }
  }

  // A time: digits and colons (and a decimal point in the seconds), from 0 h
  // to before 48 h.
  if (const std::optional<double> seconds = ParseTime(text)) {
    if (!(*seconds >= 0 && *seconds < 48 * 3600.0)) std::abort();
    for (const char c : text) {
      if ((c < '0' || c > '9') && c != ':' && c != '.') std::abort();
    }
  }

  // An angle is a finite number of degrees, a sign only in front.
  if (const std::optional<double> degrees = ParseAngle(text)) {
    if (!std::isfinite(*degrees)) std::abort();
    if (text.find_first_of("+-", 1) != std::string_view::npos) std::abort();
  }

  // A site lies on the Earth, or there is a reason why the text is none, in
  // one short line that the caller can put after the text it shows.
  const SiteText site = ParseSite(text);
  if (site.site) {
    const Site& s = *site.site;
    if (!(std::fabs(s.latitude) <= 1.5707963267948966 + 1e-15) ||
        !(std::fabs(s.longitude) <= 6.283185307179586 + 1e-15) || !(s.height >= -1000) ||
        !(s.height <= 100000) || !site.problem.empty()) {
      std::abort();
    }
    // The hemisphere letters are the only letters a site has, on both
    // coordinates or neither, and each mirrors its coordinate: N for S and E
    // for W give the site opposite, exactly.
    std::string mirrored(text);
    bool lettered = false;
    for (char& c : mirrored) {
      for (const auto& [from, to] : {std::pair{'N', 'S'},
                                     {'S', 'N'},
                                     {'E', 'W'},
                                     {'W', 'E'},
                                     {'n', 's'},
                                     {'s', 'n'},
                                     {'e', 'w'},
                                     {'w', 'e'}}) {
        if (c == from) {
          c = to;
          lettered = true;
          break;
        }
      }
    }
    if (lettered) {
      const SiteText opposite = ParseSite(mirrored);
      if (!opposite.site || opposite.site->latitude != -s.latitude ||
          opposite.site->longitude != -s.longitude || opposite.site->height != s.height) {
        std::abort();
      }
    }
  } else if (site.problem.empty() || site.problem.size() > 160 ||
             site.problem.find_first_of("\n\r") != std::string::npos) {
    std::abort();
  }
  return 0;
}
