/*
 * Formats dates, local times and sites for output, building the longer texts from the shorter:
 * LocalIsoText starts with CivilDateText, and SiteLabel falls back on CoordinatesText.
 */
#include "sky/writers/text.hpp"

#include <erfam.h>

#include <cmath>

#include "sky/text/format.hpp"

namespace quorvel::sky::writers {

namespace {

// In the order of Moment's values, which MomentKey uses as the index.
constexpr const char* MomentKeyNames[MomentCount] = {"I", "II", "greatest", "III", "IV"};

}  // namespace

std::string CivilDateText(const CivilDate& d) {
  return Format("%04d-%02d-%02d", d.year, d.month, d.day);
}

const char* MomentKey(Moment moment) {
  return MomentKeyNames[static_cast<std::size_t>(moment)];
}

std::string LocalIsoText(const LocalTime& local) {
  return CivilDateText(local.date) + "T" + ClockText(local.seconds);
}

std::string CoordinatesText(const Site& site) {
  const double latitude = site.latitude / ERFA_DD2R;
  // Folds the longitude into -180 to 180 degrees, so that its sign picks the letter: 202.143
  // becomes -157.857, written as 157.857 W.
  double longitude = std::remainder(site.longitude / ERFA_DD2R, 360.0);
  return Format("%.3f\u00b0 %c, %.3f\u00b0 %c", std::fabs(latitude), latitude < 0 ? 'S' : 'N',
                std::fabs(longitude), longitude < 0 ? 'W' : 'E');
}

std::string SiteLabel(const GivenSite& site) {
  return site.name.empty() ? CoordinatesText(site.site) : site.name;
}

}  // namespace quorvel::sky::writers
