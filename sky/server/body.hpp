// The JSON bodies of the requests that change something: a new campaign and
// a timing. Parsing only: what the values mean is checked by the timing
// log's own reader (sky/timings/timings_log.hpp), so the server refuses
// exactly what `timings` refuses, with its message.
#pragma once

#include <string>
#include <string_view>

#include "sky/server/store.hpp"

namespace quorvel::sky::server {

// {"name": "...", "transit": "YYYY-MM-DD"}
struct CampaignBody {
  std::string name;
  std::string transit;
};

// {"joinCode", "observer", "lat", "lon", "height", "contact", "time",
// "sigma"[, "clock"]}, or "place" (a name, or coordinates as sites take
// them) instead of lat and lon. Numbers may be JSON numbers or strings.
struct TimingBody {
  std::string joinCode;
  TimingFields fields;
  std::string place;  // empty when lat and lon are given
  bool hasHeight = false;
};

// False, with the problem in one line, for a body that is not a JSON object
// of the fields (unknown or repeated fields, wrong types, control
// characters, texts over 200 bytes).
bool ParseCampaignBody(std::string_view body, CampaignBody& out, std::string& problem);
bool ParseTimingBody(std::string_view body, TimingBody& out, std::string& problem);

// The log's header, and one timing as a line of it (no line end).
inline constexpr const char* LogHeader = "observer,lat,lon,height,contact,time,sigma,clock";
std::string LogLine(const TimingFields& fields);

}  // namespace quorvel::sky::server
