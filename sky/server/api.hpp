// The server's answers: the JSON API under /api/ and the pages, each a pure
// function of the request and the store. The JSON is the command line's
// own (sky/writers/): /api/plan is plan --json, a campaign's result is
// timings --json on its exported log.
//
//   GET    /api/plan?date=YYYY-MM-DD&site=TEXT[&site=TEXT...][&tz=ZONE]
//   GET    /api/plan/figure.svg?date=...&site=...      the transit drawn
//   GET    /api/sites?q=TEXT                           places by name
//   POST   /api/campaigns                    organiser: {"name", "transit"}
//   GET    /api/campaigns                    organiser: every campaign, with its join code
//   GET    /api/campaigns/ID                 name, transit, counts
//   POST   /api/campaigns/ID/timings         a timing, with its join code
//   GET    /api/campaigns/ID/timings         the timings in use, with their rows and lines
//   GET    /api/campaigns/ID/result[?method=halley&contactOffsets=1&keepAll=1&sigma=S&clock=C]
//   GET    /api/campaigns/ID/timings.csv     the log, as timings reads it
//   GET    /api/campaigns/ID/figure.svg      the residuals, as plot --timings draws them
//                                            (with the result's options; v= is ignored, for
//                                            a page to ask again)
//   DELETE /api/campaigns/ID/timings/ROW     organiser: a row removed (kept, and audited)
//   GET    /api/campaigns/ID/audit           organiser: every change
//
// The organiser sends Authorization: Bearer TOKEN; a campaign's readers and
// submitters its join code (X-Join-Code, or ?join= for links and pictures;
// a timing's body carries it), which opens that campaign only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

#include "sky/events/site_contacts.hpp"
#include "sky/server/request.hpp"
#include "sky/server/store.hpp"

namespace quorvel::sky::server {

class Service {
 public:
  Service(Store& store, std::string organiserToken);
  Response Handle(const Request& request);

 private:
  Response Api(const Request& r);
  Response Campaigns(const Request& r, const std::string& rest);
  bool Organiser(const Request& r) const;
  Response Plan(const Request& r, bool figure);
  Response Result(const Request& r, const Campaign& c, bool figure);
  Response AddTiming(const Request& r, const Campaign& c);
  // The campaign's transit, tracked once: each timing is checked against it
  // as it comes, so that no timing the reduction would refuse gets in.
  std::shared_ptr<const TransitTrack> TrackOf(const Campaign& c);

  Store& store_;
  std::string token_;
  // Library computations, one at a time; and each campaign's last result,
  // recomputed only when its timings have changed.
  std::mutex compute_;
  struct Cached {
    std::uint64_t revision = 0;
    Response response;
  };
  std::map<std::tuple<std::int64_t, std::string>, Cached> results_;
  std::mutex tracksMutex_;
  std::map<std::int64_t, std::shared_ptr<const TransitTrack>> tracks_;
};

// The page or file at the path, from the pages compiled into the program;
// none (status 404) for another.
Response Page(const std::string& path);

// The headers every answer carries: a Content-Security-Policy that allows
// only this server's own scripts, styles and pictures, and no framing.
inline constexpr const char* ContentSecurityPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
    "connect-src 'self'; form-action 'self'; frame-ancestors 'none'; base-uri 'none'";

}  // namespace quorvel::sky::server
