// The plan as a calendar file (iCalendar, RFC 5545): each site's contacts as
// events at their UTC instants, with the site, where on the Sun's limb to
// look and the safety line in the description. Pure text; writing the file is
// the caller's.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sky/plan/local_plan.hpp"

namespace quorvel::sky {

// A TEXT value with backslash, semicolon, comma and line ends escaped
// (\\, \;, \, and \n); other control characters than tab become spaces.
std::string IcsEscaped(std::string_view text);

// One content line folded to lines of at most 75 octets, never inside a
// UTF-8 sequence, each continuation starting with a space; every line ends
// with CR LF.
std::string IcsFolded(std::string_view line);

struct IcsRequest {
  std::vector<std::string> labels;  // each site's name as the plan's table gives it
  std::string stamp;                // DTSTAMP: when the file is made, as IcsDateTime writes it
};

// The calendar: one VEVENT per contact per site (contacts I, II, III and IV
// that occur), zero length, UTC times. The summary names the contact and the
// site; the description gives the site's coordinates, the Sun's altitude and
// azimuth, Venus's position angle from the north point and from the top of
// the disc, whether the Sun is up, and the safety line. Each UID is built
// from the transit's date, the site's coordinates and the contact, so that a
// file made again replaces its events rather than adding to them.
std::string PlanIcs(const Plan& plan, const IcsRequest& request);

}  // namespace quorvel::sky
