// The words and numbers every output shares, whoever writes it (the command
// line, the campaign server): instants, dates, local times and sites as text.
// Pure: each returns text.
#pragma once

#include <string>

#include "sky/core/ephemeris.hpp"
#include "sky/core/time.hpp"
#include "sky/places/calendar.hpp"
#include "sky/places/local_time.hpp"
#include "sky/places/places.hpp"
#include "sky/plan/local_plan.hpp"
#include "sky/text/time_text.hpp"

namespace quorvel::sky::writers {

// Instants and times of day as text: sky/text/time_text.hpp.
using sky::IsoText;
using sky::SiderealText;
using sky::TimeScaleName;

// A day as 2012-06-05.
std::string CivilDateText(const CivilDate& date);
// A local time as 2012-06-05T12:10:07, as CSV and JSON have it.
std::string LocalIsoText(const LocalTime& local);
// A moment as CSV and JSON name it: I, II, greatest, III, IV.
const char* MomentKey(Moment moment);

// Coordinates alone, "21.307° N, 157.858° W".
std::string CoordinatesText(const Site& site);
// The site as the legends and tables name it: the place's name, or its
// coordinates.
std::string SiteLabel(const GivenSite& site);

}  // namespace quorvel::sky::writers
