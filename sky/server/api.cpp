/*
 * Answers the server's HTTP requests: transit plans, place suggestions, and campaigns whose
 * observers send in contact timings that are reduced together. Handle sends paths under /api/ to
 * Api and the rest to Page, and turns exceptions into error answers; Api checks the body's type
 * and passes on to Plan or Campaigns, which calls AddTiming and Result. Campaigns and timings live
 * in the store. The service itself keeps two caches: finished results, used under compute_, which
 * also lets one plan or reduction run at a time, and transit tracks under their own tracksMutex_.
 */
#include "sky/server/api.hpp"

#include <erfam.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "sky/core/constants.hpp"
#include "sky/events/transits.hpp"
#include "sky/figures/svg.hpp"
#include "sky/figures/timings_figure.hpp"
#include "sky/figures/transit_figure.hpp"
#include "sky/places/calendar.hpp"
#include "sky/places/local_time.hpp"
#include "sky/places/places.hpp"
#include "sky/plan/local_plan.hpp"
#include "sky/server/body.hpp"
#include "sky/server/secrets.hpp"
#include "sky/text/format.hpp"
#include "sky/text/text.hpp"
#include "sky/timings/timings_log.hpp"
#include "sky/timings/timings_reduce.hpp"
#include "sky/writers/json.hpp"
#include "sky/writers/plan.hpp"
#include "sky/writers/sites.hpp"
#include "sky/writers/timings.hpp"

namespace quorvel::sky::server {

namespace {

using Json = nlohmann::ordered_json;

// The places a suggestion list shows at most.
constexpr std::size_t MostSites = 100;
// Results kept at most (campaigns times options asked for).
constexpr std::size_t MostCached = 256;

// Sets no content type, so the answer keeps the one a new Response starts with.
Response JsonAnswer(int status, const Json& json) {
  Response r;
  r.status = status;
  r.body = writers::MendedJsonText(json) + "\n";
  return r;
}

Response Svg(const std::string& text) {
  Response r;
  r.contentType = "image/svg+xml";
  r.body = text;
  return r;
}

// The query's values of a name, in order.
std::vector<std::string> Values(const Request& r, const std::string& name) {
  std::vector<std::string> values;
  for (const auto& [key, value] : r.query) {
    if (key == name) values.push_back(value);
  }
  return values;
}

// The first value wins when a name is repeated. A name given with an empty value returns an empty
// string, which callers can tell from a missing name.
std::optional<std::string> Value(const Request& r, const std::string& name) {
  for (const auto& [key, value] : r.query) {
    if (key == name) return value;
  }
  return std::nullopt;
}

// A name of the query outside `known`, or none.
std::optional<std::string> UnknownParameter(const Request& r, const std::set<std::string>& known) {
  for (const auto& [key, value] : r.query) {
    if (known.count(key) == 0) return key;
  }
  return std::nullopt;
}

// A whole positive number of at most 18 digits.
std::optional<std::int64_t> Id(const std::string& text) {
  // Eighteen digits stay below 10^18, and a signed 64-bit number reaches about 9.2 x 10^18, so the
  // sum below cannot overflow and needs no test of its own.
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::int64_t id = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    id = id * 10 + (c - '0');
  }
  if (id == 0) return std::nullopt;
  return id;
}

// The campaign's log, as timings.csv gives it; `rows` gets each line's row.
std::string LogText(const std::vector<StoredTiming>& timings) {
  std::string text = std::string(LogHeader) + "\n";
  for (const StoredTiming& t : timings) text += LogLine(t.fields) + "\n";
  return text;
}

}  // namespace

// Errors share one shape, an object with the single member "error". Line breaks in the message
// become blanks, so that it stays one line wherever it is shown.
Response Refusal(int status, const std::string& message) {
  std::string line = message;
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return JsonAnswer(status, Json{{"error", line}});
}

Service::Service(Store& store, std::string organiserToken)
    : store_(store), token_(std::move(organiserToken)) {}

bool Service::Organiser(const Request& r) const {
  static constexpr std::string_view Bearer = "Bearer ";
  // A header shorter than the prefix fails here too, so the substr below starts within the string.
  // The prefix must match exactly, capital and blank included.
  if (r.authorization.compare(0, Bearer.size(), Bearer) != 0) return false;
  return SameSecret(std::string_view(r.authorization).substr(Bearer.size()), token_);
}

Response Service::Handle(const Request& r) {
  // Code further down may throw freely: a failing store becomes 503, another standard exception
  // 500. The StoreError handler stands first so that it would still be chosen if that type were
  // itself a std::exception.
  try {
    if (r.path.rfind("/api/", 0) == 0) return Api(r);
    if (r.method != "GET" && r.method != "HEAD") return Refusal(405, "pages are read with GET");
    return Page(r.path);
  } catch (const StoreError& e) {
    return Refusal(503, e.message);
  } catch (const std::exception& e) {
    return Refusal(500, std::string("internal error: ") + e.what());
  }
}

Response Service::Api(const Request& r) {
  // DELETE is not in this list: it falls under the rule for requests without a body.
  const bool changes = r.method == "POST" || r.method == "PUT" || r.method == "PATCH";
  if (changes) {
    // JSON only: a form on another site cannot send it without asking first.
    const std::string type = r.contentType.substr(0, r.contentType.find(';'));
    // Parameters after the semicolon are cut off first, so "application/json; charset=utf-8"
    // passes. The comparison itself is exact, letter case included.
    if (type != "application/json") {
      return Refusal(415, "the body must be JSON (Content-Type: application/json)");
    }
  } else if (!r.body.empty()) {
    return Refusal(400, "a " + r.method + " request takes no body");
  }
  if (r.path == "/api/plan" || r.path == "/api/plan/figure.svg") {
    if (r.method != "GET") return Refusal(405, r.path + ": GET only");
    return Plan(r, r.path != "/api/plan");
  }
  if (r.path == "/api/sites") {
    if (r.method != "GET") return Refusal(405, r.path + ": GET only");
    if (const auto unknown = UnknownParameter(r, {"q"})) {
      // The unknown name is cut to 40 characters, so a long query does not come back whole in the
      // message.
      return Refusal(400, "unknown parameter \"" + unknown->substr(0, 40) + "\"");
    }
    std::vector<NamedPlace> places = writers::SitesContaining(Value(r, "q").value_or(""));
    if (places.size() > MostSites) places.resize(MostSites);
    return JsonAnswer(200, Json(places));
  }
  // Campaigns gets what follows the prefix, either empty or starting with a slash:
  // /api/campaigns/7/timings gives "/7/timings". A path such as /api/campaignsx matches neither
  // test and ends in the 404.
  if (r.path == "/api/campaigns" || r.path.rfind("/api/campaigns/", 0) == 0) {
    return Campaigns(r, r.path.substr(std::string("/api/campaigns").size()));
  }
  return Refusal(404, r.path.substr(0, 80) + ": no such resource");
}

// Serves the JSON plan and the figure from the same query. Everything typed is checked first, each
// fault with a message naming its parameter, and only then is the lock taken, so a bad request
// does not wait for a running computation.
Response Service::Plan(const Request& r, bool figure) {
  if (const auto unknown = UnknownParameter(r, {"date", "site", "tz"})) {
    return Refusal(400, "unknown parameter \"" + unknown->substr(0, 40) + "\"");
  }
  const std::optional<std::string> dateText = Value(r, "date");
  if (!dateText) return Refusal(400, "date: required (YYYY-MM-DD)");
  const std::optional<CivilDate> typed = ParseCivilDate(*dateText, false);
  if (!typed) {
    return Refusal(400, "date: " + Quoted(*dateText) +
                            " is not a date of the Gregorian calendar (YYYY-MM-DD)");
  }
  const CalendarDate date{typed->year, typed->month, typed->day};
  // A date can exist in the calendar and still lie outside the years covered; that gets a message
  // of its own instead of "no transit".
  if (!InstantAt(date, 0, std::nullopt)) {
    return Refusal(400, "date: the date lies outside the years " + std::to_string(FirstYear) +
                            " to " + std::to_string(LastYear));
  }
  const std::vector<std::string> texts = Values(r, "site");
  if (texts.empty()) return Refusal(400, "site: required (a place's name or coordinates)");
  if (texts.size() > 20) return Refusal(400, "site: at most 20 sites");
  std::optional<TimeZone> zone;
  // An empty tz counts as not given, as a form sends it when its field is left blank.
  if (const auto tz = Value(r, "tz"); tz && !tz->empty()) {
    const TimeZoneText opened = OpenTimeZone(*tz);
    if (!opened.zone) return Refusal(400, "tz: " + opened.problem);
    zone = opened.zone;
  }
  std::vector<PlanSite> planned;
  for (const std::string& text : texts) {
    const writers::GivenSiteText given = writers::LookUpSite(text);
    if (!given.site) return Refusal(400, "site: " + given.problem);
    // A zone from tz serves every site. Without it each site uses the zone of its place, and a
    // site whose place names none, as the empty zone text shows, gets no zone.
    planned.push_back({*given.site, zone || given.site->zone.empty()
                                        ? zone
                                        : OpenTimeZone(given.site->zone).zone});
  }
  const std::lock_guard lock(compute_);
  if (figure) {
    // The figure shows two sites at most: a single one stands in for both, and sites after the
    // second are looked up but not drawn.
    const Site& site1 = planned.front().given.site;
    const Site& site2 = planned.size() > 1 ? planned[1].given.site : site1;
    const std::optional<Transit> transit = TransitOn(date, site1, site2, Conventions{});
    if (!transit) {
      return Refusal(404, "date " + *dateText + ": no transit of Venus on this date; " +
                              NearestTransitsText(date));
    }
    figures::FigureNotes notes;
    notes.site1Name = planned.front().given.name;
    if (planned.size() > 1) notes.site2Name = planned[1].given.name;
    return Svg(svg::SvgText(figures::TransitFigure(*transit, notes)));
  }
  const std::optional<sky::Plan> plan = MakePlan(date, planned, 0, Conventions{});
  if (!plan) {
    return Refusal(404, "date " + *dateText + ": no transit of Venus on this date; " +
                            NearestTransitsText(date));
  }
  // plan --json's own text, indented as it prints it.
  Response answer;
  answer.body = writers::MendedJsonText(writers::PlanJson(*plan), 2) + "\n";
  return answer;
}

Response Service::Campaigns(const Request& r, const std::string& rest) {
  if (rest.empty()) {
    // Both listing and creating need the organiser, so the token is tested before the method.
    if (!Organiser(r))
      return Refusal(401, "the organiser's token is needed (Authorization: Bearer)");
    if (r.method == "GET") {
      Json all = Json::array();
      for (const Campaign& c : store_.Campaigns()) {
        all.push_back({{"id", c.id},
                       {"name", c.name},
                       {"transit", c.transit},
                       {"joinCode", c.joinCode},
                       {"created", c.created},
                       {"timings", store_.Timings(c.id).size()}});
      }
      return JsonAnswer(200, all);
    }
    if (r.method != "POST") return Refusal(405, "/api/campaigns: GET or POST");
    CampaignBody body;
    std::string problem;
    if (!ParseCampaignBody(r.body, body, problem)) return Refusal(400, problem);
    const std::optional<CivilDate> day = ParseCivilDate(body.transit, false);
    // Default sites are enough here, since only whether the date has a transit is used. The test
    // runs only for a date that could be parsed; the messages for both cases follow below.
    const std::optional<Transit> transit =
        day ? TransitOn(CalendarDate{day->year, day->month, day->day}, Site{}, Site{},
                        Conventions{})
            : std::nullopt;
    if (!day) {
      return Refusal(400, "transit: " + Quoted(body.transit) +
                              " is not a date of the Gregorian calendar (YYYY-MM-DD)");
    }
    if (!InstantAt(CalendarDate{day->year, day->month, day->day}, 0, std::nullopt) || !transit) {
      return Refusal(400, "transit " + body.transit + ": no transit of Venus on this date; " +
                              NearestTransitsText(CalendarDate{day->year, day->month, day->day}));
    }
    // The join code is made here, not chosen by the organiser, and goes back in the answer with
    // the id.
    const Campaign c = store_.CreateCampaign(body.name, body.transit, NewJoinCode());
    return JsonAnswer(201, Json{{"id", c.id}, {"joinCode", c.joinCode}});
  }
  // /ID, /ID/timings, /ID/timings/ROW, ...
  const std::size_t slash = rest.find('/', 1);
  // For "/7/timings" the second slash is at 2, so the id is "7" and tail becomes "/timings". For
  // "/7" there is no second slash and tail is empty. A bare "/" gives an empty id, which Id
  // refuses.
  const std::optional<std::int64_t> id =
      Id(rest.substr(1, slash == std::string::npos ? std::string::npos : slash - 1));
  if (!id) return Refusal(404, "no such campaign");
  const std::string tail = slash == std::string::npos ? "" : rest.substr(slash);
  const std::optional<Campaign> c = store_.FindCampaign(*id);
  if (!c) return Refusal(404, "no such campaign");
  // This comes before the membership test because a new timing carries its join code in the body,
  // where AddTiming compares it.
  if (tail == "/timings" && r.method == "POST") return AddTiming(r, *c);
  const bool organiser = Organiser(r);
  const std::string join = !r.joinCode.empty() ? r.joinCode : Value(r, "join").value_or("");
  // The organiser needs no join code. For others a code in the request's own field goes before the
  // query's, and an empty one is refused without being compared.
  const bool member = organiser || (!join.empty() && SameSecret(join, c->joinCode));
  if (!member)
    return Refusal(403, "this campaign's join code (or the organiser's token) is needed");
  if (tail.rfind("/timings/", 0) == 0) {
    if (r.method != "DELETE") return Refusal(405, "a timing's row: DELETE only");
    if (!organiser) return Refusal(403, "only the organiser removes timings");
    // The prefix "/timings/" has nine characters, so "/timings/12" leaves "12". Anything after the
    // number, such as a further slash, makes Id fail and ends in the 404.
    const std::optional<std::int64_t> row = Id(tail.substr(9));
    if (!row || !store_.RemoveTiming(c->id, *row, "organiser")) {
      return Refusal(404, "no such timing in this campaign");
    }
    return JsonAnswer(200, Json{{"removed", *row}});
  }
  if (r.method != "GET") return Refusal(405, r.path.substr(0, 80) + ": GET only");
  const std::set<std::string> joinOnly = {"join"};
  if (tail.empty()) {
    if (const auto unknown = UnknownParameter(r, joinOnly)) {
      return Refusal(400, "unknown parameter \"" + unknown->substr(0, 40) + "\"");
    }
    const std::vector<StoredTiming> timings = store_.Timings(c->id);
    // A set, so several timings under one name count as one observer; names spelt differently
    // count apart.
    std::set<std::string> observers;
    for (const StoredTiming& t : timings) observers.insert(t.fields.observer);
    return JsonAnswer(200, Json{{"id", c->id},
                                {"name", c->name},
                                {"transit", c->transit},
                                {"created", c->created},
                                {"timings", timings.size()},
                                {"observers", observers.size()}});
  }
  if (tail == "/timings") {
    Json rows = Json::array();
    std::size_t line = 2;  // the header is line 1
    for (const StoredTiming& t : store_.Timings(c->id)) {
      const TimingFields& f = t.fields;
      rows.push_back({{"row", t.row},
                      {"line", line++},
                      {"observer", f.observer},
                      {"lat", f.lat},
                      {"lon", f.lon},
                      {"height", f.height},
                      {"contact", f.contact},
                      {"time", f.time},
                      {"sigma", f.sigma},
                      {"clock", f.clock},
                      {"received", t.created}});
    }
    return JsonAnswer(200, rows);
  }
  if (tail == "/timings.csv") {
    Response answer;
    answer.contentType = "text/csv; charset=utf-8";
    answer.body = LogText(store_.Timings(c->id));
    return answer;
  }
  if (tail == "/result") return Result(r, *c, false);
  if (tail == "/figure.svg") return Result(r, *c, true);
  if (tail == "/audit") {
    // A join code is enough for the other reads of a campaign, but not for this one.
    if (!organiser) return Refusal(403, "only the organiser reads the audit");
    Json entries = Json::array();
    for (const AuditEntry& e : store_.Audit(c->id)) {
      entries.push_back({{"id", e.id},
                         {"at", e.at},
                         {"who", e.who},
                         {"action", e.action},
                         {"row", e.row},
                         {"detail", e.detail}});
    }
    return JsonAnswer(200, entries);
  }
  return Refusal(404, r.path.substr(0, 80) + ": no such resource");
}

// Nothing is stored until the timing has passed every test: the body's form, the join code, the
// place, the log's own reader and the transit's track. The order matters, since the place fills in
// fields that the reader then checks.
Response Service::AddTiming(const Request& r, const Campaign& c) {
  TimingBody body;
  std::string problem;
  if (!ParseTimingBody(r.body, body, problem)) return Refusal(400, problem);
  if (!SameSecret(body.joinCode, c.joinCode)) return Refusal(403, "joinCode: not this campaign's");
  TimingFields& f = body.fields;
  // A place replaces any latitude and longitude that were sent, but its height and name only fill
  // gaps. Positions go from radians to degrees with six decimals, about 0.1 m on the ground.
  if (!body.place.empty()) {
    const writers::GivenSiteText given = writers::LookUpSite(body.place);
    if (!given.site) return Refusal(400, "place: " + given.problem);
    f.lat = Fixed(given.site->site.latitude / ERFA_DD2R, 6);
    f.lon = Fixed(given.site->site.longitude / ERFA_DD2R, 6);
    if (!body.hasHeight) f.height = Fixed(given.site->site.height, 1);
    if (f.observer.empty()) f.observer = given.site->name;
  }
  // The line as timings would read it in the exported log: refused with
  // its reader's message.
  const TimingLog read = ReadTimingLog(std::string(LogHeader) + "\n" + LogLine(f) + "\n");
  if (!read.problem.empty()) return Refusal(400, read.problem);
  // One stored row must be one line of the log. Fields that the reader takes for no timing, or for
  // several, would upset the line numbers of all later rows.
  if (read.timings.size() != 1) return Refusal(400, "not one timing");
  const Timing& t = read.timings.front();
  // Without a track this comparison is skipped and the timing is still accepted.
  if (const std::shared_ptr<const TransitTrack> track = TrackOf(c)) {
    const std::string against = TimingAgainstTrack(t, *track, TimingsOptions{});
    if (!against.empty()) return Refusal(400, against);
  }
  const std::int64_t row = store_.AddTiming(c.id, f, "join code " + c.joinCode);
  return JsonAnswer(201, Json{{"row", row}});
}

// Each campaign's track is searched for once and kept by id, so it relies on a campaign's transit
// date staying as it was. The lock is held during the search, so two first timings arriving
// together do not both compute it. The shared pointer lets the caller go on using the track after
// the lock is released.
std::shared_ptr<const TransitTrack> Service::TrackOf(const Campaign& c) {
  const std::lock_guard lock(tracksMutex_);
  const auto known = tracks_.find(c.id);
  if (known != tracks_.end()) return known->second;
  std::shared_ptr<const TransitTrack> track;
  int y = 0, m = 0, d = 0;
  if (std::sscanf(c.transit.c_str(), "%d-%d-%d", &y, &m, &d) == 3) {
    // As the reduction finds it: the transit touching the day, or a day either side.
    const std::optional<Instant> midnight = InstantAt(CalendarDate{y, m, d}, 0, std::nullopt);
    // The day itself is tried first, so a neighbour is used only when the day has no transit. A
    // shift that Later cannot make is passed over.
    for (const double days : {0.0, -1.0, 1.0}) {
      const std::optional<Instant> at = midnight ? Later(*midnight, days) : std::nullopt;
      if (!at) continue;
      if (std::optional<TransitTrack> found = TrackTransit(at->date, Conventions{})) {
        track = std::make_shared<const TransitTrack>(*found);
        break;
      }
    }
  }
  // A failed search is stored as a null pointer, so it is not repeated for each new timing.
  tracks_[c.id] = track;
  return track;
}

// Options are read and checked first, then the cache is asked, and only a miss reads the log and
// reduces it. The figure and the JSON come from the same reduction, so with equal options they
// agree.
Response Service::Result(const Request& r, const Campaign& c, bool figure) {
  if (const auto unknown = UnknownParameter(
          r, {"join", "v", "method", "contactOffsets", "keepAll", "sigma", "clock"})) {
    return Refusal(400, "unknown parameter \"" + unknown->substr(0, 40) + "\"");
  }
  TimingsOptions options;
  std::string key;
  // Returns a refusal when the value is neither on nor off, and nothing when all is well, so each
  // caller must pass a refusal on. A missing, 0 or false value leaves the option as it was.
  const auto flag = [&](const char* name, bool& to) -> std::optional<Response> {
    const std::optional<std::string> v = Value(r, name);
    if (!v) return std::nullopt;
    if (*v == "1" || *v == "true") {
      to = true;
    } else if (*v != "0" && *v != "false") {
      return Refusal(400, std::string(name) + ": 1 or 0");
    }
    return std::nullopt;
  };
  if (const auto method = Value(r, "method")) {
    if (*method != "delisle" && *method != "halley")
      return Refusal(400, "method: delisle or halley");
    options.fit.method = *method == "halley" ? TimingMethod::Halley : TimingMethod::Delisle;
  }
  if (auto refused = flag("contactOffsets", options.fit.contactOffsets)) return *refused;
  if (auto refused = flag("keepAll", options.fit.keepAll)) return *refused;
  if (const auto sigma = Value(r, "sigma")) {
    // Read as every decimal the program reads (ParseDecimal): no blanks, hex or infinities.
    const std::optional<double> value = ParseDecimal(*sigma);
    // Written as a negated range so that a NaN would be refused as well.
    if (!value || !(*value > 0 && *value <= MaxTimingSigma)) {
      return Refusal(400, "sigma: must be above 0 and at most 3600 seconds");
    }
    options.sigma = *value;
  }
  if (const auto clock = Value(r, "clock")) {
    const std::optional<Clock> parsed = ParseClock(*clock);
    if (!parsed) return Refusal(400, "clock: utc, lmt or apparent");
    options.clock = *parsed;
  }
  // The key must name every option that can change the answer: one left out would hand a result to
  // requests that asked for another. A Halley result as JSON with contact offsets and sigma=30
  // starts "jsonho|30|". Sigma goes in as typed, so 30 and 30.0 are kept apart, at the cost of a
  // second computation only.
  key = std::string(figure ? "figure" : "json") +
        (options.fit.method == TimingMethod::Halley ? "h" : "d") +
        (options.fit.contactOffsets ? "o" : "") + (options.fit.keepAll ? "k" : "") + "|" +
        Value(r, "sigma").value_or("") + "|" + std::string(ClockName(options.clock));

  // Held to the end of the method: it guards results_ as well, and a second request for the same
  // result waits here and then finds it in the cache.
  const std::lock_guard lock(compute_);
  // The timings read before the revision: a change between the two makes
  // the cache older than it is, never newer.
  const std::uint64_t revision = store_.Revision(c.id);
  const auto cached = results_.find({c.id, key});
  if (cached != results_.end() && cached->second.revision == revision) {
    return cached->second.response;
  }
  // The revision was taken before this read. A timing added between the two is in the answer but
  // not in its revision, so the next request sees a different number and computes again.
  const TimingLog log = ReadTimingLog(LogText(store_.Timings(c.id)));
  Response answer;
  if (!log.problem.empty()) {
    // Refusals are kept in the cache like results, since they depend on the same timings and
    // options. Status 422 tells a log that cannot be reduced from a badly written request, and a
    // line number of 0 is left out of the message.
    answer = Refusal(422, (log.problemLine ? "timings.csv:" + std::to_string(log.problemLine)
                                           : std::string("timings.csv")) +
                              ": " + log.problem);
  } else {
    const TimingsReduction reduction = ReduceTimingLog(log.timings, options);
    if (!reduction.problem.empty()) {
      answer = Refusal(
          422, (reduction.problemLine ? "timings.csv:" + std::to_string(reduction.problemLine)
                                      : std::string("timings.csv")) +
                   ": " + reduction.problem +
                   (reduction.stop == TimingsStop::NoSigma
                        ? " (give every timing its sigma, or the result a sigma parameter)"
                        : ""));
    } else if (figure) {
      answer = Svg(
          svg::SvgText(figures::TimingsFigure(figures::TimingMarks(reduction, options.fit.method),
                                              figures::TimingsNotesOf(reduction, options.fit))));
    } else {
      answer.body = writers::TimingsJson(reduction, options);
    }
  }
  // A full cache is emptied as a whole, which needs no record of use; at worst some results are
  // computed again. An entry with an old revision is simply overwritten under its key.
  if (results_.size() >= MostCached) results_.clear();
  results_[{c.id, key}] = {revision, answer};
  return answer;
}

}  // namespace quorvel::sky::server
